/*
 * Turns the host's pointer and key calls into held states and one-frame edges, which last until
 * endFrame clears them.
 */
#include "platform/Input.h"

namespace bl {

float Input::GetAxis(const std::string& name) const {
    auto o = axisOverride.find(name);
    // The override map is public and written without a clamp, so its value is clamped on reading.
    if (o != axisOverride.end()) return Clamp(o->second, -1.0f, 1.0f);
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::pointerPress(float x, float y) {
    pointerX = x;
    pointerY = y;
    if (!pointerHeld) pointerDown = true;
    pointerHeld = true;
}

void Input::pointerMove(float x, float y) {
    pointerX = x;
    pointerY = y;
}

void Input::pointerRelease() {
    if (pointerHeld) pointerUp = true;
    pointerHeld = false;
}

void Input::keyPress(const std::string& k) {
    // Key repeat while held makes no new edge.
    if (!keysHeld.count(k)) keysDown.insert(k);
    keysHeld.insert(k);
}

void Input::keyRelease(const std::string& k) { keysHeld.erase(k); }

void Input::endFrame() {
    pointerDown = false;
    pointerUp = false;
    keysDown.clear();
}

}  // namespace bl
