#pragma once
// What the window layer draws over the game on its own: the floating joystick where the finger
// went down, the settings control (a gear in the top-right corner opening a small panel with
// sound, music, haptics and colour-blind shape switches, and a "Save replay" row in a window that
// records), the pause control under the gear (a phone has no Escape key) and the paused overlay.
// Sizes are in points (the layout's short side / 360), so the overlay is the same share of the
// screen at every window size and pixel density.
#include <memory>

#include "platform/ui/Rect.h"

namespace bl {

class Font;
class Joystick;
class Settings;
class Sprite;
class UiRenderer;

class WindowOverlay {
public:
    WindowOverlay();
    ~WindowOverlay();

    // Places the controls for a screen (the play area) of that many pixels, `point` pixels to a
    // point; the gear, the pause control and the rows are never smaller than `minTouch` pixels.
    void layout(int width, int height, float point, float minTouch = 0);
    // A pointer press at (x, y) (pixels, origin bottom-left): true when the settings control took
    // it (the game must not see that press). `changed` tells whether a setting was switched.
    bool press(float x, float y, Settings& settings, bool& changed);

    void drawJoystick(UiRenderer& ui, const Joystick& stick) const;
    // The gear, the pause control and, when open, the settings panel.
    void drawSettings(UiRenderer& ui, Font& font, Font& bold, const Settings& settings) const;
    void drawPaused(UiRenderer& ui, Font& font, Font& bold) const;
    // A one-line hint of the window's own, on a dark plate under the counters.
    void drawHint(UiRenderer& ui, Font& bold, const char* text) const;

    // The line under "Paused": a touch screen (a phone, where there is no Esc key) is told to tap.
    const char* resumeHint() const { return touchScreen ? "Tap to resume" : "Tap or press Esc to resume"; }

    bool panelOpen = false;
    bool touchScreen = false;    // set by the platform layer when the screen is the main pointer
    bool replayOffered = false;  // the panel has a "Save replay" row (a window that records)
    bool replayAsked = false;    // that row was pressed; the window clears it
    Rect gear, pause, panel, soundRow, hapticsRow, musicRow, shapesRow, replayRow;

private:
    float unit_ = 1;  // pixels per point
    int width_ = 0, height_ = 0;
    std::unique_ptr<Sprite> circle_, ring_;
};

}  // namespace bl
