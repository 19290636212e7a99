#pragma once
// Narrow seams through which components reach the platform's services. Each has a headless
// implementation that records what it is asked into the engine's event log; the window layer
// replaces or extends them with real output.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bl {

class Engine;

// A service that takes part in the frame. Phases run in this order within a frame:
//   FixedStep (once per fixed step, after the physics-step hooks) -> PreFrame (before the
//   frame hooks) -> PostRoutines (after routines, before late-frame hooks) -> PostLateFrame
//   (after the late-frame hooks: drawing) -> EndOfFrame (after destructions and scene loads).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void FixedStep(Engine&, float /*dt*/) {}
    virtual void PreFrame(Engine&, float /*dt*/) {}
    virtual void PostRoutines(Engine&, float /*dt*/) {}
    virtual void PostLateFrame(Engine&, float /*dt*/) {}
    virtual void EndOfFrame(Engine&) {}
    // Order among systems in the same phase (lower first).
    virtual int order() const { return 0; }
};

enum class HapticStyle { Light, Medium, Heavy };
const char* HapticName(HapticStyle s);

class IHaptics {
public:
    virtual ~IHaptics() = default;
    virtual void Impact(HapticStyle style) = 0;
    bool enabled = true;  // the player's setting: off drops pulses
};

// The publisher's analytics and advertising SDK.
class ISdk {
public:
    virtual ~ISdk() = default;
    virtual void AddReadyListener(std::function<void()> listener) = 0;
    virtual void Initialize() = 0;
    virtual void NotifyLevelStarted(int64_t level) = 0;
    virtual void NotifyLevelCompleted(int64_t level) = 0;
    virtual void NotifyLevelFailed(int64_t level) = 0;
    // Frames after Initialize() until the SDK reports ready; negative: it never does.
    int readyAfterFrames = 1;
};

}  // namespace bl
