// One frame of level 3 (World1, third stage) with the three rivals out and roaming on their
// navigation agents, the player's bus driving. Counters give the share of the frame spent in the
// navigation crowd (Detour: the rivals' agents), in the physics step, and in the rest.
#include <benchmark/benchmark.h>

#include <chrono>

#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/nav/NavAgent.h"

namespace bl {
namespace {

using Clock = std::chrono::steady_clock;

struct PhaseTimes {
    double physics = 0, navigation = 0;
    Clock::time_point mark;
};
PhaseTimes g_times;

// Stands on either side of a system in its phase and adds up the time between.
class PhaseProbe : public EngineSystem {
public:
    enum Which { Physics, Navigation };
    PhaseProbe(Which w, bool start, int order) : which_(w), start_(start), order_(order) {}
    void FixedStep(Engine&, float) override {
        if (which_ == Physics) tick();
    }
    void PreFrame(Engine&, float) override {
        if (which_ == Navigation) tick();
    }
    int order() const override { return order_; }

private:
    void tick() {
        const auto now = Clock::now();
        if (start_) {
            g_times.mark = now;
        } else {
            const double ns = std::chrono::duration<double, std::nano>(now - g_times.mark).count();
            (which_ == Physics ? g_times.physics : g_times.navigation) += ns;
        }
    }
    Which which_;
    bool start_;
    int order_;
};

constexpr float kFrame = 1.0f / 60.0f;

void SetUpRivalsFrame(Engine& e) {
    e.loadBuildList();
    e.prefs().SetInt("Progress", 3);
    e.prefs().SetInt("SubProgress", 3);
    e.prefs().SetInt("WorldProgress", 1);
    e.LoadSceneNow("World1");
    for (int i = 0; i < 12; ++i) e.Frame(kFrame);
    e.CallOperation("GameManager.StartTheGame");
    // Ten seconds of play: the rivals are out and under way, the player's bus drives ahead.
    e.input().axisOverride["Vertical"] = 1;
    e.input().axisOverride["Horizontal"] = 0.3f;
    for (int i = 0; i < 600; ++i) e.Frame(kFrame);
}

void BM_Level3RivalsFrame(benchmark::State& state) {
    EngineConfig cfg;
    cfg.seed = 1;
    cfg.quietErrors = true;
    Engine e(cfg);
    SetUpRivalsFrame(e);
    e.addSystem(std::make_unique<PhaseProbe>(PhaseProbe::Physics, true, -101));
    e.addSystem(std::make_unique<PhaseProbe>(PhaseProbe::Physics, false, -99));
    e.addSystem(std::make_unique<PhaseProbe>(PhaseProbe::Navigation, true, -1));
    e.addSystem(std::make_unique<PhaseProbe>(PhaseProbe::Navigation, false, 1));
    g_times = {};
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        e.Frame(kFrame);
        total += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["detour_pct"] = 100.0 * g_times.navigation / total;
    state.counters["physics_pct"] = 100.0 * g_times.physics / total;
    state.counters["ours_and_engine_pct"] = 100.0 * (total - g_times.physics - g_times.navigation) / total;
    state.counters["rivals_out"] = static_cast<double>(e.CountWithTag("AiBus"));
    state.counters["agents"] = static_cast<double>(e.FindObjectsOfType<NavAgent>().size());
    state.counters["us_per_frame"] = total / n / 1000.0;
}
BENCHMARK(BM_Level3RivalsFrame)->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(5);

}  // namespace
}  // namespace bl

BENCHMARK_MAIN();
