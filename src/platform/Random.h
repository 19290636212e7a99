#pragma once
// Random numbers with the platform's semantics, from one seeded generator so runs repeat.
// The generator is our own (PCG32) so the sequence is the same on every compiler and library.
#include <cstdint>
#include <functional>

#include "platform/Math.h"

namespace bl {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    // The generator's whole state (the stream is fixed): a generator set to a state it had
    // continues exactly as it did from there.
    uint64_t state() const { return state_; }
    void setState(uint64_t state) { state_ = state; }

    uint32_t next();                  // 32 random bits
    int Range(int min, int max);      // [min, max), upper bound excluded; min when max <= min
    float Range(float min, float max);  // [min, max], both bounds included
    float value();                    // [0, 1], both included
    Vec3 onUnitSphere();              // uniform on the unit sphere
    Vec3 insideUnitSphere();          // uniform in the unit ball

private:
    uint64_t state_ = 0, inc_ = 0;
};

// A fresh generator seeded from a clock, for the places that ask for one; the clock is
// injectable so tests repeat.
class ClockSeed {
public:
    static uint64_t now();
    static void setClock(std::function<uint64_t()> clock);  // empty: the real clock
};

// While it lives (and `on`), generators seeded from the clock get a sequence derived from
// `seed` instead, so a scripted run repeats exactly; the real clock comes back after it.
class ClockSeedPin {
public:
    explicit ClockSeedPin(uint64_t seed, bool on = true);
    ~ClockSeedPin();
    ClockSeedPin(const ClockSeedPin&) = delete;
    ClockSeedPin& operator=(const ClockSeedPin&) = delete;

private:
    uint64_t ticks_;
    bool on_;
};

}  // namespace bl
