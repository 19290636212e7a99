// What the player sees of the play: the bus never hidden behind buildings or trees, the
// interface inside the safe area at every window shape with no two controls on top of each
// other, modal panels over everything below them, and small controls pressed from a fingertip
// away.
#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveFactory.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"
#include "render/render_fixture.h"

namespace bl::test {
namespace {

bool haveWorlds() { return std::filesystem::exists(std::string(BUSLOAD_ASSETS_DIR) + "/scenes/World1.json"); }

bool under(const GameObject* o, const GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

class ViewTest : public WindowTest {
protected:
    int countMagenta() const {
        int n = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            n += pixels[i] > 220 && pixels[i + 1] < 40 && pixels[i + 2] > 220;
        return n;
    }
    // The bus in a flat colour of its own, the interface off: the share of the bus's own pixels
    // that still show with the town drawn around it.
    // The bus in flat magenta and the interface off.
    GameObject* paintBus() {
        GameObject* bus = engine->Find("PlayerBus");
        EXPECT_NE(bus, nullptr);
        if (!bus) return nullptr;
        auto magenta = std::make_shared<Material>("unlit", Color{1, 0, 1, 1});
        for (MeshRenderer* r : engine->FindObjectsOfType<MeshRenderer>())
            if (under(r->gameObject(), bus)) r->setMaterial(magenta);
        for (SkinnedMeshRenderer* r : engine->FindObjectsOfType<SkinnedMeshRenderer>())
            if (under(r->gameObject(), bus)) r->setMaterial(magenta);
        for (Canvas* c : engine->FindObjectsOfType<Canvas>()) c->gameObject()->SetActive(false);
        return bus;
    }
    float busShare() {
        GameObject* bus = paintBus();
        if (!bus) return 0;
        capture();
        const int seen = countMagenta();
        for (MeshRenderer* r : engine->FindObjectsOfType<MeshRenderer>())
            if (!under(r->gameObject(), bus)) r->setEnabled(false);
        for (SkinnedMeshRenderer* r : engine->FindObjectsOfType<SkinnedMeshRenderer>())
            if (!under(r->gameObject(), bus)) r->setEnabled(false);
        capture();
        const int alone = countMagenta();
        EXPECT_GT(alone, 500) << "the bus is not in the camera's view";
        return alone > 0 ? static_cast<float>(seen) / static_cast<float>(alone) : 0;
    }
    // Moves the bus (and the follow camera with it) to where the tallest building of the town
    // stands right between the two.
    void parkBehindTheTallestBuilding() {
        GameObject* bus = engine->Find("PlayerBus");
        GameObject* cam = engine->FindWithTag("MainCamera");
        ASSERT_NE(bus, nullptr);
        ASSERT_NE(cam, nullptr);
        const Vec3 offset = cam->position() - bus->position();
        // The tallest thing of the town.
        Vec3 top{0, -1e9f, 0};
        for (MeshFilter* f : engine->FindObjectsOfType<MeshFilter>()) {
            GameObject* o = f->gameObject();
            if (under(o, bus) || !f->mesh || !o->activeInHierarchy()) continue;
            Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
            for (Vec3 v : f->mesh->vertices) {
                const Vec3 p = o->position() + o->rotation() * Scale(o->lossyScale(), v);
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
            if (hi.y - lo.y > 6 && hi.y > top.y) top = {(lo.x + hi.x) * 0.5f, hi.y, (lo.z + hi.z) * 0.5f};
        }
        ASSERT_GT(top.y, 6.0f) << "no building in the town";
        // Where the line from the camera to the bus passes the building's middle height.
        const float t = std::min(0.9f, top.y * 0.5f / offset.y);
        const Vec3 at{top.x - offset.x * t, bus->position().y, top.z - offset.z * t};
        bus->setPosition(at);
        cam->setPosition(at + offset);
    }
    // Screen rectangle (window pixels) of an object under a canvas.
    Rect screenRect(const GameObject* o) const {
        const ScreenLayout l = window->layout();
        Rect r;
        EXPECT_TRUE(UIRect::ScreenRectOf(o, l.play.width, l.play.height, r));
        return {r.x + l.play.x, r.y + l.play.y, r.width, r.height};
    }
};

// ---- the bus in sight ----

TEST_F(ViewTest, TheBusShowsInEveryWorldAtTheStartAndInTheLastLevelOfTheFifth) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    struct Case {
        int world, stage;
    };
    for (Case c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{4, 1}, Case{5, 1}, Case{6, 1}, Case{5, 4}}) {
        SCOPED_TRACE("World" + std::to_string(c.world) + " stage " + std::to_string(c.stage));
        loadLevel(c.world, c.stage);
        if (!window) open();
        window->scene().reset();
        steps(20);
        EXPECT_GE(busShare(), 0.85f);
    }
}

// The bus parked right behind the tallest building as the follow camera sees it, in the last
// level of the fifth world (where buildings hid it): shown with the cut-aways, hidden without.
TEST_F(ViewTest, TheBusShowsThroughTheTallestBuildingStandingBetweenItAndTheCamera) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    for (bool cutAways : {true, false}) {
        SCOPED_TRACE(cutAways ? "with cut-aways" : "without");
        loadLevel(5, 4);
        open();
        window->scene().options.cutAways = cutAways;
        steps(5);
        parkBehindTheTallestBuilding();
        ASSERT_FALSE(HasFatalFailure());
        const float share = busShare();
        if (cutAways) EXPECT_GE(share, 0.85f);
        else EXPECT_LT(share, 0.5f);
        window.reset();
    }
}

// The bus standing just in front of what the guide leads to, as the follow camera sees it: the
// ring a passenger on board is for, or the nearest waiting passenger of an empty bus. The
// target's cut-away (a disc wider than the bus reaching nearer to the camera than the target)
// leaves every pixel of the bus: the same ones as with the cut-aways off.
TEST_F(ViewTest, TheBusIsWholeInFrontOfWhatTheGuideLeadsTo) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    for (bool loaded : {true, false}) {
        SCOPED_TRACE(loaded ? "in front of the ring" : "in front of a waiting passenger");
        loadLevel(1, 1);
        open();
        script(R"([{"frames": 5}, {"call": "GameManager.StartTheGame"}, {"frames": 5}])");
        GameObject* bus = engine->Find("PlayerBus");
        GameObject* target = loaded ? engine->Find("DropCircleBlue") : engine->FindWithTag("WaitingMan");
        GameObject* cam = engine->FindWithTag("MainCamera");
        ASSERT_TRUE(bus && target && cam);
        const Vec3 offset = cam->position() - bus->position();
        // A passenger on board shows the ring arrows; an empty bus the passenger arrow.
        if (loaded) script(R"([{"set": "CollectRiders.Collected", "object": "PlayerBus", "value": 1}, {"frames": 1}])");
        const Vec3 at{target->position().x, bus->position().y, target->position().z - (loaded ? 7.0f : 5.0f)};
        bus->setPosition(at);
        cam->setPosition(at + offset);
        steps(1);
        capture();
        ASSERT_GE(window->scene().stats().cutAways, 2) << "the guide's target is no sight target";
        // The bus's pixels with the cut-aways and without. (What stands in front of the bus and
        // is never cut, a waiting passenger, hides it alike in both.)
        ASSERT_NE(paintBus(), nullptr);
        int with = 0, without = 0;
        for (bool cutAways : {false, true}) {
            window->scene().options.cutAways = cutAways;
            capture();
            (cutAways ? with : without) = countMagenta();
        }
        EXPECT_GT(without, 500) << "the bus is not in the camera's view";
        EXPECT_GE(with, without);
        EXPECT_GE(busShare(), 0.9f);
        window.reset();
    }
}

