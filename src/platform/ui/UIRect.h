#pragma once
// The rectangle of a user-interface object inside its parent's rectangle (the canvas at the
// top): anchors (fractions of the parent's rectangle), the pivot (a fraction of its own), the
// pivot's offset from the anchor reference point, and the size beyond the anchor span.
//
//   anchor span  = parent.x + anchorMin.x * parent.width ... parent.x + anchorMax.x * parent.width
//   width        = span width + sizeDelta.x
//   pivot point  = lerp(span, pivot.x) + anchoredPosition.x      (the same on y)
//   rect.x       = pivot point - pivot.x * width
//
// The object's localScale (x, y) scales it and its children about its pivot point, so a pulsing
// button grows in place. A plain object without a UIRect between a canvas and its children
// stretches over its parent's rectangle. Rotation is not applied to layout.
#include "platform/Component.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Vec2.h"

namespace bl {

class Canvas;
class GameObject;

class UIRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    // This rectangle laid out in a parent rectangle (same units as the parent).
    Rect LayoutIn(const Rect& parent) const;
    // The object's rectangle in screen pixels for the engine's current screen size; false when
    // the object is not under a canvas.
    bool screenRect(Rect& out) const;
    // The same for any object under a canvas (with or without a UIRect), for a given screen size.
    static bool ScreenRectOf(const GameObject* o, float screenWidth, float screenHeight, Rect& out,
                             const Canvas** canvas = nullptr);
    // The nearest canvas on the object or its ancestors.
    static const Canvas* CanvasOf(const GameObject* o);

    BL_COMPONENT(UIRect)
};

}  // namespace bl
