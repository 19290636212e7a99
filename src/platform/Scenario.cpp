#include "platform/Scenario.h"

#include "platform/Engine.h"
#include "platform/Pressable.h"
#include "platform/StateDump.h"

namespace bl {

namespace {

bool classFlag(const std::string& typeDotField, bool& found) {
    auto dot = typeDotField.find('.');
    found = false;
    if (dot == std::string::npos) return false;
    const TypeInfo* t = Registry::get().find(typeDotField.substr(0, dot));
    if (!t) return false;
    std::string f = typeDotField.substr(dot + 1);
    for (const ClassFieldDesc& d : t->classFields)
        if (d.name == f && d.truthy) {
            found = true;
            return d.truthy();
        }
    return false;
}


struct StepInput {
    std::map<std::string, float> axes;
    bool pointer = false;
    bool held = false;
    float x = 0, y = 0;
};

void frameWith(Engine& e, float dt, const StepInput& in, const ScenarioHooks& hooks) {
    Input& input = e.input();
    for (auto& [k, v] : in.axes) input.axisOverride[k] = v;
    if (in.pointer) {
        if (in.held) input.pointerPress(in.x, in.y);
        else input.pointerRelease();
    }
    if (hooks.beforeFrame) hooks.beforeFrame(e);
    e.Frame(dt);
}

}  // namespace

void ApplyScenarioPrefs(Engine& e, const Json& p) {
    if (!p.is_object()) throw std::runtime_error("\"prefs\" must be an object");
    if (p.contains("ints"))
        for (auto it = p["ints"].begin(); it != p["ints"].end(); ++it) e.prefs().SetInt(it.key(), it.value().get<int>());
    if (p.contains("floats"))
        for (auto it = p["floats"].begin(); it != p["floats"].end(); ++it)
            e.prefs().SetFloat(it.key(), static_cast<float>(it.value().get<double>()));
}

void RunSteps(Engine& e, const Json& steps, float dt, const ScenarioHooks& hooks, Json& notes) {
    if (!steps.is_array()) throw std::runtime_error("\"steps\" must be an array");
    size_t index = 0;
    for (const Json& s : steps) {
        std::string where = "step " + std::to_string(index++);
        if (!s.is_object()) throw std::runtime_error(where + ": a step is an object");
        StepInput in;
        if (s.contains("axes"))
            for (auto it = s["axes"].begin(); it != s["axes"].end(); ++it)
                in.axes[it.key()] = static_cast<float>(it.value().get<double>());
        if (s.contains("pointer")) {
            const Json& p = s["pointer"];
            in.pointer = true;
            in.held = p.value("held", true);
            in.x = p.value("x", 0.0f);
            in.y = p.value("y", 0.0f);
        }
        if (s.contains("prefs")) ApplyScenarioPrefs(e, s["prefs"]);
        if (s.contains("key")) e.input().keyPress(s["key"].get<std::string>());
        if (s.contains("press")) {
            std::string n = s["press"].get<std::string>();
            if (!PressByName(e, n)) notes.push_back(where + ": no active control named \"" + n + "\" took the press");
        }
        if (s.contains("call")) {
            Arg arg = s.contains("arg") ? ArgFromJson(s["arg"]) : Arg{};
            std::string op = s["call"].get<std::string>();
            if (!e.CallOperation(op, arg)) notes.push_back(where + ": no active component for \"" + op + "\"");
        }
        if (s.contains("timeScale")) e.setTimeScale(s["timeScale"].get<float>());
        if (s.contains("frames")) {
            int n = s["frames"].get<int>();
            for (int i = 0; i < n; ++i) frameWith(e, dt, in, hooks);
        }
        if (s.contains("until")) {
            std::string flag = s["until"].get<std::string>();
            int maxFrames = s.value("maxFrames", 10000);
            bool found = false;
            int n = 0;
            while (!classFlag(flag, found) && n < maxFrames) {
                if (!found) throw std::runtime_error(where + ": no class-wide flag \"" + flag + "\"");
                frameWith(e, dt, in, hooks);
                ++n;
            }
            if (!classFlag(flag, found))
                notes.push_back(where + ": \"" + flag + "\" still not set after " + std::to_string(n) + " frames");
        }
        if (s.contains("key")) e.input().keyRelease(s["key"].get<std::string>());
        // Axes and pointer hold only for the step's frames.
        for (auto& [k, v] : in.axes) e.input().axisOverride.erase(k);
        if (in.pointer && in.held) e.input().pointerRelease();
    }
}

ScenarioResult RunScenario(const Json& script, const std::string& assetsDir, const ScenarioHooks& hooks) {
    ScenarioResult r;
    EngineConfig cfg;
    cfg.assetsDir = assetsDir;
    cfg.seed = script.value("seed", 1ull);
    ClockSeedPin clock(cfg.seed);
    cfg.quietErrors = script.value("quiet", true);
    Engine e(cfg);
    float dt = script.value("frameTime", 1.0f / 60.0f);
    Json notes = Json::array();
    try {
        if (script.contains("save")) e.prefs().open(script["save"].get<std::string>(), &e.log());
        if (script.contains("prefs")) ApplyScenarioPrefs(e, script["prefs"]);
        if (script.contains("sdk")) {
            const Json& s = script["sdk"];
            e.sdk().readyAfterFrames = s.value("ready", true) ? s.value("afterFrames", 1) : -1;
        }
        e.loadBuildList();
        const Json& scene = script.contains("scene") ? script["scene"] : Json(0);
        if (scene.is_number_integer()) {
            int i = scene.get<int>();
            if (i < 0 || i >= static_cast<int>(e.buildList().size()))
                throw std::runtime_error("no scene with build index " + std::to_string(i));
            e.LoadSceneNow(e.buildList()[i]);
        } else {
            e.LoadSceneNow(scene.get<std::string>());
        }
        if (hooks.afterLoad) hooks.afterLoad(e);
        RunSteps(e, script.value("steps", Json::array()), dt, hooks, notes);
    } catch (const std::exception& ex) {
        r.ok = false;
        r.error = ex.what();
    }
    r.dump = DumpState(e);
    r.dump["notes"] = notes;
    if (!r.ok) r.dump["failure"] = r.error;
    e.prefs().save();
    return r;
}

}  // namespace bl
