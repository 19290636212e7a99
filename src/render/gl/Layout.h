#pragma once
// Where things go on a screen of any shape. The world fills the whole window; the interface (the
// game's canvases, the settings gear, the pause control, the joystick) keeps to the play area
// inside a safe margin of 4 % of the screen's short side on every edge:
//  - upright screens up to 9:16: the largest centred 9:16 rectangle, as the canvases were designed;
//  - taller phones: that 9:16 rectangle at the top of the safe area, so the counters sit under the
//    top edge (a canvas narrower than 9:16 would crowd its top row: the cash box runs into the
//    level label);
//  - landscape: the whole safe area during play, so the counters anchor to the window's corners,
//    at the size an upright screen of the same short side gives them; while a screen-filling part
//    shows (a modal panel, the tap to start with its hints), the centred square those screens fit
//    in (the upgrade panel's window is taller than a landscape canvas, the start screen's hints
//    would run into the counters).
//
// Sizes are in points: a point is the short side / 360 pixels (1.5 px at 540 x 960, 3 px at
// 1080 x 2340), so a control is the same share of a phone's width whatever its pixel density.
// Also: the smallest size a control may be pressed at (44 points, so a fingertip covers it), the
// smallest label, the window size that fits a screen's usable area, and the vertical field of
// view that keeps the horizontal one of a 9:16 screen on taller ones (so the sidewalks stay in
// view).
#include "platform/ui/Rect.h"

namespace bl {

struct ScreenLayout {
    Rect screen;           // the whole drawable, pixels
    Rect safe;             // the screen less the safe margin
    Rect play;             // where the interface goes
    float margin = 0;      // the safe margin, pixels
    float point = 1;       // pixels per point
    float minTouch = 44;   // the smallest control, pixels
    float minText = 11;    // the smallest label, pixels
};

inline constexpr float kSafeMargin = 0.04f;       // of the short side
inline constexpr float kMinTouchPoints = 44.0f;   // points
inline constexpr float kMinTextPoints = 11.0f;    // points
inline constexpr float kPointsOnShortSide = 360.0f;
inline constexpr float kPlayAspect = 9.0f / 16.0f;  // width over height of the widest play area

// The layout of a drawable of width x height pixels; `modal` tells whether the game shows a
// screen-filling part (only landscape screens lay those out apart).
ScreenLayout LayoutScreen(int width, int height, bool modal = false);

// A window of width x height points shrunk, keeping its shape, to fit inside usableWidth x
// usableHeight points less the window frame (frameWidth, frameHeight: borders and title bar).
// Sizes that fit stay as they are; an unknown usable area (0 or less) changes nothing.
void FitWindow(int& width, int& height, int usableWidth, int usableHeight, int frameWidth = 0, int frameHeight = 0);

// The vertical field of view (degrees) to draw a camera of `fieldOfView` with at this aspect
// (width over height): as given for 9:16 and wider, widened on taller screens so the horizontal
// view stays that of 9:16.
float VerticalFieldOfView(float fieldOfView, float aspect);

}  // namespace bl
