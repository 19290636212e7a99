// User interface and input: image fills, layout on the canvas, buttons pressed by hit test and
// by name, and the floating joystick with its dead zone, radius, keyboard and overrides.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/input/Joystick.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"

namespace bl {

// The operation a button is bound to.
class PressProbe : public Component {
public:
    int hits = 0;
    int lastArg = -1;
    void Hit(int a) {
        ++hits;
        lastArg = a;
    }
    void Plain() { ++hits; }
    BL_COMPONENT(PressProbe)
};
void PressProbe::Describe(TypeBuilder<PressProbe>& t) { t.op("Hit", &PressProbe::Hit).op("Plain", &PressProbe::Plain); }
BL_REGISTER(PressProbe)

namespace {

EngineConfig Cfg() { return EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}; }

template <class T>
T* Add(Engine& e, GameObject* o) {
    return static_cast<T*>(e.AddComponent(o, T::StaticType()));
}

TEST(ImageFill, HorizontalVerticalAndRadialCoverage) {
    using F = FillMethod;
    struct Case {
        F method;
        int origin;
        bool clockwise;
        float amount, u, v;
        bool covered;
    } cases[] = {
        {F::Horizontal, 0, true, 0.3f, 0.2f, 0.9f, true},   // from the left
        {F::Horizontal, 0, true, 0.3f, 0.4f, 0.1f, false},
        {F::Horizontal, 1, true, 0.3f, 0.8f, 0.5f, true},   // from the right
        {F::Horizontal, 1, true, 0.3f, 0.2f, 0.5f, false},
        {F::Horizontal, 0, true, 0.0f, 0.0f, 0.5f, false},  // empty bar shows nothing
        {F::Horizontal, 0, true, 1.0f, 1.0f, 0.5f, true},
        {F::Horizontal, 0, true, -1.8e-7f, 0.0f, 0.5f, false},  // a health just below zero
        {F::Vertical, 0, true, 0.5f, 0.5f, 0.4f, true},
        {F::Vertical, 1, true, 0.5f, 0.5f, 0.4f, false},
        {F::Radial360, 0, true, 0.25f, 0.2f, 0.45f, true},   // bottom, clockwise: the lower-left quarter
        {F::Radial360, 0, true, 0.25f, 0.6f, 0.2f, false},  // just right of the bottom: the end of the sweep
        {F::Radial360, 0, true, 0.90f, 0.6f, 0.2f, false},
        {F::Radial360, 0, true, 0.99f, 0.6f, 0.2f, true},
        {F::Radial360, 0, false, 0.25f, 0.6f, 0.2f, true},  // anticlockwise: its start
        {F::Radial360, 0, true, 0.80f, 0.8f, 0.45f, true},  // just below the right: three quarters and a bit
        {F::Radial360, 2, true, 0.25f, 0.8f, 0.55f, true},   // from the top, clockwise: upper-right
        {F::Radial360, 2, true, 0.25f, 0.2f, 0.55f, false},
        {F::Radial360, 0, true, 0.5f, 0.5f, 0.5f, true},     // the centre, once anything shows
        {F::None, 0, true, 0.0f, 0.9f, 0.9f, true},          // no fill method: fully drawn
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Image::FillCovers(c.method, c.origin, c.clockwise, c.amount, c.u, c.v), c.covered)
            << FillMethodName(c.method) << " origin " << c.origin << " amount " << c.amount << " at (" << c.u << ", "
            << c.v << ")";
    }
}

// A 1080 x 1920 canvas on the default 540 x 960 screen: half a pixel per canvas unit.
struct Screen {
    Engine eng{Cfg()};
    GameObject* canvas = eng.CreateObject("Canvas");
    GameObject* probeObj = eng.CreateObject("Probe");
    PressProbe* probe = Add<PressProbe>(eng, probeObj);
    Screen() { Add<Canvas>(eng, canvas); }

    GameObject* rect(const std::string& n, GameObject* parent, Vec2 pos, Vec2 size, Vec2 amin = {0.5f, 0.5f},
                     Vec2 amax = {0.5f, 0.5f}) {
        GameObject* o = eng.CreateObject(n, parent);
        auto* r = Add<UIRect>(eng, o);
        r->anchorMin = amin;
        r->anchorMax = amax;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return o;
    }
    Button* button(const std::string& n, GameObject* parent, Vec2 pos, int arg) {
        GameObject* o = rect(n, parent, pos, {200, 100});
        Add<Image>(eng, o);
        auto* b = Add<Button>(eng, o);
        b->component = "PressProbe";
        b->operation = "Hit";
        b->argument = arg;
        return b;
    }
    void tap(float x, float y) {
        eng.input().pointerPress(x, y);
        eng.Frame(0.02f);
        eng.input().pointerRelease();
        eng.Frame(0.02f);
    }
};

