#pragma once
// Measures where a frame's time goes, for the inspector and the benchmark. Two probes take part
// in the frame as systems, one ordered before every other system of each phase and one after,
// and stamp the clock at each phase boundary; the host stamps the start of the frame.
#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace bl {

// The last frame's time per phase, in milliseconds.
struct FrameTimes {
    static constexpr int kPhases = 8;
    static const char* Name(int phase);
    double ms[kPhases] = {};  // see Name()
    double total = 0;
    // Host side: the moment the frame started.
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point stamps[8];
    double physics = 0;  // systems' fixed steps within phase 0
    std::chrono::steady_clock::time_point fixedStart;
    void begin();
    void finish();  // turns the stamps into ms[]
};

class PhaseProbe : public EngineSystem {
public:
    PhaseProbe(std::shared_ptr<FrameTimes> times, bool last) : times_(std::move(times)), last_(last) {}
    void FixedStep(Engine&, float) override;
    void PreFrame(Engine&, float) override;
    void PostRoutines(Engine&, float) override;
    void PostLateFrame(Engine&, float) override;
    void EndOfFrame(Engine&) override;
    int order() const override { return last_ ? INT_MAX : INT_MIN; }

private:
    std::shared_ptr<FrameTimes> times_;
    bool last_;
};

}  // namespace bl
