#pragma once
// Haptic pulses on a plugged-in game controller's rumble motors. The first controller SDL finds
// is used; plugging one in or out while the game runs is followed. Without one, pulses are only
// recorded by the engine's haptics service.
#include <SDL.h>

#include "platform/Services.h"

namespace bl {

class ControllerRumble {
public:
    ControllerRumble() = default;
    ~ControllerRumble();
    ControllerRumble(const ControllerRumble&) = delete;
    ControllerRumble& operator=(const ControllerRumble&) = delete;

    // Initialises SDL's controller support and opens a controller if one is there.
    void start();
    // Follows controllers being added or removed.
    void handle(const SDL_Event& e);
    bool connected() const { return controller_ != nullptr; }
    void pulse(HapticStyle style);

    // Motor strengths (low, high, 0..65535) and duration in ms for each style.
    static void Pattern(HapticStyle style, Uint16& low, Uint16& high, Uint32& ms);

private:
    void openFirst();
    SDL_GameController* controller_ = nullptr;
    bool started_ = false;
};

}  // namespace bl
