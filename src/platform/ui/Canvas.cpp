/*
 * Converts a screen size into a canvas scale and the canvas size in its own units.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/ui/UISystem.h"

namespace bl {

float Canvas::scaleFactor(float w, float h) const {
    // Sizes of zero or less have no usable ratio or logarithm, so the scale falls back to 1.
    if (referenceWidth <= 0 || referenceHeight <= 0 || w <= 0 || h <= 0) return 1.0f;
    double lw = std::log2(w / referenceWidth), lh = std::log2(h / referenceHeight);
    double m = Clamp01(matchWidthOrHeight);
    // A 1080 by 1920 reference on a 2160 by 1920 screen gives lw 1 and lh 0; matching at 0.5
    // yields 2 to the power 0.5, about 1.41.
    return static_cast<float>(std::exp2(lw + (lh - lw) * m));
}

Rect Canvas::canvasRect(float w, float h) const {
    float s = scaleFactor(w, h);
    return {0, 0, w / s, h / s};
}

void Canvas::OnEnable() { engine().systemOrCreate<UISystem>(); }

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.field("referenceWidth", &Canvas::referenceWidth)
        .field("referenceHeight", &Canvas::referenceHeight)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortingOrder", &Canvas::sortingOrder);
}

BL_REGISTER(Canvas)

}  // namespace bl
