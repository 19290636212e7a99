#pragma once
// An engine with an off-screen game window for the window tests, plus pixel helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/ui/Rect.h"
#include "render/shell/GameWindow.h"

namespace bl::test {

// Off-screen video and silent audio, whatever the machine has (BUSLOAD_TEST_VIDEODRIVER names
// another video driver; BUSLOAD_TEST_UNDER_X=1 keeps the X server's).
void UseOffscreenDrivers();

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens the window (540 x 960 unless set before).
    void open(int width = 540, int height = 960);
    // Sets the saved progress to a world's stage and loads that world's town.
    void loadLevel(int world, int stage);
    // Plays n frames of 1/60 s in the window.
    void steps(int n);
    // Runs scenario steps (the runner's JSON form) in the window, as a script given to the game
    // executable does: each engine frame between the window's own before and after.
    void script(const std::string& stepsJson);
    // Draws the current state and reads it back (rows from the top).
    void capture();
    // The pixel at (x, y) with the origin at the bottom-left, as the interface's layout has it.
    Color pixel(int x, int y) const;
    static float diff(Color a, Color b);  // largest channel difference
    // A rectangle in units of AddCanvas's canvas, in window pixels (origin bottom-left) as the
    // window lays the interface out in its play area.
    Rect onScreen(const Rect& canvasUnits) const;
    // A point of the game's screen (the play area) in window pixels.
    Vec2 fromPlayArea(float x, float y) const;

    int samples = -1;  // the anti-aliasing open() asks for (the window's default: -1)
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GameWindow> window;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

// A camera at `pos` looking along +Z, tagged as the main camera.
GameObject* AddCamera(Engine& e, Vec3 pos, Color sky, Quat rotation = {});
// A canvas of reference 540 x 960 (so one canvas unit is one pixel at the default size).
GameObject* AddCanvas(Engine& e);
// A child rectangle anchored and pivoted at the canvas's bottom-left corner.
GameObject* AddRect(Engine& e, GameObject* parent, const std::string& name, float x, float y, float w, float h);

}  // namespace bl::test
