// One frame of level 3 (World1, third stage) with the three rivals out and roaming on their
// navigation agents, the player's bus standing. Counters give the share of the frame spent in the
// navigation crowd (Detour: the rivals' agents), in the physics step, and in the rest.
#include <benchmark/benchmark.h>

#include "PhaseProbe.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/nav/NavAgent.h"

namespace bl {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

void SetUpRivalsFrame(Engine& e) {
    e.loadBuildList();
    e.prefs().SetInt("Progress", 3);
    e.prefs().SetInt("SubProgress", 3);
    e.prefs().SetInt("WorldProgress", 1);
    e.prefs().SetInt("WantedTutSeen", 1);  // a burst on the way must not freeze the game
    e.LoadSceneNow("World1");
    for (int i = 0; i < 12; ++i) e.Frame(kFrame);
    e.CallOperation("GameManager.StartTheGame");
    // Ten seconds of play: the rivals are out and under way. The player's bus stands at its
    // start, so no burst of its brings the police into the frame.
    for (int i = 0; i < 600; ++i) e.Frame(kFrame);
}

void BM_Level3RivalsFrame(benchmark::State& state) {
    EngineConfig cfg;
    cfg.seed = 1;
    cfg.quietErrors = true;
    Engine e(cfg);
    SetUpRivalsFrame(e);
    bench::TimeFrames(state, e, kFrame);
    state.counters["time_scale"] = e.timeScale();
    state.counters["rivals_out"] = static_cast<double>(e.CountWithTag("AiBus"));
    state.counters["agents"] = static_cast<double>(e.FindObjectsOfType<NavAgent>().size());
}
BENCHMARK(BM_Level3RivalsFrame)->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(5);

}  // namespace
}  // namespace bl

BENCHMARK_MAIN();
