/*
 * Decides which points of an image count as drawn under its fill settings. A screen pixel is first
 * tested against the object's laid-out rectangle, then turned into fractions from the bottom-left
 * corner and passed to the fill test. The name table converts fill methods to and from text.
 */
#include "platform/ui/Image.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/ui/UIRect.h"

namespace bl {

namespace {
// Indexed by the enum value, so the order must follow FillMethod.
const char* const kFillNames[] = {"none", "horizontal", "vertical", "radial360"};
}

const char* FillMethodName(FillMethod m) { return kFillNames[static_cast<int>(m)]; }

bool FillMethodFromName(const std::string& s, FillMethod& out) {
    for (int i = 0; i < 4; ++i)
        if (s == kFillNames[i]) {
            out = static_cast<FillMethod>(i);
            return true;
        }
    return false;
}

bool Image::FillCovers(FillMethod method, int origin, bool clockwise, float amount, float u, float v) {
    if (method == FillMethod::None) return true;
    if (!(amount > 0)) return false;  // also NaN
    if (amount >= 1) return true;
    switch (method) {
        case FillMethod::Horizontal: return (origin == 1 ? 1 - u : u) <= amount;
        case FillMethod::Vertical: return (origin == 1 ? 1 - v : v) <= amount;
        case FillMethod::Radial360: {
            double dx = u - 0.5, dy = v - 0.5;
            // The exact centre has no angle, so it counts as covered for any positive amount.
            if (dx == 0 && dy == 0) return true;
            // Start direction: bottom, right, top, left.
            static const double sx[4] = {0, 1, 0, -1}, sy[4] = {-1, 0, 1, 0};
            // Wraps any origin into 0 to 3, negatives included: -1 becomes 3 and 5 becomes 1.
            int o = ((origin % 4) + 4) % 4;
            // The cross and dot products give the counter-clockwise angle from the start
            // direction. From the bottom, the middle of the left edge gives -pi/2, which becomes
            // 3pi/2; clockwise that is a quarter turn, covered from an amount of 0.25.
            double ccw = std::atan2(sx[o] * dy - sy[o] * dx, sx[o] * dx + sy[o] * dy);  // (-pi, pi]
            if (ccw < 0) ccw += 2 * kPi;
            // Zero stays zero, otherwise the starting direction itself would count as a full
            // clockwise turn.
            double swept = clockwise ? (ccw == 0 ? 0 : 2 * kPi - ccw) : ccw;
            return swept / (2 * kPi) <= amount;
        }
        case FillMethod::None: break;
    }
    return true;
}

bool Image::FillCovers(float u, float v) const { return FillCovers(fillMethod, fillOrigin, fillClockwise, fillAmount, u, v); }

bool Image::CoversScreenPoint(float x, float y) const {
    Rect r;
    if (!UIRect::ScreenRectOf(gameObject(), engine().input().screenWidth, engine().input().screenHeight, r)) return false;
    // Contains includes the edges, so an empty rectangle can still hold a point; the size tests
    // prevent a division by zero.
    if (!r.Contains(x, y) || r.width <= 0 || r.height <= 0) return false;
    return FillCovers((x - r.x) / r.width, (y - r.y) / r.height);
}

void Image::Describe(TypeBuilder<Image>& t) {
    t.field("color", &Image::color)
        .field("sprite", &Image::sprite)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillAmount", &Image::fillAmount)
        .field("fillClockwise", &Image::fillClockwise)
        .field("raycastTarget", &Image::raycastTarget);
}

BL_REGISTER(Image)

}  // namespace bl
