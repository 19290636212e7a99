#include "render/shell/StartKey.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"

namespace bl {

bool TapStartControl(Engine& e, float w, float h) {
    GameObject* o = e.Find("StartGameButton");
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    if (!b || !b->isActiveAndEnabled() || !b->interactable) return false;
    Rect r;
    if (!UIRect::ScreenRectOf(o, w, h, r)) return false;
    // A tap lands wherever the finger is: the key counts when a tap at one of these points
    // (a grid over the control, inside the screen) would reach the control.
    constexpr int kGrid = 7;
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            const float x = r.x + r.width * (static_cast<float>(i) + 0.5f) / kGrid;
            const float y = r.y + r.height * (static_cast<float>(j) + 0.5f) / kGrid;
            if (x < 0 || y < 0 || x > w || y > h) continue;
            if (UISystem::HitTest(e, x, y) == b) return b->Press();
        }
    return false;
}

}  // namespace bl
