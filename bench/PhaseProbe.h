#pragma once
// Frame-share counters for the frame benchmarks: probes that stand on either side of the
// physics step and of the navigation crowd in their phases and add up the time between, so a
// benchmark can report how much of a frame went to Bullet (contacts and their hooks included),
// to Detour, and to the rest (our behaviours, animation, the user interface, the engine's loop).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "platform/Engine.h"

namespace bl::bench {

using Clock = std::chrono::steady_clock;

struct PhaseTimes {
    double physics = 0, navigation = 0;  // nanoseconds
    Clock::time_point mark;
};

class PhaseProbe : public EngineSystem {
public:
    enum Which { Physics, Navigation };
    PhaseProbe(PhaseTimes& times, Which w, bool start, int order) : times_(times), which_(w), start_(start), order_(order) {}
    void FixedStep(Engine&, float) override {
        if (which_ == Physics) tick();
    }
    void PreFrame(Engine&, float) override {
        if (which_ == Navigation) tick();
    }
    int order() const override { return order_; }

    // Puts the four probes around the physics system (order -100) and the navigation (0).
    static void Install(Engine& e, PhaseTimes& times) {
        e.addSystem(std::make_unique<PhaseProbe>(times, Physics, true, -101));
        e.addSystem(std::make_unique<PhaseProbe>(times, Physics, false, -99));
        e.addSystem(std::make_unique<PhaseProbe>(times, Navigation, true, -1));
        e.addSystem(std::make_unique<PhaseProbe>(times, Navigation, false, 1));
    }

private:
    void tick() {
        const auto now = Clock::now();
        if (start_) {
            times_.mark = now;
        } else {
            const double ns = std::chrono::duration<double, std::nano>(now - times_.mark).count();
            (which_ == Physics ? times_.physics : times_.navigation) += ns;
        }
    }
    PhaseTimes& times_;
    Which which_;
    bool start_;
    int order_;
};

// Runs frames for the benchmark's iterations and sets the share counters and the time per frame.
inline void TimeFrames(benchmark::State& state, Engine& e, float frameTime) {
    PhaseTimes times;
    PhaseProbe::Install(e, times);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        e.Frame(frameTime);
        total += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["detour_pct"] = 100.0 * times.navigation / total;
    state.counters["physics_pct"] = 100.0 * times.physics / total;
    state.counters["ours_and_engine_pct"] = 100.0 * (total - times.physics - times.navigation) / total;
    state.counters["us_per_frame"] = total / n / 1000.0;
}

}  // namespace bl::bench
