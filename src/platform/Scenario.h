#pragma once
// The headless scenario runner: loads a scene, applies a scripted input timeline, runs frames at
// a fixed frame time with a seed, and returns the JSON dump of the observable state.
// docs/scenario-runner.md documents the script and dump formats.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/FieldCodec.h"

namespace bl {

class Engine;

struct ScenarioHooks {
    // Called before every frame the runner runs (an autopilot steers here).
    std::function<void(Engine&)> beforeFrame;
    // Called once before the scene is loaded, with the store as the script left it.
    std::function<void(Engine&)> beforeLoad;
    // Called once after the scene is loaded and before the first frame.
    std::function<void(Engine&)> afterLoad;
};

struct ScenarioResult {
    Json dump;
    bool ok = true;
    bool badScript = false;  // the script was malformed or its scene could not be loaded: nothing ran
    std::string error;
    // With a "save" file: why the progress is not on the disk (the store could not be written,
    // or another game holds it); "" when it was saved.
    std::string notSaved;
};

// The script's top-level settings, checked: a wrong type or an out-of-range number throws
// std::runtime_error naming the key, the value and what is allowed.
struct ScenarioSettings {
    uint64_t seed = 1;
    bool quiet = true;
    float frameTime = 1.0f / 60.0f;
    std::string save;
    std::string scene;   // a name or path; empty: sceneIndex
    int sceneIndex = 0;
    bool sdkGiven = false;
    int sdkReadyAfterFrames = 1;
    bool randomStateGiven = false;
    float joystickRadius = 0;  // the joystick's full-deflection radius in pixels (0: the engine's own)
    uint64_t randomState = 0;  // the random generator's whole state at the load (a replay's)
};
ScenarioSettings ReadScenarioSettings(const Json& script);

// Bounds of script numbers: frames per step (and maxFrames), time scale, frame time.
constexpr int64_t kMaxStepFrames = 100000000;
constexpr double kMaxTimeScale = 100;
constexpr double kMinFrameTime = 0.0001, kMaxFrameTime = 1;

// For a script text that is not valid JSON (a replay cut short, say): which step it breaks in,
// as "in step 12 (steps 0 to 11 are whole)"; "" when it breaks outside the steps.
std::string WhereScriptTextBreaks(const std::string& text);

// Runs a whole script. `assetsDir` empty: the built-in assets folder.
ScenarioResult RunScenario(const Json& script, const std::string& assetsDir = "", const ScenarioHooks& hooks = {});
// Sets the preference values of a script's "prefs" object ({"ints": {...}, "floats": {...}}).
void ApplyScenarioPrefs(Engine& e, const Json& prefs);
// Runs the steps of a script on an engine that is already set up (scene loaded).
// Throws std::runtime_error on a malformed step.
// A "dump" step appends the state at that point, with its label, to `dumps` when given.
void RunSteps(Engine& e, const Json& steps, float frameTime, const ScenarioHooks& hooks, Json& notes,
              Json* dumps = nullptr);

}  // namespace bl
