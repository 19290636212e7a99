// Fuzz target: "set" values on the real templates. The first byte picks a field of a component
// of the player's bus, a coin, a rival bus, a waiting passenger or a ring as the game's
// templates build them (every field,
// private ones too), the rest is the JSON value written to it by a scenario step, and a few
// frames then run. A value out of its field's range or of the wrong kind is refused before
// anything runs; an accepted one must play without a crash or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "FuzzCommon.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scenario.h"

namespace {

const char* const kScene = R"({
  "format": "busload-scene", "name": "FuzzTemplates",
  "objects": [
    { "name": "Ground", "position": [0, -0.5, 0], "scale": [40, 1, 40],
      "components": [ { "type": "BoxCollider" } ] },
    { "name": "PlayerBus", "template": "templates/bus/PlayerBus.json", "position": [0, 2.339205, 0] },
    { "name": "Coin", "template": "templates/effects/Coin.json", "position": [3, 1, 3] },
    { "name": "RivalBus1", "template": "templates/rivals/RivalBus1.json", "position": [-8, 2.339205, 8] },
    { "name": "WaitingPassenger", "template": "templates/people/WaitingPassenger.json", "position": [5, 0, -5] },
    { "name": "DropCircleBlue", "template": "templates/people/DropCircleBlue.json", "position": [-5, 0, -5] }
  ]
})";

struct Target {
    std::string object, set;  // "Type.Field" on the named object
};

const std::string& ScenePath() {
    static const std::string path = [] {
        std::string p = (bl::fuzz::DataDir() / "templates_scene.json").string();
        std::ofstream(p) << kScene;
        return p;
    }();
    return path;
}

// Every field of every component on the named roots, found once from a loaded copy.
const std::vector<Target>& Targets() {
    static const std::vector<Target> all = [] {
        std::vector<Target> out;
        bl::EngineConfig cfg;
        cfg.quietErrors = true;
        bl::Engine e(cfg);
        e.LoadSceneNow(ScenePath());
        for (const char* name : {"PlayerBus", "Coin", "RivalBus1", "WaitingPassenger", "DropCircleBlue"}) {
            bl::GameObject* o = e.Find(name, true);
            if (!o) continue;
            for (const auto& c : o->components())
                for (const bl::FieldDesc& f : c->type().fields) out.push_back({name, c->type().name + "." + f.name});
        }
        return out;
    }();
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Targets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<Target>& targets = Targets();
    if (size < 1 || targets.empty()) return 0;
    auto value = bl::fuzz::ParseJson(data + 1, size - 1);
    if (!value) return 0;
    const Target& t = targets[data[0] % targets.size()];
    bl::Json script = {{"scene", ScenePath()},
                       {"steps", bl::Json::array({{{"frames", 2}},
                                                  {{"set", t.set}, {"object", t.object}, {"value", *value}},
                                                  {{"frames", 5}}})}};
    bl::ScenarioResult r = bl::RunScenario(script);
    (void)r;
    return 0;
}
