#pragma once
// The headless haptics: every impact pulse is recorded as a "haptic" event ({"style": "medium"});
// pulses asked for while the player's setting is off are dropped and leave no event. A host
// with a game controller plugged in sets `output` to add a rumble.
#include <cstdint>
#include <functional>

#include "platform/Services.h"

namespace bl {

class Engine;

class HapticsRecorder : public IHaptics {
public:
    explicit HapticsRecorder(Engine& engine) : engine_(engine) {}
    void Impact(HapticStyle style) override;

    // Extra output (a controller rumble), called for every pulse that is not dropped.
    std::function<void(HapticStyle)> output;
    uint64_t played() const { return played_; }
    uint64_t dropped() const { return dropped_; }

private:
    Engine& engine_;
    uint64_t played_ = 0;
    uint64_t dropped_ = 0;
};

}  // namespace bl
