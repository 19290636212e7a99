#pragma once
// The root of a screen-space user interface. Layout inside it is in canvas units: the canvas is
// scaled so that its reference resolution fits the screen, matching the width (0), the height
// (1) or a blend between them in log space (matchWidthOrHeight). Canvases with a higher
// sortingOrder draw (and take presses) on top.
#include "platform/Component.h"
#include "platform/ui/Rect.h"

namespace bl {

class Canvas : public Component {
public:
    float referenceWidth = 1080;
    float referenceHeight = 1920;
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Screen pixels per canvas unit.
    float scaleFactor(float screenWidth, float screenHeight) const;
    // The canvas's own rectangle in canvas units (origin 0, 0).
    Rect canvasRect(float screenWidth, float screenHeight) const;

    void OnEnable() override;

    BL_COMPONENT(Canvas)
};

}  // namespace bl