// The renderer runs the per-pixel cut test only for what a cut may reach (by its bounds on
// screen, its depth and its height): the picture is the one the test run everywhere draws, with
// the bus where the town stands in the way and where nothing does.
TEST_F(ViewTest, TheCutTestOnlyWhereACutCanReachDrawsWhatTheTestEverywhereDraws) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    loadLevel(5, 4);
    open();
    steps(5);
    for (bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "behind the tallest building" : "at the start");
        if (behind) {
            parkBehindTheTallestBuilding();
            ASSERT_FALSE(HasFatalFailure());
        }
        capture();
        ASSERT_GT(window->scene().stats().cutAways, 0);
        const int draws = window->scene().stats().drawCalls;
        EXPECT_LT(window->scene().stats().cutDraws, draws / 2) << "most draws should skip the cut test";
        const std::vector<uint8_t> selective = pixels;
        window->scene().options.cutTestEverywhere = true;
        capture();
        window->scene().options.cutTestEverywhere = false;
        ASSERT_EQ(pixels.size(), selective.size());
        int differ = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            differ += pixels[i] != selective[i] || pixels[i + 1] != selective[i + 1] || pixels[i + 2] != selective[i + 2];
        EXPECT_EQ(differ, 0);
    }
}

// ---- the interface at every window shape ----

