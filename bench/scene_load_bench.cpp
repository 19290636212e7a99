// Loading a world scene as the game does at a level start: parse the scene file, copy the
// templates, make every object and component, read the meshes, and build the navigation mesh.
// Cold: a fresh engine (the first level of a run, nothing cached). Warm: the same world loaded
// again in a running engine (a restart or the next stage), with resources and templates cached.
// Target: under 200 ms per world scene in release.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/nav/Navigation.h"
#include "platform/render/MeshFilter.h"

namespace {

// BUSLOAD_ASSETS_DIR from the environment when set, else the build's assets folder.
bl::EngineConfig Config() {
    const char* env = std::getenv("BUSLOAD_ASSETS_DIR");
    return bl::EngineConfig{.assetsDir = env && *env ? env : BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true};
}

std::string Scene(int world) { return world == 0 ? "scenes/Stage1Loop.json" : "scenes/World" + std::to_string(world) + ".json"; }

void LoadWorldCold(benchmark::State& state) {
    const std::string scene = Scene(static_cast<int>(state.range(0)));
    double navMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto eng = std::make_unique<bl::Engine>(Config());
        state.ResumeTiming();
        eng->LoadSceneNow(scene);
        bool built = bl::Navigation::Of(*eng).Rebuild();
        benchmark::DoNotOptimize(built);
        navMs = bl::Navigation::Of(*eng).lastBuildMilliseconds();
        state.PauseTiming();
        eng.reset();
        state.ResumeTiming();
    }
    state.counters["navmesh_ms"] = navMs;
}

void LoadWorldWarm(benchmark::State& state) {
    const std::string scene = Scene(static_cast<int>(state.range(0)));
    bl::Engine eng(Config());
    eng.LoadSceneNow(scene);
    for (auto _ : state) {
        eng.LoadSceneNow(scene);
        bool built = bl::Navigation::Of(eng).Rebuild();
        benchmark::DoNotOptimize(built);
    }
    state.counters["objects"] = static_cast<double>(eng.allObjects().size());
    // Triangles of everything drawn with a mesh filter in the active scene (what a frame draws).
    double tris = 0;
    for (bl::MeshFilter* mf : eng.FindObjectsOfType<bl::MeshFilter>())
        if (mf->mesh) tris += static_cast<double>(mf->mesh->triangleCount());
    state.counters["triangles"] = tris;
}

}  // namespace

// 1..6 are World1..World6, 0 is Stage1Loop.
BENCHMARK(LoadWorldCold)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadWorldWarm)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
