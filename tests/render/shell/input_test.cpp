// Real input: SDL mouse, finger and key events pushed into the window's queue reach the game as
// the primary pointer, the joystick's axes and button presses; the window's own controls keep
// their presses; Escape pauses so that no frame runs.
#include <SDL.h>

#include <filesystem>

#include "level/GameManager.h"
#include "platform/input/Joystick.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "render/render_fixture.h"

namespace bl::test {
namespace {

// The helpers below only queue SDL events; nothing reaches the game until step() lets the window
// take them in. Tests therefore choose which events share a frame by where they call step().
class InputTest : public WindowTest {
protected:
    // Builds the scene before opening the window. The button covers x 20 to 220 and y 20 to 120
    // from the bottom-left, so (100, 60) lies on it while (300, 60) and (300, 500) do not.
    void SetUp() override {
        WindowTest::SetUp();
        AddCamera(*engine, {0, 0, -5}, {0.3f, 0.5f, 0.8f, 1});
        GameObject* canvas = AddCanvas(*engine);
        GameObject* b = AddRect(*engine, canvas, "StartButton", 20, 20, 200, 100);
        engine->AddComponent(b, Image::StaticType());
        button = static_cast<Button*>(engine->AddComponent(b, Button::StaticType()));
        button->onPress = [this] { ++presses; };
        open();
        // Read after open(), because the SDL window has to exist before it has an id for the
        // events to carry.
        id = SDL_GetWindowID(window->window().sdl());
    }

    // Window points from the top-left, as SDL reports them (the test window has no pixel scaling).
    void mouse(Uint32 type, int x, int yFromBottom) {
        // Zeroing the event leaves its mouse id at 0, which sets it apart from the presses SDL
        // derives from a touch.
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = id;
            e.motion.x = x;
            // SDL counts y downwards, so 60 from the bottom becomes 900.
            e.motion.y = 960 - yFromBottom;
            // Motion is reported with the left button held, so every move sent here is a drag.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = id;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = 960 - yFromBottom;
        }
        SDL_PushEvent(&e);
    }
    void finger(Uint32 type, SDL_FingerID f, float x, float yFromBottom) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = f;
        // SDL gives finger positions as fractions of the window, with y from the top: (300, 500)
        // from the bottom-left becomes about (0.556, 0.479).
        e.tfinger.x = x / 540.0f;
        e.tfinger.y = 1.0f - yFromBottom / 960.0f;
        e.tfinger.pressure = 1;
        SDL_PushEvent(&e);
    }
    void key(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
        SDL_PushEvent(&e);
    }
    // A failed assertion returns from this helper only: the test is marked as failed, but its body
    // runs on.
    void step() { ASSERT_TRUE(window->step(1.0f / 60)); }
    float h() const { return engine->input().GetAxis("Horizontal"); }
    float v() const { return engine->input().GetAxis("Vertical"); }

    Button* button = nullptr;
    int presses = 0;
    Uint32 id = 0;
};

TEST_F(InputTest, AMouseClickOnAButtonPressesItAndLeavesTheJoystickAlone) {
    mouse(SDL_MOUSEBUTTONDOWN, 100, 60);
    step();
    EXPECT_EQ(presses, 0);  // buttons press when the finger lifts over them
    mouse(SDL_MOUSEBUTTONUP, 100, 60);
    step();
    EXPECT_EQ(presses, 1);
    mouse(SDL_MOUSEBUTTONDOWN, 100, 60);
    step();
    EXPECT_TRUE(engine->input().pointerHeld);
    // Dragging the press that began on the button never steers, and sliding off cancels it.
    mouse(SDL_MOUSEMOTION, 300, 60);
    step();
    // The pointer is now 80 pixels beyond the button's right edge, on empty screen where a fresh
    // press could steer; a press belongs to what it began on.
    EXPECT_FALSE(engine->system<Joystick>()->active());
    EXPECT_EQ(h(), 0.0f);
    mouse(SDL_MOUSEBUTTONUP, 300, 60);
    step();
    EXPECT_FALSE(engine->input().pointerHeld);
    // Still the one press from the first click, since the second was let go outside the button.
    EXPECT_EQ(presses, 1);
}