TEST_F(ViewTest, EveryControlIsInsideTheSafeAreaLargeEnoughAndClearOfTheOthers) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    struct Size {
        int w, h;
    };
    for (Size s : {Size{540, 960}, Size{1280, 720}, Size{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        loadLevel(1, 1);
        open(s.w, s.h);
        steps(5);
        const ScreenLayout l = window->layout();
        const float shortSide = static_cast<float>(std::min(s.w, s.h));
        const Rect safe{0.04f * shortSide, 0.04f * shortSide, s.w - 0.08f * shortSide, s.h - 0.08f * shortSide};
        // The controls: the game's buttons, the labels outside them, and the window's gear.
        struct Control {
            std::string name;
            Rect r;
            const GameObject* o;
            bool button;
        };
        std::vector<Control> controls;
        const ScreenLayout at = window->layout();
        controls.push_back({"gear", {window->overlay().gear.x + at.play.x, window->overlay().gear.y + at.play.y,
                                     window->overlay().gear.width, window->overlay().gear.height},
                            nullptr, true});
        for (Button* b : engine->FindObjectsOfType<Button>()) {
            if (!b->isActiveAndEnabled()) continue;
            const Rect r = screenRect(b->gameObject());
            // A tap-anywhere backdrop (the start control under everything) is no control of its own.
            if (r.width * r.height >= 0.5f * l.play.width * l.play.height) continue;
            controls.push_back({b->gameObject()->name(), r, b->gameObject(), true});
        }
        for (TextLabel* t : engine->FindObjectsOfType<TextLabel>()) {
            if (!t->isActiveAndEnabled() || t->text.empty() || !UIRect::CanvasOf(t->gameObject())) continue;
            bool inButton = false;
            for (const GameObject* o = t->gameObject(); o; o = o->parent()) inButton = inButton || o->GetComponent<Button>();
            if (!inButton) controls.push_back({t->gameObject()->name(), screenRect(t->gameObject()), t->gameObject(), false});
        }
        ASSERT_GE(controls.size(), 4u);
        for (const Control& c : controls) {
            EXPECT_GE(c.r.x, safe.x - 0.5f) << c.name;
            EXPECT_GE(c.r.y, safe.y - 0.5f) << c.name;
            EXPECT_LE(c.r.xMax(), safe.xMax() + 0.5f) << c.name;
            EXPECT_LE(c.r.yMax(), safe.yMax() + 0.5f) << c.name;
            if (c.button) {  // a fingertip's size (or snapped onto from that far)
                EXPECT_GE(std::max(c.r.width, l.minTouch), l.minTouch) << c.name;
                EXPECT_GE(c.r.height, 0.5f * l.minTouch) << c.name;
            }
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const Control &a = controls[i], &b = controls[j];
                if (a.o && b.o && (under(a.o, b.o) || under(b.o, a.o))) continue;
                const bool overlap = a.r.x < b.r.xMax() && b.r.x < a.r.xMax() && a.r.y < b.r.yMax() && b.r.y < a.r.yMax();
                EXPECT_FALSE(overlap) << a.name << " and " << b.name;
            }
        window.reset();
    }
}

// ---- modal panels and small controls, on a small fixture ----

class PanelTest : public WindowTest {
protected:
    GameObject* image(GameObject* parent, const std::string& name, float x, float y, float w, float h, Color c,
                      bool raycast) {
        GameObject* o = AddRect(*engine, parent, name, x, y, w, h);
        auto* img = static_cast<Image*>(engine->AddComponent(o, Image::StaticType()));
        img->color = c;
        img->raycastTarget = raycast;
        return o;
    }
    void SetUp() override {
        WindowTest::SetUp();
        AddCamera(*engine, {0, 0, -5}, {0.3f, 0.5f, 0.8f, 1});
        GameObject* canvas = AddCanvas(*engine);
        hint = AddRect(*engine, canvas, "Hint", 20, 100, 500, 80);
        auto* t = static_cast<TextLabel*>(engine->AddComponent(hint, TextLabel::StaticType()));
        t->text = "HOLD AND DRAG";
        t->fontSize = 60;
        // A modal panel: a dim over the whole canvas that takes presses, a solid box in it.
        panel = image(canvas, "Panel", 0, 0, 540, 960, {0, 0, 0, 0.6f}, true);
        image(panel, "Box", 70, 400, 400, 300, {0.15f, 0.2f, 0.35f, 1}, true);
        // Another canvas sorted above: a bright bar where the box is.
        GameObject* top = AddCanvas(*engine);
        top->GetComponent<Canvas>()->sortingOrder = 1;
        bar = image(top, "Bar", 120, 540, 300, 30, {0.3f, 0.9f, 0.4f, 1}, false);
    }
    // The pixels of a window rectangle (in canvas units of the fixture) as they are drawn now.
    std::vector<uint8_t> region(float x, float y, float w, float h) {
        capture();
        const ScreenLayout l = window->layout();
        const float sf = panel->parent()->GetComponent<Canvas>()->scaleFactor(l.play.width, l.play.height);
        const Rect r{x * sf, y * sf, w * sf, h * sf};
        std::vector<uint8_t> out;
        for (int py = static_cast<int>(r.y + l.play.y); py < static_cast<int>(r.yMax() + l.play.y); ++py)
            for (int px = static_cast<int>(r.x + l.play.x); px < static_cast<int>(r.xMax() + l.play.x); ++px) {
                Color c = pixel(px, py);
                out.push_back(static_cast<uint8_t>(c.r * 255));
                out.push_back(static_cast<uint8_t>(c.g * 255));
                out.push_back(static_cast<uint8_t>(c.b * 255));
            }
        return out;
    }
    GameObject *hint = nullptr, *panel = nullptr, *bar = nullptr;
};

TEST_F(PanelTest, AModalPanelDrawsOverCanvasesSortedAboveItAndHidesLooseTextsBelowIt) {
    open();
    engine->Frame(1.0f / 60);
    const auto withBoth = region(70, 400, 400, 300);
    const auto hintWith = region(20, 100, 500, 80);
    bar->SetActive(false);
    hint->SetActive(false);
    EXPECT_EQ(withBoth, region(70, 400, 400, 300)) << "the bar of the canvas above shows on the panel";
    EXPECT_EQ(hintWith, region(20, 100, 500, 80)) << "the hint shows through the panel's dim";
    // With the panel closed both are drawn as usual.
    panel->SetActive(false);
    bar->SetActive(true);
    hint->SetActive(true);
    EXPECT_NE(withBoth, region(70, 400, 400, 300));
    EXPECT_NE(hintWith, region(20, 100, 500, 80));
}

TEST_F(PanelTest, AButtonOverTheWholeCanvasIsNoModalPanel) {
    // The tap-anywhere start control: a clear image over everything that takes presses.
    panel->SetActive(false);
    GameObject* start = image(hint->parent(), "StartButton", 0, 0, 540, 960, {0, 0, 0, 0}, true);
    engine->AddComponent(start, Button::StaticType());
    open();
    engine->Frame(1.0f / 60);
    const auto shown = region(20, 100, 500, 80);
    hint->SetActive(false);
    EXPECT_NE(shown, region(20, 100, 500, 80)) << "the hint is left out as if a modal panel were open";
}

TEST_F(PanelTest, AModalPanelsDimCoversTheSidesBesideThePlayArea) {
    open(1280, 720);
    engine->Frame(1.0f / 60);
    capture();
    const Color dimmed = pixel(5, 360);
    panel->SetActive(false);
    capture();
    const Color open = pixel(5, 360);
    EXPECT_LT(dimmed.b, open.b * 0.6f);
}

TEST_F(PanelTest, APressAFingertipAwayFromASmallButtonPressesIt) {
    panel->SetActive(false);
    GameObject* canvas = hint->parent();
    GameObject* small = image(canvas, "Small", 300, 700, 16, 16, {1, 1, 1, 1}, true);
    int presses = 0;
    static_cast<Button*>(engine->AddComponent(small, Button::StaticType()))->onPress = [&] { ++presses; };
    open();
    const Uint32 id = SDL_GetWindowID(window->window().sdl());
    const Rect r = [&] {
        const ScreenLayout l = window->layout();
        Rect s;
        UIRect::ScreenRectOf(small, l.play.width, l.play.height, s);
        return Rect{s.x + l.play.x, s.y + l.play.y, s.width, s.height};
    }();
    auto click = [&](float x, float yFromBottom) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = id;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<int>(x);
            e.button.y = static_cast<int>(960 - yFromBottom);
            SDL_PushEvent(&e);
            ASSERT_TRUE(window->step(1.0f / 60));
        }
    };
    const Vec2 c = r.center();
    click(c.x + 17, c.y - 12);  // outside the 16-pixel button, within a fingertip of it
    EXPECT_EQ(presses, 1);
    click(c.x + 60, c.y);  // too far
    EXPECT_EQ(presses, 1);
    click(c.x, c.y);
    EXPECT_EQ(presses, 2);
}

