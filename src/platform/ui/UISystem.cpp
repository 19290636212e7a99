#include "platform/ui/UISystem.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Pressable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"

namespace bl {

namespace {

bool isTarget(const GameObject* o) {
    for (auto& c : o->components()) {
        if (!c->enabled()) continue;
        if (dynamic_cast<const Button*>(c.get())) return true;
        if (auto* img = dynamic_cast<const Image*>(c.get()))
            if (img->raycastTarget) return true;
    }
    return false;
}

// Pre-order walk of the active objects under a canvas; the last hit wins (drawn last, on top).
void walk(const GameObject* o, float w, float h, float x, float y, const GameObject*& top) {
    if (!o->activeInHierarchy()) return;
    if (isTarget(o)) {
        Rect r;
        if (UIRect::ScreenRectOf(o, w, h, r) && r.Contains(x, y)) top = o;
    }
    for (auto& ch : o->children()) walk(ch.get(), w, h, x, y, top);
}

}  // namespace

Button* UISystem::HitTest(Engine& engine, float x, float y) {
    bool covered = false;
    return HitTest(engine, x, y, covered);
}

Button* UISystem::HitTest(Engine& engine, float x, float y, bool& covered) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : engine.FindObjectsOfType<Canvas>())
        if (!c->gameObject()->parent() || !UIRect::CanvasOf(c->gameObject()->parent())) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    const float w = engine.input().screenWidth, h = engine.input().screenHeight;
    const GameObject* top = nullptr;
    for (Canvas* c : canvases) {
        const GameObject* hit = nullptr;
        walk(c->gameObject(), w, h, x, y, hit);
        if (hit) top = hit;
    }
    covered = top != nullptr;
    // The button the top-most target belongs to, up to its canvas.
    for (const GameObject* o = top; o; o = o->parent()) {
        if (auto* b = o->GetComponent<Button>())
            if (b->enabled()) return b;
        if (o->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

bool UISystem::PressAt(Engine& engine, float x, float y) {  // a whole tap at one point
    Button* b = HitTest(engine, x, y);
    return b && b->Press();
}

bool UISystem::PressByName(Engine& engine, const std::string& objectName) { return ::bl::PressByName(engine, objectName); }

void UISystem::PreFrame(Engine& engine, float) {
    // A tap presses a button when the finger lifts over the button it went down on, as touch
    // screens do; the press belongs to the user interface from the moment it went down.
    Input& in = engine.input();
    if (in.pointerDown) {
        if (Button* h = held_.get()) h->setHeld(false);
        held_ = nullptr;
        bool covered = false;
        Button* b = HitTest(engine, in.pointerX, in.pointerY, covered);
        // A press on a button, or one a panel swallows, belongs to the interface: an open panel
        // keeps the finger from steering underneath it.
        pressOnUI_ = covered;
        if (b) {
            held_ = b;
            b->setHeld(b->interactable);
        }
    }
    if (!in.pointerHeld) {
        Button* h = held_.get();
        if (h && in.pointerUp) {
            h->setHeld(false);
            if (HitTest(engine, in.pointerX, in.pointerY) == h) h->Press();
        } else if (h) {
            h->setHeld(false);
        }
        held_ = nullptr;
        pressOnUI_ = false;
    }
}

}  // namespace bl
