/*
 * Splits each frame's time into phases from clock stamps. begin() resets the data at the start of
 * a frame, the two probes fill in stamps through the shared FrameTimes as the phases pass, and
 * finish() turns neighbouring stamps into milliseconds. So begin() has to come before the frame's
 * callbacks and finish() after them.
 */
#include "render/shell/PhaseProbe.h"

namespace bl {

namespace {
using Clock = std::chrono::steady_clock;
double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
}  // namespace

// Stamps: 0 PreFrame first, 1 PreFrame last, 2 PostRoutines first, 3 PostRoutines last,
// 4 PostLateFrame first, 5 PostLateFrame last, 6 EndOfFrame last.
const char* FrameTimes::Name(int p) {
    static const char* names[kPhases] = {"start hooks + fixed steps",
                                         "  of which physics systems",
                                         "input, UI, joystick (pre-frame)",
                                         "frame hooks + routines",
                                         "animation (post-routines)",
                                         "late-frame hooks",
                                         "audio (post-late-frame)",
                                         "end of frame"};
    return p >= 0 && p < kPhases ? names[p] : "";
}

void FrameTimes::begin() {
    // With every stamp set to the start, a frame in which no probe ran gives zeros rather than
    // times left from the previous frame.
    start = Clock::now();
    physics = 0;
    for (auto& s : stamps) s = start;
}

void FrameTimes::finish() {
    ms[0] = msBetween(start, stamps[0]);
    // This time already lies inside ms[0], so adding up all of ms[] counts it twice; the other
    // seven entries sum to total.
    ms[1] = physics;
    ms[2] = msBetween(stamps[0], stamps[1]);
    ms[3] = msBetween(stamps[1], stamps[2]);
    ms[4] = msBetween(stamps[2], stamps[3]);
    ms[5] = msBetween(stamps[3], stamps[4]);
    ms[6] = msBetween(stamps[4], stamps[5]);
    ms[7] = msBetween(stamps[5], stamps[6]);
    total = msBetween(start, stamps[6]);
}

void PhaseProbe::FixedStep(Engine&, float) {
    if (!last_) times_->fixedStart = Clock::now();
    else times_->physics += msBetween(times_->fixedStart, Clock::now());
}

void PhaseProbe::PreFrame(Engine&, float) { times_->stamps[last_ ? 1 : 0] = Clock::now(); }
void PhaseProbe::PostRoutines(Engine&, float) { times_->stamps[last_ ? 3 : 2] = Clock::now(); }
void PhaseProbe::PostLateFrame(Engine&, float) { times_->stamps[last_ ? 5 : 4] = Clock::now(); }
void PhaseProbe::EndOfFrame(Engine&) {
    if (last_) times_->stamps[6] = Clock::now();
}

}  // namespace bl
