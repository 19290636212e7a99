#include "render/shell/WindowApp.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Replay.h"
#include "platform/Scenario.h"
#include "platform/SceneLoader.h"
#include "platform/StateDump.h"
#include "render/shell/GameWindow.h"

namespace bl {

namespace {

struct WindowClosed : std::runtime_error {
    WindowClosed() : std::runtime_error("the window was closed") {}
};

// A scene named in a script: a build index, a name, or a file next to the script.
std::string sceneOf(const Json& scene, const std::string& scriptPath, Engine& e) {
    if (scene.is_number_integer()) {
        int i = scene.get<int>();
        if (i < 0 || i >= static_cast<int>(e.buildList().size()))
            throw std::runtime_error("no scene with build index " + std::to_string(i));
        return e.buildList()[static_cast<size_t>(i)];
    }
    if (!scene.is_string()) throw std::runtime_error("\"scene\" must be a name or a build index");
    std::string s = scene.get<std::string>();
    std::filesystem::path beside = std::filesystem::path(scriptPath).parent_path() / s;
    if (s.size() > 5 && s.compare(s.size() - 5, 5, ".json") == 0 && std::filesystem::exists(beside))
        return std::filesystem::absolute(beside).string();
    return s;
}

// The state dump a replay must reach, as the runner dumps the end of a script: the state now,
// with the replay's notes (none: a replay gives only recorded inputs).
Json DumpForReplay(Engine& e) {
    Json d = DumpState(e);
    d["notes"] = Json::array();
    return d;
}

// A new replay's path in the data folder: replays/replay-YYYYMMDD-HHMMSS.json (a -2, -3 ...
// suffix when that second has one already).
std::string NewReplayPath() {
    const std::filesystem::path dir = std::filesystem::path(PrefsStore::DefaultDataDir()) / "replays";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    char stamp[32] = "replay";
    const std::time_t t = std::time(nullptr);
    if (const std::tm* tm = std::localtime(&t)) std::strftime(stamp, sizeof stamp, "replay-%Y%m%d-%H%M%S", tm);
    std::filesystem::path p = dir / (std::string(stamp) + ".json");
    for (int n = 2; std::filesystem::exists(p, ec); ++n) p = dir / (std::string(stamp) + "-" + std::to_string(n) + ".json");
    return p.string();
}

}  // namespace

bool WindowApp::DisplayAvailable() {
    auto set = [](const char* v) {
        const char* s = std::getenv(v);
        return s && *s;
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
    const char* d = std::getenv("SDL_VIDEODRIVER");
    return d && (std::string(d) == "offscreen" || std::string(d) == "kmsdrm");
}

int WindowApp::Run(const WindowAppOptions& o) {
    const bool capture = !o.screenshot.empty();
    // Screenshots need no display: draw off screen when there is none.
    if (capture && !DisplayAvailable()) setenv("SDL_VIDEODRIVER", "offscreen", 1);

    Json script;
    if (!o.script.empty()) {
        try {
            script = ReadJsonFile(o.script);
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "%s\n", ex.what());
            return 2;
        }
    }
    ScenarioSettings st;
    if (!o.script.empty()) {
        try {
            st = ReadScenarioSettings(script);
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "%s: %s\n", o.script.c_str(), ex.what());
            return 2;
        }
    }

    EngineConfig cfg;
    cfg.seed = script.is_object() && script.contains("seed") ? st.seed : o.seed;
    // Play is recorded from the scene load on, so it can be saved as a replay (F9); scripts
    // (replays among them) and screenshots are not.
    const bool recording = !capture && !script.is_object();
    // Scripted, captured and recorded runs repeat: generators seeded "from the clock" get the
    // same sequence from the seed as the scenario runner gives them.
    ClockSeedPin pin(cfg.seed, capture || script.is_object() || recording);
    Engine e(cfg);
    // Lives as long as the window: its buffer is sized once, at the load.
    static ReplayRecorder recorder;
    float dt = 1.0f / 60.0f;
    try {
        // The store: --save, else the script's, else (playing, not capturing) the player's own.
        std::string save = o.save;
        if (save.empty() && script.is_object()) save = st.save;
        if (save.empty() && !capture && o.script.empty()) save = PrefsStore::DefaultDataDir() + "/prefs.json";
        if (!save.empty()) e.prefs().open(save, &e.log());
        if (script.is_object()) {
            dt = st.frameTime;
            if (script.contains("prefs")) ApplyScenarioPrefs(e, script["prefs"]);
            if (st.sdkGiven) e.sdk().readyAfterFrames = st.sdkReadyAfterFrames;
            if (st.randomStateGiven) e.random().setState(st.randomState);
        }
        e.loadBuildList();
        std::string scene = o.scene;
        if (scene.empty() && script.is_object() && script.contains("scene")) scene = sceneOf(script["scene"], o.script, e);
        if (scene.empty()) scene = e.buildList().empty() ? "Boot" : e.buildList().front();
        if (recording) recorder.Begin(e, scene, cfg.seed);
        e.LoadSceneNow(scene);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }

