/*
 * Computes where an object lands on screen. ScreenRectOf climbs to the nearest canvas, then walks
 * back down, laying each rectangle out in its parent's while accumulating scale and offset. Layout
 * stays in unscaled canvas units throughout, and the accumulated frame converts only the final
 * rectangle to pixels.
 */
#include "platform/ui/UIRect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Engine.h"
#include "platform/ui/Canvas.h"

namespace bl {

Rect UIRect::LayoutIn(const Rect& p) const {
    float x0 = p.x + anchorMin.x * p.width, x1 = p.x + anchorMax.x * p.width;
    float y0 = p.y + anchorMin.y * p.height, y1 = p.y + anchorMax.y * p.height;
    // The size is the anchor span plus sizeDelta. In a parent 100 wide, anchors 0 and 1 with
    // sizeDelta -20 give 80; with a centred pivot x is 50 - 40 = 10.
    float w = (x1 - x0) + sizeDelta.x, h = (y1 - y0) + sizeDelta.y;
    float px = x0 + (x1 - x0) * pivot.x + anchoredPosition.x;
    float py = y0 + (y1 - y0) * pivot.y + anchoredPosition.y;
    return {px - pivot.x * w, py - pivot.y * h, w, h};
}

const Canvas* UIRect::CanvasOf(const GameObject* o) {
    for (; o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

bool UIRect::ScreenRectOf(const GameObject* o, float w, float h, Rect& out, const Canvas** canvasOut) {
    std::vector<const GameObject*> chain;
    const Canvas* canvas = nullptr;
    for (const GameObject* n = o; n; n = n->parent()) {
        chain.push_back(n);
        if ((canvas = n->GetComponent<Canvas>())) break;
    }
    // Without a canvas above it the object has no screen rectangle, and out is left untouched.
    if (!canvas) return false;
    if (canvasOut) *canvasOut = canvas;
    // A frame maps layout units to screen pixels: p -> s * p + t on each axis.
    float sf = canvas->scaleFactor(w, h);
    float sx = sf, sy = sf, tx = 0, ty = 0;
    Rect r = canvas->canvasRect(w, h);
    // Starts just below the canvas, the last entry, and ends at o. The canvas's own localScale is
    // therefore not applied, and asking for the canvas itself skips the loop.
    for (size_t i = chain.size() - 1; i-- > 0;) {
        const GameObject* n = chain[i];
        const UIRect* ur = n->GetComponent<UIRect>();
        // An object without a UIRect passes its parent's rectangle on and scales about the middle.
        Rect nr = ur ? ur->LayoutIn(r) : r;
        Vec2 pv = ur ? ur->pivot : Vec2{0.5f, 0.5f};
        float ppx = nr.x + pv.x * nr.width, ppy = nr.y + pv.y * nr.height;
        float kx = n->localScale.x, ky = n->localScale.y;
        // Keeps the pivot fixed on screen while scaling, and must use sx before it is multiplied.
        // With sx 2, pivot 50 and scale 0.5, tx gains 50 and sx becomes 1, so the pivot stays at
        // pixel 100.
        tx += sx * ppx * (1 - kx);
        ty += sy * ppy * (1 - ky);
        sx *= kx;
        sy *= ky;
        r = nr;
    }
    float ax = sx * r.x + tx, bx = sx * (r.x + r.width) + tx;
    float ay = sy * r.y + ty, by = sy * (r.y + r.height) + ty;
    // A negative scale swaps the corners; taking the minimum and absolute size restores a proper
    // bottom-left rectangle.
    out = {std::min(ax, bx), std::min(ay, by), std::fabs(bx - ax), std::fabs(by - ay)};
    return true;
}

bool UIRect::screenRect(Rect& out) const {
    const Input& in = engine().input();
    return ScreenRectOf(gameObject(), in.screenWidth, in.screenHeight, out);
}

void UIRect::Describe(TypeBuilder<UIRect>& t) {
    t.field("anchorMin", &UIRect::anchorMin)
        .field("anchorMax", &UIRect::anchorMax)
        .field("pivot", &UIRect::pivot)
        .field("anchoredPosition", &UIRect::anchoredPosition)
        .field("sizeDelta", &UIRect::sizeDelta);
}

BL_REGISTER(UIRect)

}  // namespace bl