// ---- anti-aliasing ----

class AntiAliasTest : public WindowTest {};

TEST_F(AntiAliasTest, MultisamplingBlendsTheEdgesOfAShapeWithTheSky) {
    // A flat red cube turned about the view axis against a blue sky: without multisampling
    // every pixel is either colour, with it the slanted edges show pixels in between.
    auto mixedPixels = [&](int asked) {
        samples = asked;
        engine = std::make_unique<Engine>(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true});
        AddCamera(*engine, {0, 0, -5}, {0, 0, 1, 1});
        GameObject* c = PrimitiveFactory::CreatePrimitive(*engine, PrimitiveType::Cube);
        c->localScale = {2, 2, 2};
        c->localRotation = Euler(0, 0, 27);
        c->GetComponent<MeshRenderer>()->setMaterial(std::make_shared<Material>("unlit", Color{1, 0, 0, 1}));
        open();
        engine->Frame(1.0f / 60);
        capture();
        int mixed = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            mixed += pixels[i] > 40 && pixels[i] < 215 && pixels[i + 2] > 40 && pixels[i + 2] < 215;
        const int got = window->antiAliasSamples();
        window.reset();
        return std::pair{mixed, got};
    };
    const auto [plain, none] = mixedPixels(0);
    EXPECT_EQ(none, 0);
    const auto [smooth, four] = mixedPixels(4);
    if (four < 2) GTEST_SKIP() << "this driver offers no multisampling";
    EXPECT_GT(smooth, plain * 3 + 200);
}

}  // namespace
}  // namespace bl::test
