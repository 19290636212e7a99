/*
 * Shared set-up for the window tests: it picks SDL's drivers through the environment, builds an
 * engine for each test, and draws into a hidden window whose pixels the test can read. A test
 * loads a level or builds a small scene, calls open(), advances frames with steps() or script(),
 * then calls capture(). That fills the pixel buffer pixel() reads, so colours stay those of the
 * last capture until the next one.
 */
#include "render_fixture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Scenario.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"

namespace bl::test {

void UseOffscreenDrivers() {
    // BUSLOAD_TEST_VIDEODRIVER=x11 runs the same tests in a real X window (under Xvfb); under an X
    // server (BUSLOAD_TEST_UNDER_X=1) the tests keep SDL's own choice.
    const char* video = std::getenv("BUSLOAD_TEST_VIDEODRIVER");
    const char* x = std::getenv("BUSLOAD_TEST_UNDER_X");
    // An empty value counts as unset. The final 1 overwrites whatever the environment already
    // holds.
    if (video && *video) setenv("SDL_VIDEODRIVER", video, 1);
    else if (!(x && *x == '1')) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

void WindowTest::SetUp() {
    UseOffscreenDrivers();
    engine = std::make_unique<Engine>(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true});
}

void WindowTest::TearDown() {
    // The window was built on a reference to the engine, so it goes first; SDL shuts down after
    // both.
    window.reset();
    engine.reset();
    SDL_Quit();
}

void WindowTest::open(int w, int h) {
    window = std::make_unique<GameWindow>(*engine);
    GameWindowOptions o;
    o.window.width = w;
    o.window.height = h;
    o.window.hidden = true;
    o.window.vsync = false;
    o.window.samples = samples;
    o.pauseOnFocusLoss = false;
    std::string err;
    ASSERT_TRUE(window->open(o, &err)) << err;
}

void WindowTest::loadLevel(int world, int stage) {
    // Four stages a world: world 2, stage 1 gives (2 - 1) * 4 + 1 = 5. The prefs are written
    // before the scene loads, so code that reads them while loading finds this level.
    engine->prefs().SetInt("Progress", (world - 1) * 4 + stage);
    engine->prefs().SetInt("SubProgress", stage);
    engine->prefs().SetInt("WorldProgress", world);
    engine->loadBuildList();
    engine->LoadSceneNow("World" + std::to_string(world));
}

void WindowTest::steps(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(window->step(1.0f / 60));
}

// Needs open() first. Each hook call closes the previous frame and begins the next, so the last
// frame is closed after RunSteps returns. Any note left by the run fails the test.
void WindowTest::script(const std::string& stepsJson) {
    ScenarioHooks hooks;
    hooks.beforeFrame = [&](Engine&) {
        window->afterEngineFrame();  // the frame before (nothing when none is open)
        window->beforeEngineFrame();
    };
    Json notes = Json::array();
    RunSteps(*engine, Json::parse(stepsJson), 1.0f / 60, hooks, notes);
    window->afterEngineFrame();
    EXPECT_TRUE(notes.empty()) << notes.dump();
}

// Reads back before present(), since a swap may leave the back buffer undefined.
void WindowTest::capture() {
    window->render();
    ASSERT_TRUE(window->window().readPixels(pixels, width, height));
    window->present();
}

// Here y counts up from the bottom: with height 960, y = 0 reads row 959. Coordinates outside the
// picture clamp to its edge.
Color WindowTest::pixel(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const uint8_t* p = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
}

Rect WindowTest::onScreen(const Rect& u) const {
    const ScreenLayout l = window->layout();
    // AddCanvas's canvas: reference 540 x 960, matching width and height half and half.
    const float s = std::sqrt(l.play.width / 540.0f * (l.play.height / 960.0f));
    // A 1080 x 1920 play area gives s = sqrt(2 * 2) = 2, so u.x = 10 lands 20 pixels right of its
    // left edge.
    return {l.play.x + u.x * s, l.play.y + u.y * s, u.width * s, u.height * s};
}

// Only shifts by the play area's corner; unlike onScreen(), it doesn't scale.
Vec2 WindowTest::fromPlayArea(float x, float y) const {
    const ScreenLayout l = window->layout();
    return {x + l.play.x, y + l.play.y};
}

// The largest difference in any one channel; alpha is ignored.
float WindowTest::diff(Color a, Color b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

GameObject* AddCamera(Engine& e, Vec3 pos, Color sky, Quat rotation) {
    GameObject* o = e.CreateObject("Main Camera");
    o->setTag("MainCamera");
    o->localPosition = pos;
    o->localRotation = rotation;
    auto* cam = static_cast<Camera*>(e.AddComponent(o, Camera::StaticType()));
    cam->backgroundColor = sky;
    return o;
}

GameObject* AddCanvas(Engine& e) {
    GameObject* o = e.CreateObject("Canvas");
    auto* c = static_cast<Canvas*>(e.AddComponent(o, Canvas::StaticType()));
    c->referenceWidth = 540;
    c->referenceHeight = 960;
    return o;
}

GameObject* AddRect(Engine& e, GameObject* parent, const std::string& name, float x, float y, float w, float h) {
    GameObject* o = e.CreateObject(name, parent);
    auto* r = static_cast<UIRect*>(e.AddComponent(o, UIRect::StaticType()));
    r->anchorMin = r->anchorMax = r->pivot = {0, 0};
    r->anchoredPosition = {x, y};
    r->sizeDelta = {w, h};
    return o;
}

}  // namespace bl::test
