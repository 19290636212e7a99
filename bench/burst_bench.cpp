// The cost of a tree burst in world 1: the frame in which the player's bus smashes a tree (the
// cubes with their bodies, colliders and material copies are made, the offence is booked), and
// a frame while the cubes of several bursts tumble and shrink (their physics steps).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "effects/ExplodeMesh.h"
#include "platform/Engine.h"

namespace bl {
namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

void StartWorld1(Engine& e) {
    e.prefs().SetInt("WantedTutSeen", 1);  // the one-time wanted tutorial would freeze the game
    e.loadBuildList();
    e.LoadSceneNow("World1");
    for (int i = 0; i < 12; ++i) e.Frame(kFrame);
    e.CallOperation("GameManager.StartTheGame");
    e.Frame(kFrame);
}

std::vector<ExplodeMesh*> Trees(Engine& e) { return e.FindObjectsOfType<ExplodeMesh>(); }

// The measured work, in a function of its own that a profiler can collect by name
// (valgrind --tool=callgrind --toggle-collect='*BurstAndItsFrame*').
[[gnu::noinline]] void BurstAndItsFrame(Engine& e, ExplodeMesh* tree) {
    tree->Explode();
    e.Frame(kFrame);
}

// One iteration: one tree bursts and the frame that follows runs (the cubes' first step).
void BM_TreeBurstFrame(benchmark::State& state) {
    Engine e(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true});
    StartWorld1(e);
    std::vector<ExplodeMesh*> trees = Trees(e);
    size_t next = 0, cubes = 0;
    double total = 0;
    for (auto _ : state) {
        if (next >= trees.size()) break;
        const size_t before = e.CountWithTag("cube");
        const auto t0 = Clock::now();
        BurstAndItsFrame(e, trees[next++]);
        total += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        cubes += e.CountWithTag("cube") - before;
        state.PauseTiming();
        for (int i = 0; i < 120; ++i) e.Frame(kFrame);  // the cubes are gone again
        state.ResumeTiming();
    }
    const double n = static_cast<double>(next);
    state.counters["us_per_burst_frame"] = total / n / 1000.0;
    state.counters["cubes_per_burst"] = static_cast<double>(cubes) / n;
}
BENCHMARK(BM_TreeBurstFrame)->Unit(benchmark::kMicrosecond)->Iterations(20)->Repetitions(3);

// Five trees burst at once; then frames while their cubes tumble.
void BM_FiveBurstsTumbling(benchmark::State& state) {
    Engine e(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true});
    StartWorld1(e);
    std::vector<ExplodeMesh*> trees = Trees(e);
    for (size_t i = 0; i < 5 && i < trees.size(); ++i) trees[i]->Explode();
    e.Frame(kFrame);
    const double cubes = static_cast<double>(e.CountWithTag("cube"));
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        e.Frame(kFrame);
        total += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    state.counters["cubes_at_start"] = cubes;
    state.counters["cubes_at_end"] = static_cast<double>(e.CountWithTag("cube"));
    state.counters["us_per_frame"] = total / static_cast<double>(state.iterations()) / 1000.0;
}
// 60 frames: about two thirds of the cubes' life (92 physics steps).
BENCHMARK(BM_FiveBurstsTumbling)->Unit(benchmark::kMicrosecond)->Iterations(60)->Repetitions(3);

}  // namespace
}  // namespace bl

BENCHMARK_MAIN();
