#pragma once
// Saved values that would break play. The store is outside input (a hand edit, a corrupted
// phone, an old build), so before a level reads its bus values and missions the values that
// would make it unplayable or its arithmetic undefined are read as their defaults, written back
// and logged once each (the next start finds them mended and says nothing):
//   "Capacity" not finite or below 1 (no seat)        -> 16
//   "BusSpeed" not finite or not above 0 (no motion)  -> 10
//   "Cash" not finite                                 -> 0
//   "Earnings" not finite                             -> 1
// (the missions mend their own keys the same way: MissionsManager::StartSetUp). Anything else a value can be plays and stays as it is (a "Progress" of -1 plays with the
// scene's target; an "Earnings" of -1 takes money per delivery). The stage is checked where it
// is played (LevelsManager), since a developer's forced stage is taken as it is.
//
// Counters and sums that grow with play saturate at the int range instead of overflowing:
// AddSaturating and MultiplySaturating.
#include <climits>
#include <cstdint>

namespace bl {

class Engine;

namespace SavedValues {

// Checks and mends the values above. Every start hook that reads them calls it; the first call
// of a frame does the work, so a developer override written by a later start hook of that frame
// is taken as it is (the level starts, and ends, with it).
void Check(Engine& e);

inline int AddSaturating(int a, int b) {
    const int64_t s = static_cast<int64_t>(a) + b;
    return s > INT_MAX ? INT_MAX : (s < INT_MIN ? INT_MIN : static_cast<int>(s));
}

inline int MultiplySaturating(int a, int b) {
    const int64_t p = static_cast<int64_t>(a) * b;
    return p > INT_MAX ? INT_MAX : (p < INT_MIN ? INT_MIN : static_cast<int>(p));
}

}  // namespace SavedValues

}  // namespace bl
