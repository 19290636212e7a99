#pragma once
// Where things go on a screen of any shape. The world fills the whole window; the interface (the
// game's canvases, the settings gear, the joystick) keeps to the play area: the largest 9:16
// portrait rectangle inside the screen less a safe margin of 4 % of its short side on every edge,
// centred. So a landscape or fullscreen desktop window shows the interface in a portrait strip in
// the middle, and a tall phone has it in the middle band, laid out as the canvases were designed
// (a canvas narrower than 9:16 would crowd its top row: the cash box runs into the level label).
//
// Also: the smallest size a control may be pressed at (about 44 points, so a fingertip covers
// it), the window size that fits a screen's usable area, and the vertical field of view that
// keeps the horizontal one of a 9:16 screen on taller ones (so the sidewalks stay in view).
#include "platform/ui/Rect.h"

namespace bl {

struct ScreenLayout {
    Rect screen;           // the whole drawable, pixels
    Rect safe;             // the screen less the safe margin
    Rect play;             // where the interface goes
    float margin = 0;      // the safe margin, pixels
    float minTouch = 44;   // the smallest control, pixels
};

inline constexpr float kSafeMargin = 0.04f;       // of the short side
inline constexpr float kMinTouchPoints = 44.0f;   // points
inline constexpr float kPlayAspect = 9.0f / 16.0f;  // width over height of the widest play area

// The layout of a drawable of width x height pixels with `pixelsPerPoint` pixels per screen point
// (1 on ordinary displays, 2 on high-density ones).
ScreenLayout LayoutScreen(int width, int height, float pixelsPerPoint = 1);

// A window of width x height points shrunk, keeping its shape, to fit inside usableWidth x
// usableHeight points less the window frame (frameWidth, frameHeight: borders and title bar).
// Sizes that fit stay as they are; an unknown usable area (0 or less) changes nothing.
void FitWindow(int& width, int& height, int usableWidth, int usableHeight, int frameWidth = 0, int frameHeight = 0);

// The vertical field of view (degrees) to draw a camera of `fieldOfView` with at this aspect
// (width over height): as given for 9:16 and wider, widened on taller screens so the horizontal
// view stays that of 9:16.
float VerticalFieldOfView(float fieldOfView, float aspect);

}  // namespace bl
