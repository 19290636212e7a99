// The game executable. With a display it opens the window (when built with it); without one, or
// with --headless, it runs headless: a scenario script (--scenario or --script), or the boot
// scene for a number of frames. A screenshot (--screenshot) needs no display: it draws off screen.
// Without a display and without a scene or frame count, or with --autoplay, the autopilot plays
// the saved level (level 1 on a fresh save) and one summary line is printed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "autopilot/Autopilot.h"
#include "platform/Engine.h"
#include "platform/FileRead.h"
#include "platform/InputRecorder.h"
#include "platform/JsonRead.h"
#include "platform/Replay.h"
#include "platform/Scenario.h"
#include "platform/SceneLoader.h"
#include "platform/StateDump.h"
#if BUSLOAD_HAS_WINDOW
#include "render/shell/WindowApp.h"
#endif
#if BUSLOAD_HAS_WINDOW && defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include "level/GameManager.h"
#include "render/web/WebMain.h"
#endif

namespace {

constexpr int64_t kMaxFrames = 100000000;  // --frames: at most about 19 days of game time

struct Options {
    std::string scene;
    std::string scenario;
    std::string out;
    std::string save;
    std::string script;
    std::string screenshot;
    std::string select;
    std::string record;
    uint64_t seed = 1;
    int frames = 120;
    bool framesGiven = false;
    bool headless = false;
    bool autoplay = false;
    bool reckless = false;  // the autopilot rams every tree it passes
    bool inspector = false;
    bool fullscreen = false;
    int width = 540, height = 960;
};

void usage() {
    std::puts(
        "usage: busload [--headless] [--scene NAME] [--seed N] [--frames N] [--save PATH]\n"
        "               [--scenario SCRIPT.json [--out DUMP.json]] [--script SCRIPT.json] [--autoplay [--reckless]]\n"
        "               [--record REPLAY.json]\n"
        "               [--screenshot FILE.png [--frames N]] [--size WxH] [--fullscreen]\n"
        "               [--inspector] [--select OBJECT]\n"
        "In the window: F1 inspector, Esc pause, F11 fullscreen, the gear (top right) for sound and haptics.");
}

// A window size: two whole numbers joined by an x, each from 1 to kMaxSide.
constexpr int64_t kMaxSide = 16384;
void parseSize(const std::string& v, Options& o) {
    const auto x = v.find('x');
    if (x == std::string::npos)
        throw std::runtime_error("--size: expected WIDTHxHEIGHT (each 1 to " + std::to_string(kMaxSide) + "), got \"" + v + "\"");
    o.width = static_cast<int>(bl::ParseWhole(v.substr(0, x), "--size (the width)", 1, kMaxSide));
    o.height = static_cast<int>(bl::ParseWhole(v.substr(x + 1), "--size (the height)", 1, kMaxSide));
}

// Options that only mean something together with another one: given alone they would be
// silently ignored, so they are refused.
void checkCombinations(const Options& o, const std::string& outGiven) {
    auto refuse = [](const std::string& msg) { throw std::runtime_error(msg); };
    if (!outGiven.empty() && o.scenario.empty() && o.script.empty())
        refuse("--out " + outGiven + ": the dump is written only by a scenario (give --scenario SCRIPT.json)");
    if (o.reckless && !o.autoplay) refuse("--reckless: only the autopilot drives recklessly (give --autoplay)");
    if (!o.record.empty() && (!o.scenario.empty() || !o.script.empty()))
        refuse("--record " + o.record + ": a script is a replay already; play is recorded (in the window, or --autoplay)");
    if (!o.record.empty() && !o.screenshot.empty()) refuse("--record " + o.record + ": a screenshot run is not recorded");
    if (!o.record.empty() && o.headless && !o.autoplay)
        refuse("--record " + o.record + ": headless, only the autoplay is recorded (give --autoplay)");
    if (o.headless) {
        if (!o.select.empty()) refuse("--select " + o.select + ": the inspector needs the window, not --headless");
        if (o.inspector) refuse("--inspector: the inspector needs the window, not --headless");
        if (!o.screenshot.empty()) refuse("--screenshot " + o.screenshot + ": a screenshot is drawn by the window, not --headless");
    }
}

bool parse(int argc, char** argv, Options& o) {
    static const char* const kTakesValue[] = {"--scene", "--scenario", "--out",        "--save",   "--seed",
                                              "--frames", "--script",  "--screenshot", "--select", "--size",
                                              "--record"};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool takesValue = false;
        for (const char* t : kTakesValue) takesValue = takesValue || a == t;
        if (takesValue && i + 1 >= argc) throw std::runtime_error(a + " needs a value");
        auto next = [&](std::string& v) {
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--scene" && next(v)) o.scene = v;
        else if (a == "--scenario" && next(v)) o.scenario = v;
        else if (a == "--out" && next(v)) o.out = v;
        else if (a == "--save" && next(v)) o.save = v;
        else if (a == "--seed" && next(v)) o.seed = bl::ParseSeed(v, "--seed");
        else if (a == "--frames" && next(v)) o.frames = static_cast<int>(bl::ParseWhole(v, "--frames", 0, kMaxFrames)), o.framesGiven = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--script" && next(v)) o.script = v;
        else if (a == "--screenshot" && next(v)) o.screenshot = v;
        else if (a == "--select" && next(v)) o.select = v;
        else if (a == "--record" && next(v)) o.record = v;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--reckless") o.reckless = true;
        else if (a == "--inspector") o.inspector = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--size" && next(v)) parseSize(v, o);
        else if (a == "--help" || a == "-h") {
            usage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            usage();
            return false;
        }
    }
    checkCombinations(o, o.out);
    return true;
}

bl::Autopilot::Settings PilotSettings(const Options& o) {
    bl::Autopilot::Settings s;
    s.reckless = o.reckless;
    return s;
}

bool parseChecked(int argc, char** argv, Options& o) {
    try {
        return parse(argc, argv, o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

// The dump file's folder must exist: a dump that cannot be written is an error, not silence.
bool writeDump(const std::string& path, const std::string& text) {
    std::ofstream f(path);
    if (f) f << text << "\n";
    if (!f) {
        std::fprintf(stderr, "--out %s: cannot be written (does its folder exist?)\n", path.c_str());
        return false;
    }
    return true;
}

int runScenario(const Options& o) {
    bl::Json script;
    try {
        script = bl::ReadJsonFile(o.scenario);
    } catch (const std::exception& e) {
        // A replay cut short says which step it breaks in.
        std::string where;
        try {
            where = bl::WhereScriptTextBreaks(bl::ReadUtf8FileOrThrow(o.scenario));
        } catch (const std::exception&) {
        }
        std::fprintf(stderr, "%s%s\n", e.what(), where.empty() ? "" : ("; the script breaks " + where).c_str());
        return 2;
    }
    // A scene file named next to the script is found there.
    if (script.contains("scene") && script["scene"].is_string()) {
        std::string scene = script["scene"].get<std::string>();
        auto slash = o.scenario.find_last_of('/');
        std::string besides = (slash == std::string::npos ? std::string(".") : o.scenario.substr(0, slash)) + "/" + scene;
        // Only looked at, never opened here: a FIFO of that name must not hang the runner.
        std::error_code ec;
        if (scene.size() > 5 && scene.compare(scene.size() - 5, 5, ".json") == 0 && std::filesystem::exists(besides, ec))
            script["scene"] = std::filesystem::absolute(besides).string();
    }
    bl::ScenarioResult r = bl::RunScenario(script);
    if (r.badScript) {
        std::fprintf(stderr, "%s: %s\n", o.scenario.c_str(), r.error.c_str());
        return 2;
    }
    // Names come from files (a rival's tag from the word list): a byte that is not UTF-8 is
    // written as U+FFFD rather than stopping the dump.
    std::string text = r.dump.dump(1, ' ', false, bl::Json::error_handler_t::replace);
    if (o.out.empty()) std::cout << text << "\n";
    else if (!writeDump(o.out, text)) return 2;
    if (!r.ok) std::fprintf(stderr, "scenario failed: %s\n", r.error.c_str());
    return r.ok ? 0 : 1;
}

// Plays the saved level (a fresh save unless --save is given: level 1) with the autopilot in the
// scenario runner and prints one line: level, result, deliveries, cash, game time.
int runAutoplay(const Options& o) {
    bl::Json script = {{"scene", 0}, {"seed", o.seed}, {"frameTime", 1.0 / 60.0}};
    if (!o.save.empty()) script["save"] = o.save;
    // Until the win (a loss is retried by the autopilot), then long enough for the win panel to
    // save the progress.
    script["steps"] = bl::Json::array({{{"until", "GameManager.LevelPassed"}, {"maxFrames", 60 * 60 * 15}},
                                        {{"frames", 150}}});
    bl::Autopilot pilot(PilotSettings(o));
    bl::ScenarioHooks hooks = pilot.hooks();
    // With --record: what the autopilot gave the game every frame, and the store as the scene
    // load found it, become a script that replays the same frames without the autopilot.
    bl::InputRecorder rec;
    bl::Json storeAtLoad;
    if (!o.record.empty()) {
        hooks.beforeLoad = [&storeAtLoad](bl::Engine& e) {
            storeAtLoad = {{"ints", e.prefs().ints()}, {"floats", e.prefs().floats()}};
        };
        hooks.beforeFrame = [&pilot, &rec](bl::Engine& e) {
            rec.BeforeStep(e);
            pilot.Step(e);
            rec.AfterStep(e);
        };
    }
    bl::ScenarioResult r = bl::RunScenario(script, "", hooks);
    if (!o.record.empty()) {
        bl::Json replay = {{"$comment", "recorded by busload --autoplay --record"},
                           {"scene", script["scene"]},
                           {"seed", o.seed},
                           {"frameTime", script["frameTime"]},
                           {"prefs", storeAtLoad},
                           {"steps", rec.Steps()}};
        // The state of this moment as the runner dumps the replay's run: its notes are the
        // replay's, which follows only recorded inputs and so notes nothing.
        bl::Json dump = r.dump;
        dump["notes"] = bl::Json::array();
        dump.erase("failure");
        if (const std::string err = bl::WriteReplayFiles(o.record, replay, dump); !err.empty()) {
            std::fprintf(stderr, "--record %s\n", err.c_str());
            return 2;
        }
    }
    if (!r.ok) {
        std::fprintf(stderr, "autoplay failed: %s\n", r.error.c_str());
        return 1;
    }
    if (!r.notSaved.empty()) {
        // Never a win that looks kept when it is not.
        std::printf("%s; progress not saved\n", pilot.SummaryLine().c_str());
        std::fprintf(stderr, "progress not saved: %s\n", r.notSaved.c_str());
        return 1;
    }
    std::printf("%s\n", pilot.SummaryLine().c_str());
    return pilot.summary().result == "won" ? 0 : 1;
}

// --scene: a build index, a scene name of the build list, or a scene file under assets/.
std::string sceneToLoad(const bl::Engine& e, const std::string& asked) {
    const auto& list = e.buildList();
    if (asked.empty()) {
        if (list.empty()) throw std::runtime_error("the build list is empty");
        return list.front();
    }
    if (asked.find_first_not_of("0123456789") == std::string::npos) {
        const int64_t i = bl::ParseWhole(asked, "--scene (a build index)", 0, static_cast<int64_t>(list.size()) - 1);
        return list[static_cast<size_t>(i)];
    }
    if (e.HasScene(asked)) return asked;
    std::string names;
    for (const std::string& n : e.SceneNames()) names += (names.empty() ? "" : ", ") + n;
    throw std::runtime_error("--scene " + asked + ": no such scene; the build list has " + names +
                             " (or give a build index, or a scene file under the assets folder)");
}

// Said when the game plays itself because no window could be shown.
void HeadlessDemoNote() {
    std::fprintf(stderr,
                 "No display is reachable, so this is the headless demo: the autopilot plays the saved level\n"
                 "and prints how it went. To play yourself, run busload where a display is reachable (a desktop\n"
                 "session, or DISPLAY or WAYLAND_DISPLAY set), for example: busload --size 540x960\n");
}

int runHeadless(const Options& o) {
    bl::EngineConfig cfg;
    cfg.seed = o.seed;
    bl::Engine e(cfg);
    e.prefs().open(o.save.empty() ? bl::PrefsStore::DefaultDataDir() + "/prefs.json" : o.save, &e.log());
    e.loadBuildList();
    try {
        e.LoadSceneNow(sceneToLoad(e, o.scene));
    } catch (const std::exception& ex) {
        // A scene that is not there or cannot be read is refused like any bad option.
        std::fprintf(stderr, "%s\n", ex.what());
        return 2;
    }
    for (int i = 0; i < o.frames; ++i) e.Frame(1.0f / 60.0f);
    std::printf("scene \"%s\" (build index %d): %zu objects, %d frames, game time %.2f s, scene now \"%s\"\n",
                e.sceneName().c_str(), e.sceneIndex(), e.allObjects().size(), o.frames, e.time(),
                e.sceneName().c_str());
    e.prefs().save();
    return 0;
}

#if BUSLOAD_HAS_WINDOW && defined(__EMSCRIPTEN__)
// In a page: the game on its canvas, driven by the browser (the page's query string gives the
// options, e.g. ?--autoplay). Under node the command line works as on the desktop.
EM_JS(int, JsInBrowser, (), { return typeof document !== "undefined" ? 1 : 0; });
bool InBrowser() { return JsInBrowser() != 0; }

int startInBrowser(const Options& o) {
    bl::WindowAppOptions w;
    w.scene = o.scene;
    w.seed = o.seed;
    static bl::Autopilot pilot(PilotSettings(o));  // lives as long as the page
    if (o.autoplay) w.beforeFrame = [](bl::Engine& e) { pilot.Step(e); };
    return bl::WebMain::Start(w, [](bl::Engine&, bl::Json& j) { j["started"] = bl::GameManager::GameStarted; });
}
#endif

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseChecked(argc, argv, o)) return 2;
#if BUSLOAD_HAS_WINDOW && defined(__EMSCRIPTEN__)
    if (InBrowser()) return startInBrowser(o);
#endif
    if (!o.scenario.empty()) return runScenario(o);
#if BUSLOAD_HAS_WINDOW
    if (!o.headless && (bl::WindowApp::DisplayAvailable() || !o.screenshot.empty())) {
        bl::WindowAppOptions w;
        w.scene = o.scene;
        w.script = o.script;
        w.screenshot = o.screenshot;
        w.save = o.save;
        w.select = o.select;
        w.dump = o.out;
        w.record = o.record;
        w.seed = o.seed;
        w.frames = o.framesGiven ? o.frames : -1;
        w.width = o.width;
        w.height = o.height;
        w.fullscreen = o.fullscreen;
        w.inspector = o.inspector;
        w.autoplay = o.autoplay;
        bl::Autopilot pilot(PilotSettings(o));
        if (o.autoplay) w.beforeFrame = [&pilot](bl::Engine& e) { pilot.Step(e); };
        int code = bl::WindowApp::Run(w);
        if (code != bl::WindowApp::kNoWindow || !o.screenshot.empty()) return code;
        std::fprintf(stderr, "running headless instead\n");
    }
#endif
    if (!o.headless && o.script.empty() && !o.autoplay && o.scene.empty() && !o.framesGiven) HeadlessDemoNote();
    if (!o.script.empty()) {  // without a window a script runs as a scenario
        o.scenario = o.script;
        return runScenario(o);
    }
    // Without a display the game plays itself: --autoplay, or no scene or frame count asked for.
    if (o.autoplay || (o.scene.empty() && !o.framesGiven)) return runAutoplay(o);
    if (!o.record.empty()) {
        std::fprintf(stderr, "--record %s: headless, only the autoplay is recorded (give --autoplay)\n", o.record.c_str());
        return 2;
    }
    return runHeadless(o);
}
