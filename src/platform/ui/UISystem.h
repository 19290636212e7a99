#pragma once
// Presses user-interface buttons by hit test. In the PreFrame phase (before the frame hooks and
// before the joystick): when the primary pointer goes down it finds the top-most press target
// under the pointer and holds that button; when the pointer lifts over the same button, the
// button is pressed (a finger that slides off cancels the press). Hit testing: canvases with a higher sortingOrder are on top (equal ones:
// the later-created on top), and within a canvas later objects in hierarchy order (pre-order,
// children after their parent) are on top. Press targets are active enabled Buttons and active
// enabled Images with raycastTarget. If the top-most target is a button or lies inside one
// (its icon, its label's image), that button is pressed; an image that belongs to no button
// (a panel) swallows the press. A press that started on a button or on such a panel belongs to
// the user interface until the pointer is released: the joystick ignores it.
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Services.h"

namespace bl {

class Button;
class Engine;

class UISystem : public EngineSystem {
public:
    void PreFrame(Engine& engine, float dt) override;
    int order() const override { return -50; }

    // The button a press at this screen point would reach (nullptr: none, or covered by a panel).
    static Button* HitTest(Engine& engine, float x, float y);
    // The same; `covered` tells whether any press target (a button or a panel) lies under the point.
    static Button* HitTest(Engine& engine, float x, float y, bool& covered);
    // Presses whatever a tap at this point would press; false when no button took it.
    static bool PressAt(Engine& engine, float x, float y);
    // Presses the first active button on the active object of that name; false when there is
    // none or it is not interactable.
    static bool PressByName(Engine& engine, const std::string& objectName);

    // True from a pointer-down that landed on a button or a panel until the pointer is released.
    bool pressOnUI() const { return pressOnUI_; }

private:
    bool pressOnUI_ = false;
    Ref<Button> held_;
};

}  // namespace bl
