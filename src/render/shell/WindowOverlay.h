#pragma once
// What the window layer draws over the game on its own: the floating joystick where the finger
// went down, the settings control (a gear in the top-right corner opening a small panel with
// sound, music, haptics and colour-shape switches and a "Save replay" row) and the paused overlay. Sizes follow the screen's height, so the
// overlay looks the same at every window size and pixel density.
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

    // Places the control for a screen (the play area) of that many pixels; the gear is never
    // smaller than `minTouch` pixels.
    void layout(int width, int height, float minTouch = 0);
    // A pointer press at (x, y) (pixels, origin bottom-left): true when the settings control took
    // it (the game must not see that press). `changed` tells whether a setting was switched.
    bool press(float x, float y, Settings& settings, bool& changed);

    void drawJoystick(UiRenderer& ui, const Joystick& stick) const;
    void drawSettings(UiRenderer& ui, Font& font, Font& bold, const Settings& settings) const;
    void drawPaused(UiRenderer& ui, Font& font, Font& bold) const;

    bool panelOpen = false;
    bool replayOffered = false;  // the panel has a "Save replay" row (a window that records)
    bool replayAsked = false;    // that row was pressed; the window clears it
    Rect gear, panel, soundRow, hapticsRow, musicRow, shapesRow, replayRow;

private:
    float unit_ = 1;
    int width_ = 0, height_ = 0;
    std::unique_ptr<Sprite> circle_, ring_;
};

}  // namespace bl
