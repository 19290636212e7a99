#pragma once
// The headless scenario runner: loads a scene, applies a scripted input timeline, runs frames at
// a fixed frame time with a seed, and returns the JSON dump of the observable state.
// docs/scenario-runner.md documents the script and dump formats.
#include <functional>
#include <string>

#include "platform/FieldCodec.h"

namespace bl {

class Engine;

struct ScenarioHooks {
    // Called before every frame the runner runs (an autopilot steers here).
    std::function<void(Engine&)> beforeFrame;
    // Called once after the scene is loaded and before the first frame.
    std::function<void(Engine&)> afterLoad;
};

struct ScenarioResult {
    Json dump;
    bool ok = true;
    std::string error;
};

// Runs a whole script. `assetsDir` empty: the built-in assets folder.
ScenarioResult RunScenario(const Json& script, const std::string& assetsDir = "", const ScenarioHooks& hooks = {});
// Sets the preference values of a script's "prefs" object ({"ints": {...}, "floats": {...}}).
void ApplyScenarioPrefs(Engine& e, const Json& prefs);
// Runs the steps of a script on an engine that is already set up (scene loaded).
// Throws std::runtime_error on a malformed step.
void RunSteps(Engine& e, const Json& steps, float frameTime, const ScenarioHooks& hooks, Json& notes);

}  // namespace bl