TEST_F(InputTest, AFingerDragSteersTheFloatingJoystickFromWhereItWentDown) {
    // Drags are measured in the stick's own radius, so the expected axis values hold whatever that
    // radius is.
    const float r = engine->system<Joystick>()->radius;
    finger(SDL_FINGERDOWN, 7, 300, 500);
    step();
    EXPECT_EQ(presses, 0);
    ASSERT_TRUE(engine->system<Joystick>()->active());
    // Where the finger went down, in the game's screen (the play area).
    const Vec2 at = fromPlayArea(engine->system<Joystick>()->origin().x, engine->system<Joystick>()->origin().y);
    EXPECT_NEAR(at.x, 300, 0.01f);
    EXPECT_NEAR(at.y, 500, 0.01f);
    // Half a radius to the right gives 0.5 across and 0 up. The tolerance covers the trip through
    // window fractions and back.
    finger(SDL_FINGERMOTION, 7, 300 + r * 0.5f, 500);
    step();
    EXPECT_NEAR(h(), 0.5f, 0.01f);
    EXPECT_NEAR(v(), 0.0f, 0.01f);
    finger(SDL_FINGERMOTION, 7, 300, 500 + r * 2);  // beyond the radius: full deflection
    step();
    EXPECT_NEAR(v(), 1.0f, 0.01f);
    // A second finger does not take over the stick.
    finger(SDL_FINGERDOWN, 8, 50, 50);
    // Finger 8 comes down on the button while finger 7 still holds the stick at full deflection.
    step();
    EXPECT_NEAR(v(), 1.0f, 0.01f);
    EXPECT_EQ(presses, 0);
    finger(SDL_FINGERUP, 7, 300, 500 + r * 2);
    step();
    EXPECT_EQ(h(), 0.0f);
    EXPECT_EQ(v(), 0.0f);
    // Finger 8 was never lifted, so this also shows that it did not become the pointer when finger
    // 7 let go.
    EXPECT_FALSE(engine->input().pointerHeld);
}

TEST_F(InputTest, ATapOnAButtonIsOnePressEvenWithTheMouseSdlMakesUpFromIt) {
    // Touch, emulated press and lift are all queued before a single step, so a whole tap within
    // one frame must still count, and count once.
    finger(SDL_FINGERDOWN, 3, 100, 60);
    SDL_Event e{};  // the emulated mouse press that follows a touch
    e.type = SDL_MOUSEBUTTONDOWN;
    // This id is how SDL marks a mouse event made from a touch; position (100, 900) from the top
    // is the same point the finger touched.
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 900;
    SDL_PushEvent(&e);
    finger(SDL_FINGERUP, 3, 100, 60);
    step();
    EXPECT_EQ(presses, 1);
}

TEST_F(InputTest, ArrowKeysAndWasdFeedTheSameAxesAndSpaceGoesDownOnce) {
    key(SDL_KEYDOWN, SDLK_LEFT);
    key(SDL_KEYDOWN, SDLK_w);
    step();
    EXPECT_EQ(h(), -1.0f);
    EXPECT_EQ(v(), 1.0f);
    key(SDL_KEYUP, SDLK_LEFT);
    key(SDL_KEYUP, SDLK_w);
    key(SDL_KEYDOWN, SDLK_SPACE);
    // Taking in the events and running the frame are called separately here, because the key-down
    // state lasts for one frame only and has to be read between the two.
    window->pumpEvents();
    EXPECT_TRUE(engine->input().GetKeyDown("space"));
    window->frame(1.0f / 60);
    EXPECT_EQ(h(), 0.0f);
    EXPECT_FALSE(engine->input().GetKeyDown("space"));
    EXPECT_TRUE(engine->input().GetKey("space"));
}