TEST(UIRect, AnchorsPivotAndScaleGiveScreenRectangles) {
    Screen s;
    Rect r;
    GameObject* centred = s.rect("Centred", s.canvas, {100, -50}, {200, 100});
    ASSERT_TRUE(UIRect::ScreenRectOf(centred, 540, 960, r));
    EXPECT_FLOAT_EQ(r.x, 270 + 50 - 50);
    EXPECT_FLOAT_EQ(r.y, 480 - 25 - 25);
    EXPECT_FLOAT_EQ(r.width, 100);
    EXPECT_FLOAT_EQ(r.height, 50);

    // A top strip stretched across the width, 200 units tall, its pivot on its top edge.
    GameObject* strip = s.rect("Strip", s.canvas, {0, 0}, {-40, 200}, {0, 1}, {1, 1});
    strip->GetComponent<UIRect>()->pivot = {0.5f, 1};
    ASSERT_TRUE(UIRect::ScreenRectOf(strip, 540, 960, r));
    EXPECT_FLOAT_EQ(r.x, 10);
    EXPECT_FLOAT_EQ(r.width, 520);
    EXPECT_FLOAT_EQ(r.yMax(), 960);
    EXPECT_FLOAT_EQ(r.height, 100);

    // Scaling a parent scales its children about the parent's pivot.
    GameObject* child = s.rect("Child", centred, {0, 0}, {100, 100}, {1, 1}, {1, 1});
    centred->localScale = {2, 2, 1};
    ASSERT_TRUE(UIRect::ScreenRectOf(child, 540, 960, r));
    // The parent's pivot is at (320, 455) on screen; the child sits on the parent's top-right corner.
    EXPECT_FLOAT_EQ(r.center().x, 320 + 2 * 50);
    EXPECT_FLOAT_EQ(r.center().y, 455 + 2 * 25);
    EXPECT_FLOAT_EQ(r.width, 100);

    GameObject* loose = s.eng.CreateObject("NoCanvas");
    EXPECT_FALSE(UIRect::ScreenRectOf(loose, 540, 960, r));
}

TEST(Button, PressByHitTestAndByNameCallsTheBoundOperation) {
    Screen s;
    Button* b = s.button("Start", s.canvas, {0, 0}, 7);  // screen (220..320, 455..505)
    s.tap(270, 480);
    EXPECT_EQ(s.probe->hits, 1);
    EXPECT_EQ(s.probe->lastArg, 7);
    s.tap(400, 480);
    EXPECT_EQ(s.probe->hits, 1) << "a press beside the button";

    EXPECT_TRUE(UISystem::PressByName(s.eng, "Start"));
    EXPECT_EQ(s.probe->hits, 2);
    EXPECT_FALSE(UISystem::PressByName(s.eng, "Nothing"));

    b->interactable = false;
    s.tap(270, 480);
    EXPECT_FALSE(UISystem::PressByName(s.eng, "Start"));
    EXPECT_EQ(s.probe->hits, 2) << "not interactable";
    b->interactable = true;

    b->gameObject()->SetActive(false);
    s.tap(270, 480);
    EXPECT_FALSE(UISystem::PressByName(s.eng, "Start"));
    EXPECT_EQ(s.probe->hits, 2) << "inactive";
    EXPECT_EQ(s.eng.events().count("press"), 2u);

    // A bound target object wins over the scene-wide lookup.
    b->gameObject()->SetActive(true);
    GameObject* other = s.eng.CreateObject("Other");
    auto* second = Add<PressProbe>(s.eng, other);
    b->target = other;
    b->operation = "Plain";
    s.tap(270, 480);
    EXPECT_EQ(second->hits, 1);
    EXPECT_EQ(s.probe->hits, 2);

    // A binding to nothing is logged, not thrown.
    b->target = nullptr;
    b->component = "NoSuchType";
    s.tap(270, 480);
    EXPECT_FALSE(s.eng.log().errors().empty());
}

