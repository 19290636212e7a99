// Fuzz target: the scenario script. Its settings are read (a refusal must be an error, never a
// crash), then the whole script runs on a tiny scene with every step's frame counts capped, so a
// run is bounded: no hang, no crash, no undefined behaviour, no leak, whatever the steps ask.
// The script cannot name its own scene or save file: the scene is the tiny one and the store
// lives in memory, so nothing is written outside the process's own data folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <string>

#include "FuzzCommon.h"
#include "platform/Scenario.h"

namespace {

constexpr int64_t kFrameCap = 30;

// A ground, the player's bus and a coin: enough for input, physics and a template to run.
const char* const kTinyScene = R"({
  "format": "busload-scene", "name": "FuzzTiny",
  "objects": [
    { "name": "Ground", "position": [0, -0.5, 0], "scale": [40, 1, 40],
      "components": [ { "type": "BoxCollider" } ] },
    { "name": "PlayerBus", "template": "templates/bus/PlayerBus.json", "position": [0, 2.339205, 0] },
    { "name": "Coin", "template": "templates/effects/Coin.json", "position": [3, 1, 3] }
  ]
})";

std::string TinyScenePath() {
    static const std::string path = [] {
        std::string p = (bl::fuzz::DataDir() / "tiny_scene.json").string();
        std::ofstream(p) << kTinyScene;
        return p;
    }();
    return path;
}

void CapFrames(bl::Json& step) {
    if (!step.is_object()) return;
    for (const char* key : {"frames", "maxFrames"}) {
        auto it = step.find(key);
        if (it != step.end() && it->is_number() && !(it->get<double>() <= static_cast<double>(kFrameCap)))
            *it = kFrameCap;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TinyScenePath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto script = bl::fuzz::ParseJson(data, size);
    if (!script) return 0;
    try {
        (void)bl::ReadScenarioSettings(*script);
    } catch (const std::exception&) {
        return 0;  // refused with a message, as the runner reports it
    }
    if (!script->is_object()) return 0;
    (*script)["scene"] = TinyScenePath();
    script->erase("save");
    auto steps = script->find("steps");
    if (steps != script->end() && steps->is_array()) {
        if (steps->size() > 64) steps->erase(steps->begin() + 64, steps->end());
        for (auto& step : *steps) CapFrames(step);
    }
    bl::ScenarioResult r = bl::RunScenario(*script);
    (void)r;
    return 0;
}
