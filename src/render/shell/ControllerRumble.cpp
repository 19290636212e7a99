/*
 * Holds at most one open controller and plays a fixed pattern on it for each haptic style. start()
 * comes first, as handle() ignores events until it has worked; after that, device events keep the
 * choice up to date.
 */
#include "render/shell/ControllerRumble.h"

namespace bl {

ControllerRumble::~ControllerRumble() {
    if (controller_) SDL_GameControllerClose(controller_);
}

void ControllerRumble::start() {
    // A start that failed leaves started_ false, so it can be tried again.
    if (started_) return;
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (started_) openFirst();
}

void ControllerRumble::openFirst() {
    if (controller_) return;
    // A controller that fails to open leaves controller_ null, and the search goes on to the next
    // one.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i) && (controller_ = SDL_GameControllerOpen(i))) return;
}

void ControllerRumble::handle(const SDL_Event& e) {
    if (!started_) return;
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // Does nothing while a controller is open, so the one in use keeps its place.
        openFirst();
    } else if (e.type == SDL_CONTROLLERDEVICEREMOVED && controller_) {
        SDL_Joystick* j = SDL_GameControllerGetJoystick(controller_);
        // A removal event carries the instance id, not the device index, so that is what is
        // compared. Another controller leaving changes nothing.
        if (j && SDL_JoystickInstanceID(j) == e.cdevice.which) {
            SDL_GameControllerClose(controller_);
            controller_ = nullptr;
            openFirst();
        }
    }
}

void ControllerRumble::Pattern(HapticStyle s, Uint16& low, Uint16& high, Uint32& ms) {
    switch (s) {
        case HapticStyle::Light: low = 0x2000, high = 0x4000, ms = 40; break;
        case HapticStyle::Medium: low = 0x5000, high = 0x9000, ms = 70; break;
        case HapticStyle::Heavy: low = 0xC000, high = 0xFFFF, ms = 130; break;
    }
}

void ControllerRumble::pulse(HapticStyle s) {
    if (!controller_) return;
    // Pattern() leaves these untouched for a style it does not list, so they start at zero.
    Uint16 low = 0, high = 0;
    Uint32 ms = 0;
    Pattern(s, low, high, ms);
    SDL_GameControllerRumble(controller_, low, high, ms);
}

}  // namespace bl
