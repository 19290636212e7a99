#pragma once
// The floating on-screen joystick. In the PreFrame phase (after the user interface has taken
// its presses, before the frame hooks) it writes the virtual axes "Horizontal" and "Vertical"
// in [-1, 1]:
//  - A pointer press that lands on no button or panel places the stick's centre under the
//    pointer; while the pointer stays held, the offset from that centre divided by `radius`
//    (screen pixels) gives the axes, clamped to length 1 (full deflection at the radius and
//    beyond). An offset shorter than deadZone x radius gives 0 on both axes. Releasing the
//    pointer centres the stick (both axes 0).
//  - A press that started on a button or on a panel (UISystem::pressOnUI) never moves the
//    stick, however it is dragged.
//  - Keyboard: right/d minus left/a on "Horizontal", up/w minus down/s on "Vertical". On an
//    axis where a key is held the keyboard's value is used instead of the stick's.
//  - Input::axisOverride (scripts, autopilots) wins over both: Input::GetAxis reads it first.
// A radius of 0 or less is taken as 1 pixel.
#include "platform/Services.h"
#include "platform/ui/Vec2.h"

namespace bl {

class Joystick : public EngineSystem {
public:
    float radius = 120;     // screen pixels for full deflection
    float deadZone = 0.1f;  // fraction of the radius

    void PreFrame(Engine& engine, float dt) override;
    int order() const override { return -40; }

    // For drawing the stick: whether a drag is under way, where it started and the knob's place.
    bool active() const { return active_; }
    Vec2 origin() const { return origin_; }
    Vec2 knob() const { return knob_; }
    // The stick's own values this frame (before keyboard and overrides).
    Vec2 stick() const { return stick_; }

private:
    bool active_ = false;
    Vec2 origin_, knob_, stick_;
};

}  // namespace bl