TEST(Button, TopMostTargetTakesThePress) {
    Screen s;
    Button* low = s.button("Low", s.canvas, {0, 0}, 1);
    Button* high = s.button("High", s.canvas, {50, 0}, 2);  // later: drawn over the right half of Low
    s.tap(300, 480);
    EXPECT_EQ(s.probe->lastArg, 2);
    s.tap(230, 480);
    EXPECT_EQ(s.probe->lastArg, 1);

    // An icon inside a button belongs to it; a panel over it swallows the press.
    GameObject* icon = s.rect("Icon", low->gameObject(), {-70, 0}, {40, 40});  // screen 225..245, left of High
    Add<Image>(s.eng, icon);
    s.probe->lastArg = -1;
    s.tap(235, 480);
    EXPECT_EQ(s.probe->lastArg, 1);
    GameObject* overlay = s.eng.CreateObject("Overlay");
    auto* oc = Add<Canvas>(s.eng, overlay);
    oc->sortingOrder = 5;
    GameObject* panel = s.rect("Panel", overlay, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    Add<Image>(s.eng, panel);
    int before = s.probe->hits;
    s.tap(300, 480);
    EXPECT_EQ(s.probe->hits, before);
    panel->GetComponent<Image>()->raycastTarget = false;
    s.tap(300, 480);
    EXPECT_EQ(s.probe->hits, before + 1);
    (void)high;
}

struct Stick {
    Engine eng{Cfg()};
    Input& in = eng.input();
    Joystick& joy = *eng.system<Joystick>();
    float h() const { return in.GetAxis("Horizontal"); }
    float v() const { return in.GetAxis("Vertical"); }
    void frame() { eng.Frame(0.02f); }
};

TEST(Joystick, DeadZoneRadiusAndRelease) {
    Stick s;
    ASSERT_NE(&s.joy, nullptr);
    s.joy.radius = 100;
    s.joy.deadZone = 0.2f;
    s.in.pointerPress(200, 300);
    s.frame();
    EXPECT_EQ(s.h(), 0);
    struct Case {
        float dx, dy, h, v;
    } cases[] = {
        {19, 0, 0, 0},         // inside the dead zone
        {0, -19.9f, 0, 0},
        {20, 0, 0.2f, 0},      // at its edge
        {100, 0, 1, 0},        // full deflection at the radius
        {0, -300, 0, -1},      // and beyond it
        {60, 80, 0.6f, 0.8f},  // at the radius diagonally
        {-120, 160, -0.6f, 0.8f},
        {-30, 40, -0.3f, 0.4f},
    };
    for (const Case& c : cases) {
        s.in.pointerMove(200 + c.dx, 300 + c.dy);
        s.frame();
        EXPECT_NEAR(s.h(), c.h, 1e-6f) << c.dx << ", " << c.dy;
        EXPECT_NEAR(s.v(), c.v, 1e-6f) << c.dx << ", " << c.dy;
    }
    s.in.pointerRelease();
    s.frame();
    EXPECT_EQ(s.h(), 0);
    EXPECT_EQ(s.v(), 0);
    // The stick floats: a new press re-centres under the finger.
    s.in.pointerPress(400, 100);
    s.frame();
    s.in.pointerMove(450, 100);
    s.frame();
    EXPECT_NEAR(s.h(), 0.5f, 1e-6f);
}

TEST(Joystick, KeyboardFeedsTheAxesAndOverridesWin) {
    Stick s;
    struct Case {
        std::vector<std::string> keys;
        float h, v;
    } cases[] = {
        {{"left"}, -1, 0}, {{"d"}, 1, 0}, {{"up"}, 0, 1}, {{"s"}, 0, -1},
        {{"a", "w"}, -1, 1}, {{"left", "right"}, 0, 0}, {{"down", "right"}, 1, -1},
    };
    for (const Case& c : cases) {
        for (auto& k : c.keys) s.in.keyPress(k);
        s.frame();
        EXPECT_EQ(s.h(), c.h) << c.keys.front();
        EXPECT_EQ(s.v(), c.v) << c.keys.front();
        for (auto& k : c.keys) s.in.keyRelease(k);
    }
    s.frame();
    EXPECT_EQ(s.h(), 0);

    // A held key wins on its axis over the stick; an override wins over both.
    s.joy.radius = 100;
    s.in.pointerPress(100, 100);
    s.frame();
    s.in.pointerMove(100, 150);
    s.in.keyPress("right");
    s.frame();
    EXPECT_EQ(s.h(), 1);
    EXPECT_NEAR(s.v(), 0.5f, 1e-6f);
    s.in.axisOverride["Horizontal"] = -0.25f;
    s.frame();
    EXPECT_EQ(s.h(), -0.25f);
}

TEST(Joystick, PressStartedOnAButtonDoesNotSteer) {
    Screen sc;
    sc.button("Start", sc.canvas, {0, 0}, 1);
    Input& in = sc.eng.input();
    in.pointerPress(270, 480);
    sc.eng.Frame(0.02f);
    in.pointerRelease();
    sc.eng.Frame(0.02f);
    EXPECT_EQ(sc.probe->hits, 1) << "a tap presses when the finger lifts over the button";
    in.pointerPress(270, 480);
    sc.eng.Frame(0.02f);
    EXPECT_EQ(sc.probe->hits, 1) << "not when it goes down";
    in.pointerMove(470, 480);
    sc.eng.Frame(0.02f);
    EXPECT_EQ(in.GetAxis("Horizontal"), 0) << "the drag belongs to the button";
    in.pointerRelease();
    sc.eng.Frame(0.02f);
    EXPECT_EQ(sc.probe->hits, 1) << "a finger that slid off the button cancels the press";
    in.pointerPress(100, 100);
    sc.eng.Frame(0.02f);
    in.pointerMove(300, 100);
    sc.eng.Frame(0.02f);
    EXPECT_EQ(in.GetAxis("Horizontal"), 1) << "the next press elsewhere steers";
}

}  // namespace
}  // namespace bl