TEST_F(InputTest, TheSettingsControlKeepsItsPressesAndSwitchesEverySetting) {
    WindowOverlay& ov = window->overlay();
    // The overlay's controls are in the play area's pixels.
    auto shift = [&](Rect r) {
        // Only the corner needs converting; width and height are already in pixels.
        const Vec2 o = fromPlayArea(r.x, r.y);
        return Rect{o.x, o.y, r.width, r.height};
    };
    Rect g = shift(ov.gear);
    mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(g.x + g.width / 2), static_cast<int>(g.y + g.height / 2));
    mouse(SDL_MOUSEBUTTONUP, static_cast<int>(g.x + g.width / 2), static_cast<int>(g.y + g.height / 2));
    step();
    EXPECT_TRUE(ov.panelOpen);
    EXPECT_FALSE(engine->system<Joystick>()->active());
    // These are read after the step that opened the panel, and all four rows are then clicked
    // before the next one, so a single step has to handle every click.
    Rect s = shift(ov.soundRow), hr = shift(ov.hapticsRow);
    mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(s.x + s.width / 2), static_cast<int>(s.y + s.height / 2));
    mouse(SDL_MOUSEBUTTONUP, static_cast<int>(s.x + s.width / 2), static_cast<int>(s.y + s.height / 2));
    mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(hr.x + hr.width / 2), static_cast<int>(hr.y + hr.height / 2));
    mouse(SDL_MOUSEBUTTONUP, static_cast<int>(hr.x + hr.width / 2), static_cast<int>(hr.y + hr.height / 2));
    for (Rect r : {shift(ov.musicRow), shift(ov.shapesRow)}) {
        mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
        mouse(SDL_MOUSEBUTTONUP, static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
    }
    step();
    // Sound, haptics and music go from on to off and shapes from off to on. Where a setting drives
    // something else, such as the mixer's mute, that is checked as well.
    EXPECT_FALSE(window->settings().sound);
    EXPECT_TRUE(window->mixer().muted());
    EXPECT_FALSE(window->settings().haptics);
    EXPECT_FALSE(engine->haptics().enabled);
    EXPECT_FALSE(window->settings().music);
    EXPECT_TRUE(window->settings().shapes);
    EXPECT_TRUE(window->feedback().showShapes);
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(engine->input().pointerHeld);
}

// A window that records offers "Save replay" as the panel's last row and F9: each saves once,
// switches no setting and never reaches the game. A window that does not record has no row.
TEST_F(InputTest, SaveReplayRowAndF9SaveAReplay) {
    WindowOverlay& ov = window->overlay();
    EXPECT_EQ(ov.replayRow.height, 0.0f) << "no row before replays are offered";
    int saves = 0;
    // The callback counts into a local, so the window must not call it after this test body ends.
    window->offerReplays([&] { ++saves; });
    step();  // laid out with the row
    // Converts the centre of the rectangle as it was last laid out, so a step must come between a
    // change of layout and a tap on it.
    auto tap = [&](Rect r) {
        const Vec2 o = fromPlayArea(r.x + r.width / 2, r.y + r.height / 2);
        mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(o.x), static_cast<int>(o.y));
        mouse(SDL_MOUSEBUTTONUP, static_cast<int>(o.x), static_cast<int>(o.y));
    };
    tap(ov.gear);
    step();
    ASSERT_TRUE(ov.panelOpen);
    ASSERT_GT(ov.replayRow.height, 0.0f);
    // With y growing upwards, lower on the screen means smaller: the replay row's top edge must be
    // under the shapes row's bottom edge.
    EXPECT_LT(ov.replayRow.yMax(), ov.shapesRow.y) << "the last row, below the switches";
    tap(ov.replayRow);
    step();
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(ov.panelOpen);
    // The panel has just closed, so the key works without it.
    key(SDL_KEYDOWN, SDLK_F9);
    step();
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(window->settings().sound);
    EXPECT_TRUE(window->settings().haptics);
    EXPECT_FALSE(window->settings().shapes);
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(engine->input().pointerHeld);
}

TEST_F(InputTest, EscapePausesSoNoFrameRunsAndATapResumesWithoutPressing) {
    step();
    const uint64_t before = engine->frameCount();
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    // step() still returns true while paused; only the engine's frame count shows that nothing
    // ran.
    step();
    step();
    EXPECT_TRUE(window->paused());
    EXPECT_EQ(engine->frameCount(), before);
    mouse(SDL_MOUSEBUTTONDOWN, 100, 60);  // on the button, but it only resumes
    mouse(SDL_MOUSEBUTTONUP, 100, 60);
    step();
    EXPECT_FALSE(window->paused());
    // The step that takes the resuming tap already runs a frame, hence exactly one more.
    EXPECT_EQ(engine->frameCount(), before + 1);
    EXPECT_EQ(presses, 0);
}

