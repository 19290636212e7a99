#pragma once
// The way to the car wash, drawn by the window: while the wanted level is above 0 in a running
// level, a pointer leads to the nearest wash: a "WASH" badge over the wash when it is in view,
// at the edge of the play area toward it (with a trail of dots pointing the way) when it is not,
// always below the HUD's rows at the top.
// It is not drawn while the bus is in the wash. When the wash clears the police a short "POLICE
// LOST" message shows in the middle of the play area. The game's own message object over the
// wash stays as the game shows it.
#include "platform/Math.h"
#include "platform/ui/Rect.h"

namespace bl {

class Engine;
class Font;
class UiRenderer;

class WashGuide {
public:
    static constexpr float kMessageTime = 1.8f;  // seconds "POLICE LOST" shows
    // The band of the play area (shares of its height from the bottom) the badge keeps to: above
    // the bottom's controls, below the HUD's rows at the top.
    static constexpr float kBandLow = 0.1f, kBandHigh = 0.72f;

    // After an engine frame: whether the pointer is called for (wanted above 0 while the level
    // runs), and whether the police were just lost.
    void update(float dt, bool wanted, bool policeLost);
    // Draws into the play area `play` (window pixels) of a window of width x height pixels, the
    // interface's area being set to it.
    void draw(UiRenderer& ui, Engine& engine, Font& bold, int width, int height, const Rect& play);

    // What the last draw showed: the pointer and its badge (play-area pixels), the message.
    bool pointerShown() const { return shown_; }
    const Rect& badge() const { return badge_; }
    bool pointerAtEdge() const { return atEdge_; }
    bool messageShown() const { return message_ > 0; }

private:
    bool wanted_ = false;
    float message_ = 0;  // seconds left of the message
    float time_ = 0;
    bool shown_ = false, atEdge_ = false;
    Rect badge_;
};

}  // namespace bl
