// The game executable. With a display it opens the window (when built with it); without one it
// runs headless: a scenario script (--scenario), or the boot scene for a number of frames.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/Engine.h"
#include "platform/Scenario.h"
#include "platform/SceneLoader.h"
#include "platform/StateDump.h"

namespace {

struct Options {
    std::string scene;
    std::string scenario;
    std::string out;
    std::string save;
    uint64_t seed = 1;
    int frames = 120;
    bool headless = false;
};

void usage() {
    std::puts(
        "usage: busload [--headless] [--scene NAME] [--seed N] [--frames N] [--save PATH]\n"
        "               [--scenario SCRIPT.json [--out DUMP.json]]");
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--scene" && next(v)) o.scene = v;
        else if (a == "--scenario" && next(v)) o.scenario = v;
        else if (a == "--out" && next(v)) o.out = v;
        else if (a == "--save" && next(v)) o.save = v;
        else if (a == "--seed" && next(v)) o.seed = std::strtoull(v.c_str(), nullptr, 10);
        else if (a == "--frames" && next(v)) o.frames = std::atoi(v.c_str());
        else if (a == "--headless") o.headless = true;
        else if (a == "--help" || a == "-h") {
            usage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            usage();
            return false;
        }
    }
    return true;
}

int runScenario(const Options& o) {
    bl::Json script;
    try {
        script = bl::ReadJsonFile(o.scenario);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    // A scene file named next to the script is found there.
    if (script.contains("scene") && script["scene"].is_string()) {
        std::string scene = script["scene"].get<std::string>();
        auto slash = o.scenario.find_last_of('/');
        std::string besides = (slash == std::string::npos ? std::string(".") : o.scenario.substr(0, slash)) + "/" + scene;
        if (scene.size() > 5 && scene.compare(scene.size() - 5, 5, ".json") == 0 && std::ifstream(besides))
            script["scene"] = std::filesystem::absolute(besides).string();
    }
    bl::ScenarioResult r = bl::RunScenario(script);
    std::string text = r.dump.dump(1);
    if (o.out.empty()) {
        std::cout << text << "\n";
    } else {
        std::ofstream f(o.out);
        f << text << "\n";
    }
    if (!r.ok) std::fprintf(stderr, "scenario failed: %s\n", r.error.c_str());
    return r.ok ? 0 : 1;
}

int runHeadless(const Options& o) {
    bl::EngineConfig cfg;
    cfg.seed = o.seed;
    bl::Engine e(cfg);
    e.prefs().open(o.save.empty() ? bl::PrefsStore::DefaultDataDir() + "/prefs.json" : o.save, &e.log());
    e.loadBuildList();
    try {
        e.LoadSceneNow(o.scene.empty() ? e.buildList().at(0) : o.scene);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    for (int i = 0; i < o.frames; ++i) e.Frame(1.0f / 60.0f);
    std::printf("scene \"%s\" (build index %d): %zu objects, %d frames, game time %.2f s, scene now \"%s\"\n",
                e.sceneName().c_str(), e.sceneIndex(), e.allObjects().size(), o.frames, e.time(),
                e.sceneName().c_str());
    e.prefs().save();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) return 2;
    if (!o.scenario.empty()) return runScenario(o);
    return runHeadless(o);
}
