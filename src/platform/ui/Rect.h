#pragma once
// An axis-aligned rectangle: x, y its bottom-left corner (screen pixels have their origin at the
// bottom-left of the screen, as the pointer does).
#include "platform/ui/Vec2.h"

namespace bl {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool Contains(float px, float py) const {
        return px >= x && px <= x + width && py >= y && py <= y + height;
    }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
};

}  // namespace bl