// Space and Enter tap the level's full-screen start control, through the guards of a tap.
TEST_F(InputTest, SpaceOrEnterTapsTheStartControlUnlessAModalPanelCoversIt) {
    GameObject* canvas = AddCanvas(*engine);
    GameObject* start = AddRect(*engine, canvas, "StartGameButton", 0, 0, 540, 960);
    static_cast<Image*>(engine->AddComponent(start, Image::StaticType()))->raycastTarget = true;
    auto* startButton = static_cast<Button*>(engine->AddComponent(start, Button::StaticType()));
    int starts = 0;
    startButton->onPress = [&] { ++starts; };
    // A control over the middle of the screen: the key still reaches the start control elsewhere.
    GameObject* hud = AddRect(*engine, canvas, "Upgrade", 170, 380, 200, 200);
    // It spans 170 to 370 by 380 to 580, so the window's centre at (270, 480) is covered and a tap
    // aimed there would miss the start control.
    engine->AddComponent(hud, Image::StaticType());
    engine->AddComponent(hud, Button::StaticType());
    // Added last and as large as the canvas, so when active it leaves no point of the start
    // control free.
    GameObject* panel = AddRect(*engine, canvas, "MissionPanel", 0, 0, 540, 960);
    static_cast<Image*>(engine->AddComponent(panel, Image::StaticType()))->raycastTarget = true;
    panel->SetActive(false);
    step();

    struct Case {
        SDL_Keycode key;
        bool panelOpen, startActive, interactable;
        int starts;
    };
    // Three keys that start the game, one that does not, then each guard failing alone: panel
    // open, control inactive, control not interactable.
    for (Case c : {Case{SDLK_SPACE, false, true, true, 1}, Case{SDLK_RETURN, false, true, true, 1},
                   Case{SDLK_KP_ENTER, false, true, true, 1}, Case{SDLK_a, false, true, true, 0},
                   Case{SDLK_SPACE, true, true, true, 0}, Case{SDLK_RETURN, false, false, true, 0},
                   Case{SDLK_SPACE, false, true, false, 0}}) {
        // Each row sets all three states and clears the count, so no case depends on the one
        // before.
        panel->SetActive(c.panelOpen);
        start->SetActive(c.startActive);
        startButton->interactable = c.interactable;
        starts = 0;
        key(SDL_KEYDOWN, c.key);
        key(SDL_KEYUP, c.key);
        step();
        EXPECT_EQ(starts, c.starts) << SDL_GetKeyName(c.key) << " panel " << c.panelOpen << " active "
                                    << c.startActive << " interactable " << c.interactable;
    }
    EXPECT_EQ(presses, 0) << "only the start control is tapped";
}

// In a level: space starts play once the target is known, and not while the target is 0.
TEST(StartKeyInALevel, SpaceStartsTheLevelThroughTheStartControlsOwnGuard) {
    if (!std::filesystem::exists(std::string(BUSLOAD_ASSETS_DIR) + "/scenes/World1.json"))
        GTEST_SKIP() << "no town scene generated yet";
    // GameStarted is static, so the run that expects false goes first, before the other run sets
    // it.
    for (bool emptyTarget : {true, false}) {
        // Repeated in each round because SDL_Quit at the end of the loop shuts SDL down.
        UseOffscreenDrivers();
        Engine e(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true});
        e.loadBuildList();
        e.LoadSceneNow("World1");
        {
            // The inner block destroys the window before SDL_Quit, and the engine it was built on
            // outlives it.
            GameWindow w(e);
            GameWindowOptions o;
            o.window.hidden = true;
            o.window.vsync = false;
            // A hidden window may have no focus, and a pause would stop the frames this test
            // relies on.
            o.pauseOnFocusLoss = false;
            std::string err;
            ASSERT_TRUE(w.open(o, &err)) << err;
            // Twenty frames are about 0.33 s, well past the count.
            for (int i = 0; i < 20; ++i) ASSERT_TRUE(w.step(1.0f / 60));  // the target is counted after 0.1 s
            auto* gm = e.FindObjectOfType<GameManager>();
            ASSERT_NE(gm, nullptr);
            ASSERT_GT(gm->StartingPassengers, 0);
            // Zeroed only once the real count has been seen above 0, so the refusal comes from the
            // empty target and not from a level that is still loading.
            if (emptyTarget) gm->StartingPassengers = 0;
            SDL_Event k{};
            k.type = SDL_KEYDOWN;
            k.key.windowID = SDL_GetWindowID(w.window().sdl());
            k.key.state = SDL_PRESSED;
            k.key.keysym.sym = SDLK_SPACE;
            SDL_PushEvent(&k);
            ASSERT_TRUE(w.step(1.0f / 60));
            EXPECT_EQ(GameManager::GameStarted, !emptyTarget) << (emptyTarget ? "a target of 0" : "a level");
        }
        SDL_Quit();
    }
}

}  // namespace
}  // namespace bl::test
