/*
 * Turns the pointer and the movement keys into two axis values each frame. A press sets origin_
 * and active_, which last across frames; the stick and knob are recomputed from them, then held
 * keys replace the stick one axis at a time.
 */
#include "platform/input/Joystick.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/ui/UISystem.h"

namespace bl {

void Joystick::PreFrame(Engine& engine, float) {
    Input& in = engine.input();
    const UISystem* ui = engine.system<UISystem>();
    const bool onUI = ui && ui->pressOnUI();
    if (in.pointerDown && !onUI) {
        active_ = true;
        origin_ = {in.pointerX, in.pointerY};
    }
    if (!in.pointerHeld || onUI) active_ = false;

    stick_ = {};
    knob_ = origin_;
    if (active_) {
        float r = radius > 0 ? radius : 1.0f;
        Vec2 d{(in.pointerX - origin_.x) / r, (in.pointerY - origin_.y) / r};
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        // The knob uses the clamped d, so with radius 120 a drag of 180 pixels gives len 1.5 and a
        // knob 120 pixels out.
        if (len > 1) d = d * (1.0f / len);
        if (len >= deadZone) stick_ = d;
        knob_ = origin_ + d * r;
    }

    auto key = [&](const char* a, const char* b) { return in.GetKey(a) || in.GetKey(b); };
    float kh = (key("right", "d") ? 1.0f : 0.0f) - (key("left", "a") ? 1.0f : 0.0f);
    float kv = (key("up", "w") ? 1.0f : 0.0f) - (key("down", "s") ? 1.0f : 0.0f);
    // Opposite keys cancel to 0 but still count as held, so the stick stays overridden.
    bool hKey = key("right", "d") || key("left", "a");
    bool vKey = key("up", "w") || key("down", "s");
    in.SetAxis("Horizontal", hKey ? kh : stick_.x);
    in.SetAxis("Vertical", vKey ? kv : stick_.y);
}

}  // namespace bl