    GameWindow w(e);
    GameWindowOptions wo;
    wo.window.width = o.width;
    wo.window.height = o.height;
    wo.window.fullscreen = o.fullscreen;
    wo.window.hidden = capture;
    wo.window.vsync = !capture;
    wo.audio = !capture;
    wo.pauseOnFocusLoss = !capture;
    std::string err;
    if (!w.open(wo, &err)) {
        std::fprintf(stderr, "cannot open the window: %s\n", err.c_str());
        return kNoWindow;
    }
    // SDL falls back to drawing off screen when the display named cannot be reached: nobody
    // would see an interactive game then.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!capture && driver && std::string(driver) == "offscreen" && !(asked && std::string(asked) == "offscreen")) {
        std::fprintf(stderr, "no usable display: the display named cannot be reached (SDL would draw off screen)\n");
        return kNoWindow;
    }
    if (recording) {
        w.setRecorder(&recorder);
        w.offerReplays([&w, &e] {
            if (w.inspector().edits > 0) recorder.MarkEdited();
            const std::string path = NewReplayPath();
            const std::string why = WriteReplayFiles(path, recorder.Script(), DumpForReplay(e));
            std::string said = why.empty() ? "Replay saved: " + path : "Replay not saved: " + why;
            if (why.empty() && recorder.full()) said += " (recording stopped at its cap)";
            std::fprintf(stderr, "%s\n", said.c_str());
            w.showNotice(said);
        });
    }
    if (o.inspector) w.inspector().visible = true;
    if (!o.select.empty()) w.inspector().select(e.Find(o.select, true));
    if (o.autoplay && !o.beforeFrame) std::fprintf(stderr, "--autoplay: no autopilot in this build; playing by hand\n");

    int code = 0;
    if (script.is_object()) {
        bool drawn = true;
        ScenarioHooks hooks;
        hooks.beforeFrame = [&](Engine& eng) {
            w.afterEngineFrame();
            if (!drawn) {
                w.render();
                w.present();
            }
            drawn = false;
            if (!w.pumpEvents()) throw WindowClosed();
            while (w.paused()) {
                w.render();
                w.present();
                SDL_WaitEventTimeout(nullptr, 50);
                if (!w.pumpEvents()) throw WindowClosed();
            }
            if (o.beforeFrame) o.beforeFrame(eng);
            w.beforeEngineFrame();
        };
        Json notes = Json::array();
        try {
            RunSteps(e, script.value("steps", Json::array()), dt, hooks, notes);
            w.afterEngineFrame();
        } catch (const WindowClosed&) {
            e.prefs().save();
            return 0;
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "%s: %s\n", o.script.c_str(), ex.what());
            code = 1;
        }
        for (const Json& n : notes) std::fprintf(stderr, "%s\n", n.get<std::string>().c_str());
        if (!o.dump.empty()) {
            Json d = DumpState(e);
            d["notes"] = notes;
            // A name that is not UTF-8 (from a word list) is written as U+FFFD, never a throw.
            std::ofstream f(o.dump);
            f << d.dump(1, ' ', false, Json::error_handler_t::replace) << "\n";
            if (!f) {
                std::fprintf(stderr, "--out %s: cannot be written (does its folder exist?)\n", o.dump.c_str());
                code = 2;
            }
        }
    }

    if (capture) {
        int frames = o.frames >= 0 ? o.frames : (script.is_object() ? 0 : 60);
        for (int i = 0; i < frames && w.pumpEvents(); ++i) {
            if (o.beforeFrame) o.beforeFrame(e);
            w.frame(dt);
            w.render();
            if (i + 1 < frames) w.present();
        }
        if (frames <= 0) w.render();
        if (!w.screenshot(o.screenshot, &err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            code = 1;
        }
        e.prefs().save();
        return code;
    }

    if (o.beforeFrame) {
        // An autopilot steers every frame: the same loop with its hook before each frame.
        auto last = std::chrono::steady_clock::now();
        while (w.pumpEvents()) {
            if (!w.paused()) {
                auto now = std::chrono::steady_clock::now();
                float step = std::chrono::duration<float>(now - last).count();
                last = now;
                o.beforeFrame(e);
                w.frame(std::clamp(step, 1.0f / 240.0f, 0.1f));
            } else {
                last = std::chrono::steady_clock::now();
                SDL_WaitEventTimeout(nullptr, 50);
            }
            w.render();
            w.present();
        }
    } else {
        w.runInteractive();
    }
    if (!o.record.empty()) {
        if (w.inspector().edits > 0) recorder.MarkEdited();
        const std::string why = WriteReplayFiles(o.record, recorder.Script(), DumpForReplay(e));
        if (!why.empty()) {
            std::fprintf(stderr, "--record %s\n", why.c_str());
            code = 2;
        } else if (recorder.full()) {
            std::fprintf(stderr, "--record %s: the recording stopped at its cap of %zu frames; the replay ends there\n",
                         o.record.c_str(), ReplayRecorder::kMaxFrames);
        }
    }
    e.prefs().save();
    return code;
}

}  // namespace bl
