// Frames per second of the busiest town scene in a 540 x 960 window with this machine's OpenGL
// (Mesa llvmpipe when there is no GPU), its fourth stage being played by the autopilot (driving,
// picking up, delivering), and the share of each frame spent drawing (scene, interface, OpenGL's
// own work and presenting), with and without anti-aliasing (multisampling where the driver has
// it; the counter msaa_samples tells what it gave), and once more with the colour-blind shapes on.
// Runs off screen when there is no display: SDL_VIDEODRIVER=offscreen.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "autopilot/Autopilot.h"
#include "platform/Engine.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "render/gl/GlApi.h"
#include "render/shell/GameWindow.h"
#include "render/shell/WindowApp.h"

namespace bl {
namespace {

using Clock = std::chrono::steady_clock;

// Processor time of the whole process (the rasteriser's threads included), in milliseconds: on a
// busy machine it tells the work a frame takes better than the time on the wall does.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

void setProgress(Engine& e, int world) {
    e.prefs().SetInt("Progress", 4 * world);  // the fourth stage: rivals and the most passengers
    e.prefs().SetInt("SubProgress", 4);
    e.prefs().SetInt("WorldProgress", world);
}

// Vertices of every drawn mesh after the scene has started.
size_t sceneVertices(Engine& e) {
    size_t n = 0;
    for (MeshRenderer* r : e.FindObjectsOfType<MeshRenderer>())
        if (auto* f = r->gameObject()->GetComponent<MeshFilter>(); f && f->mesh) n += f->mesh->vertexCount();
    for (SkinnedMeshRenderer* r : e.FindObjectsOfType<SkinnedMeshRenderer>())
        if (r->mesh) n += r->mesh->vertexCount();
    return n;
}

std::string busiestWorld() {
    static std::string best;
    if (!best.empty()) return best;
    size_t most = 0;
    for (int w = 1; w <= 6; ++w) {
        EngineConfig cfg;
        cfg.quietErrors = true;
        Engine e(cfg);
        setProgress(e, w);
        e.loadBuildList();
        std::string name = "World" + std::to_string(w);
        try {
            e.LoadSceneNow(name);
        } catch (const std::exception&) {
            continue;
        }
        e.Frame(1.0f / 60);
        size_t v = sceneVertices(e);
        if (v > most) most = v, best = name;
    }
    return best;
}

void BM_BusiestWorldFrame(benchmark::State& state) {
    if (!WindowApp::DisplayAvailable()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string scene = busiestWorld();
    if (scene.empty()) {
        state.SkipWithError("no town scene");
        return;
    }
    EngineConfig cfg;
    cfg.quietErrors = true;
    Engine e(cfg);
    setProgress(e, scene.back() - '0');
    e.loadBuildList();
    e.LoadSceneNow(scene);
    GameWindow w(e);
    GameWindowOptions o;
    o.window.hidden = true;
    o.window.vsync = false;
    o.audio = false;
    o.pauseOnFocusLoss = false;
    o.window.samples = static_cast<int>(state.range(1));  // anti-aliasing asked for (what the driver gives below)
    std::string err;
    if (!w.open(o, &err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    w.scene().options.shadows = state.range(0) != 0;
    w.settings().shapes = state.range(2) != 0;  // the colour-blind shapes over the world
    w.applySettings();
    // The autopilot taps start and plays; two seconds in, the bus is on its way.
    Autopilot pilot;
    auto drive = [&] { pilot.Step(e); };
    for (int i = 0; i < 120; ++i) {
        drive();
        w.step(1.0f / 60);
    }
    GameObject* bus = e.Find("PlayerBus");
    const Vec3 start = bus ? bus->position() : Vec3{};
    double gameMs = 0, drawMs = 0;
    const double cpu0 = processCpuMs();
    int stillRedraws = 0;
    for (auto _ : state) {
        drive();
        w.pumpEvents();
        Clock::time_point t0 = Clock::now();
        w.frame(1.0f / 60);
        Clock::time_point t1 = Clock::now();
        w.render();
        stillRedraws += w.scene().stats().stillShadowDrawn ? 1 : 0;
        gl::Finish();
        w.present();
        Clock::time_point t2 = Clock::now();
        gameMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        drawMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = (processCpuMs() - cpu0) / n;  // processor time per frame, all threads
    state.counters["bus_moved"] = bus ? Distance(start, bus->position()) : 0.0f;
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["game_ms"] = gameMs / n;
    state.counters["draw_ms"] = drawMs / n;
    state.counters["draw_share"] = drawMs / (gameMs + drawMs);
    state.counters["draw_calls"] = w.scene().stats().drawCalls;
    state.counters["streamed_vertices"] = static_cast<double>(w.scene().stats().streamedVertices);
    state.counters["batched_vertices"] = static_cast<double>(w.scene().stats().batchedVertices);
    state.counters["msaa_samples"] = w.antiAliasSamples();
    state.counters["cut_aways"] = w.scene().stats().cutAways;
    state.counters["cut_draws"] = w.scene().stats().cutDraws;
    state.counters["shadow_taps"] = w.scene().stillShadowTaps();
    state.counters["still_map_redraws"] = stillRedraws / n;  // share of frames that drew the town's shadow map again
    state.SetLabel(scene + (state.range(0) ? ", shadows" : ", no shadows") +
                   (w.antiAliasSamples() > 1 ? ", anti-aliased" : "") + (state.range(2) ? ", shapes" : ""));
}
// Shadows on or off, anti-aliasing samples asked for, the colour-blind shapes on or off.
BENCHMARK(BM_BusiestWorldFrame)
    ->Args({1, 4, 0})
    ->Args({1, 0, 0})
    ->Args({0, 0, 0})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

}  // namespace
}  // namespace bl

BENCHMARK_MAIN();
