// The interface on the screens a new player meets, at an upright phone's, a landscape window's and
// a tall phone's size: every label readable (11 points or more, 4.5:1 against what is behind it,
// 3:1 from 18 points), every control a fingertip's size (44 points, measured from the pixels the
// control adds to the picture), the HUD's parts clear of each other, and the pause control
// pressed through the window's own hit-testing. States are set up by the scenario runner's `set`
// and `call` steps, not by driving, so each screen costs a few frames.
#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Scenario.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "render/render_fixture.h"

namespace bl::test {
namespace {

bool haveWorlds() { return std::filesystem::exists(std::string(BUSLOAD_ASSETS_DIR) + "/scenes/World1.json"); }

Color over(Color top, Color below) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a), 1};
}

struct Screen {
    const char* name;
    int stage;
    const char* steps;  // scenario steps run after the level loads
    bool settings = false, paused = false;
};

const Screen kScreens[] = {
    {"play", 1, R"([{"call": "GameManager.StartTheGame"}])"},
    {"tap to start", 1, "[]"},
    {"level-2 hint", 2, "[]"},
    {"win", 1, R"([{"call": "GameManager.StartTheGame"}, {"call": "E3Panels.ShowWinPanel"}])"},
    {"lose", 1, R"([{"call": "GameManager.StartTheGame"}, {"call": "E3Panels.ShowLosePanel"}])"},
    {"upgrades", 1, R"([{"call": "E3Panels.ShowUpgradePanel"}])"},
    {"missions", 1, R"([{"set": "active", "object": "MissionPanel", "value": true}])"},
    {"settings", 1, "[]", true},
    {"pause", 1, R"([{"call": "GameManager.StartTheGame"}])", false, true},
};

struct Size {
    int w, h;
};
const Size kSizes[] = {{540, 960}, {960, 540}, {1080, 2340}};

class InterfaceScreensTest : public WindowTest {
protected:
    void setUp(const Screen& s, const Size& z) {
        loadLevel(1, s.stage);
        open(z.w, z.h);
        steps(10);  // the level counts its passengers before it can start
        Json notes;
        RunSteps(*engine, Json::parse(s.steps), 1.0f / 60, {}, notes);
        steps(20);
        window->overlay().panelOpen = s.settings;
        window->setPaused(s.paused);
    }
    // The frame with the interface (and the labels it drew), then the same frame without it.
    void captureBoth() {
        window->ui().recordLabels = true;
        capture();
        labels = window->ui().labels();
        window->ui().recordLabels = false;
        withUi = pixels;
        window->drawInterface = false;
        capture();
        window->drawInterface = true;
        bare = pixels;
        pixels = withUi;
    }
    Color at(const std::vector<uint8_t>& px, int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
        return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, 1};
    }
    // The worst 10 % of a label's contrast against what is behind it: what it names over the
    // frame drawn without the interface.
    float worstContrast(const UiRenderer::DrawnLabel& l) const {
        std::vector<float> c;
        const int x0 = static_cast<int>(l.box.x), x1 = static_cast<int>(l.box.xMax());
        const int y0 = static_cast<int>(l.box.y), y1 = static_cast<int>(l.box.yMax());
        const int step = std::max(1, (x1 - x0) * (y1 - y0) / 4000);
        for (int y = y0; y < y1; y += 1)
            for (int x = x0 + (y % step); x < x1; x += step) {
                Color bg = at(bare, x, y);
                for (auto it = l.behind.rbegin(); it != l.behind.rend(); ++it) bg = over(*it, bg);
                c.push_back(UiRenderer::Contrast(over(l.color, bg), bg));
            }
        if (c.empty()) return 0;
        std::sort(c.begin(), c.end());
        return c[c.size() / 10];
    }
    // How wide (along x) or tall a control is drawn: from its centre, the farthest pixels on
    // either side, within `reach`, that differ from the same frame drawn without its image.
    float drawnSpan(float cx, float cy, bool alongX, const std::vector<uint8_t>& without, int reach) const {
        auto differs = [&](int d) {
            const int x = static_cast<int>(cx) + (alongX ? d : 0), y = static_cast<int>(cy) + (alongX ? 0 : d);
            return diff(at(withUi, x, y), at(without, x, y)) > 0.04f;
        };
        int lo = 0, hi = 0;
        for (int d = 1; d <= reach; ++d) {
            if (differs(-d)) lo = d;
            if (differs(d)) hi = d;
        }
        return static_cast<float>(lo + hi + 1);
    }
    Rect screenRect(const GameObject* o) const {
        const ScreenLayout l = window->layout();
        Rect r;
        EXPECT_TRUE(UIRect::ScreenRectOf(o, l.play.width, l.play.height, r));
        return {r.x + l.play.x, r.y + l.play.y, r.width, r.height};
    }

    std::vector<UiRenderer::DrawnLabel> labels;
    std::vector<uint8_t> withUi, bare;
};

TEST_F(InterfaceScreensTest, EveryLabelReadsAndEveryControlTakesAFingertipOnEveryScreen) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    for (const Size& z : kSizes)
        for (const Screen& s : kScreens) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(z.w) + "x" + std::to_string(z.h));
            setUp(s, z);
            captureBoth();
            const ScreenLayout l = window->layout();
            ASSERT_FALSE(labels.empty());
            for (const auto& lab : labels) {
                if (lab.text == "\u2699") continue;  // the gear's icon
                EXPECT_GE(lab.pixelSize / l.point, 11 - 1e-3f) << "\"" << lab.text << "\"";
                const float need = lab.pixelSize / l.point >= 18 ? 3.0f : 4.5f;
                EXPECT_GE(worstContrast(lab), need) << "\"" << lab.text << "\" at " << lab.pixelSize / l.point << " pt";
            }
            // Controls: the window's own by the rectangles it takes presses in, the game's buttons
            // that take presses by the pixels they add to the picture along their middle lines.
            struct Control {
                std::string name;
                Rect r;
                Image* graphic;
            };
            std::vector<Control> controls;
            if (!s.paused) {
                const WindowOverlay& ov = window->overlay();
                std::vector<std::pair<std::string, Rect>> own = {{"gear", ov.gear}};
                if (!s.settings) own.push_back({"pause", ov.pause});
                else
                    for (const Rect* r : {&ov.soundRow, &ov.musicRow, &ov.hapticsRow, &ov.shapesRow})
                        own.push_back({"settings row", *r});
                for (const auto& [name, r] : own) {
                    EXPECT_GE(r.width, l.minTouch - 0.01f) << name;
                    EXPECT_GE(r.height, l.minTouch - 0.01f) << name;
                }
                for (Button* b : engine->FindObjectsOfType<Button>()) {
                    if (!b->isActiveAndEnabled() || !b->interactable || !b->graphic()) continue;
                    const Rect r = screenRect(b->gameObject());
                    if (r.width * r.height >= 0.5f * l.play.width * l.play.height) continue;  // a backdrop
                    if (s.settings && r.xMax() > l.play.x + window->overlay().panel.x) continue;  // under the panel
                    const Vec2 c = r.center();
                    engine->input().screenWidth = l.play.width;
                    engine->input().screenHeight = l.play.height;
                    if (UISystem::HitTest(*engine, c.x - l.play.x, c.y - l.play.y) != b) continue;  // under a panel
                    controls.push_back({b->gameObject()->name(), r, b->graphic()});
                }
            }
            for (const auto& [name, r, img] : controls) {
                img->setEnabled(false);
                capture();
                img->setEnabled(true);
                const Vec2 c = r.center();
                const int reach = static_cast<int>(std::max({r.width, r.height, l.minTouch}));
                EXPECT_GE(drawnSpan(c.x, c.y, true, pixels, reach), l.minTouch - 1) << name;
                EXPECT_GE(drawnSpan(c.x, c.y, false, pixels, reach), l.minTouch - 1) << name;
            }
            window.reset();
        }
}

TEST_F(InterfaceScreensTest, MissionRowsShowTheirCountFromTheStore) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    loadLevel(1, 1);
    engine->prefs().SetInt("RequiredTrees", 20);
    engine->prefs().SetInt("MissionCountTrees", 4);
    engine->prefs().SetInt("RequiredBanana", 20);
    engine->prefs().SetInt("MissionCountBanana", 7);
    open();
    steps(10);
    Json notes;
    RunSteps(*engine, Json::parse(R"([{"set": "active", "object": "MissionPanel", "value": true}])"), 1.0f / 60, {}, notes);
    steps(2);
    window->ui().recordLabels = true;
    capture();
    window->ui().recordLabels = false;
    auto shown = [&](const std::string& t) {
        for (const auto& l : window->ui().labels())
            if (l.text == t) return true;
        return false;
    };
    EXPECT_TRUE(shown("4/20"));
    EXPECT_TRUE(shown("7/20"));
    EXPECT_EQ(engine->prefs().GetInt("MissionCountTrees"), 4);  // drawn, not stored
}

TEST_F(InterfaceScreensTest, TheHudsPartsNeverOverlap) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    for (const Size& z : kSizes) {
        SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
        setUp(kScreens[0], z);
        ASSERT_EQ(engine->Find("StartGameButton"), nullptr) << "the level started";
        // Earnings waiting to be kept: the "+$N" counter shows under the cash box.
        engine->prefs().SetFloat("Cash", engine->prefs().GetFloat("Cash") + 100);
        capture();  // before a frame brings the cash label up to date
        const ScreenLayout l = window->layout();
        std::vector<std::pair<std::string, Rect>> parts;
        const Rect counter = window->feedback().juice.counterDrawn;
        ASSERT_GT(counter.width, 0) << "the +$N counter shows";
        parts.push_back({"+$N", {counter.x + l.play.x, counter.y + l.play.y, counter.width, counter.height}});
        const WindowOverlay& ov = window->overlay();
        for (const Rect& r : {ov.gear, ov.pause})
            parts.push_back({&r == &ov.gear ? "gear" : "pause", {r.x + l.play.x, r.y + l.play.y, r.width, r.height}});
        GameObject* top = engine->Find("TopLeftPanel");
        ASSERT_NE(top, nullptr);
        for (auto& ch : top->children())
            if (ch->activeInHierarchy()) parts.push_back({ch->name(), screenRect(ch.get())});
        for (const char* n : {"MissionAccessButtonInGame", "WantedPanel"})
            if (GameObject* o = engine->Find(n); o && o->activeInHierarchy()) parts.push_back({n, screenRect(o)});
        ASSERT_GE(parts.size(), 5u);
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j) {
                const Rect &a = parts[i].second, &b = parts[j].second;
                const bool overlap = a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
                EXPECT_FALSE(overlap) << parts[i].first << " and " << parts[j].first;
            }
        window.reset();
    }
}

TEST_F(InterfaceScreensTest, ThePauseControlPausesFromAFingertipAndTheNextTapResumes) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    for (const Size& z : kSizes) {
        SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
        setUp(kScreens[0], z);
        const ScreenLayout l = window->layout();
        const Rect p = window->overlay().pause;
        // Near the control's corner, in window points from the top-left as SDL reports them.
        auto click = [&](float x, float y) {
            for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                SDL_Event e{};
                e.type = type;
                e.button.windowID = SDL_GetWindowID(window->window().sdl());
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.button.x = static_cast<int>(x);
                e.button.y = static_cast<int>(static_cast<float>(z.h) - y);
                SDL_PushEvent(&e);
            }
            steps(1);
        };
        EXPECT_GE(p.width, l.minTouch - 0.01f);
        EXPECT_GE(p.height, l.minTouch - 0.01f);
        click(l.play.x + p.x + 2, l.play.y + p.y + 2);
        EXPECT_TRUE(window->paused());
        click(l.play.x + l.play.width * 0.5f, l.play.y + l.play.height * 0.5f);
        EXPECT_FALSE(window->paused());
        window.reset();
    }
}

}  // namespace
}  // namespace bl::test

namespace bl::test {
namespace {

TEST_F(InterfaceScreensTest, NameTagsStayOnScreenOffTheHudAtAReadableSize) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    for (const Size& z : kSizes) {
        SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
        loadLevel(1, 3);
        open(z.w, z.h);
        steps(10);  // the level counts its passengers before it can start
        ASSERT_TRUE(engine->CallOperation("GameManager.StartTheGame"));
        steps(10);
        ASSERT_EQ(engine->Find("StartGameButton"), nullptr) << "the level started";
        // The three rivals around the bus: one ahead under the counters, one at each side.
        GameObject* bus = engine->Find("PlayerBus");
        ASSERT_NE(bus, nullptr);
        const Vec3 at = bus->position();
        const Vec3 offsets[] = {{0, 0, 9}, {-7, 0, 3}, {7, 0, -2}};
        for (int i = 0; i < 3; ++i) {
            GameObject* r = engine->Find("RivalBus" + std::to_string(i + 1));
            ASSERT_NE(r, nullptr);
            ASSERT_TRUE(r->activeInHierarchy());
            r->setPosition(at + offsets[i]);
        }
        steps(1);
        capture();
        if (const char* dir = std::getenv("BUSLOAD_DATA_DIR")) {
            std::filesystem::create_directories(dir);
            std::string err;
            window->screenshot(std::string(dir) + "/tags-" + std::to_string(z.w) + "x" + std::to_string(z.h) + ".png", &err);
        }
        const ScreenLayout l = window->layout();
        const auto& tags = window->nameTags();
        EXPECT_EQ(tags.size(), 3u);
        std::vector<std::pair<std::string, Rect>> hud;
        for (const Rect& r : {window->overlay().gear, window->overlay().pause})
            hud.push_back({"a window control", {r.x + l.play.x, r.y + l.play.y, r.width, r.height}});
        if (GameObject* top = engine->Find("TopLeftPanel"))
            for (auto& ch : top->children())
                if (ch->activeInHierarchy()) hud.push_back({ch->name(), screenRect(ch.get())});
        for (const char* n : {"MissionAccessButtonInGame", "WantedPanel"})
            if (GameObject* o = engine->Find(n); o && o->activeInHierarchy()) hud.push_back({n, screenRect(o)});
        for (const PlacedTag& t : tags) {
            const Rect& b = t.box;
            EXPECT_GE(b.x, 0);
            EXPECT_GE(b.y, 0);
            EXPECT_LE(b.xMax(), static_cast<float>(z.w));
            EXPECT_LE(b.yMax(), static_cast<float>(z.h));
            EXPECT_NEAR(b.height / l.point, 16 * 1.4f, 16 * 0.5f);  // a 16-point line on its plate
            for (const auto& [name, r] : hud)
                EXPECT_FALSE(b.x < r.xMax() && r.x < b.xMax() && b.y < r.yMax() && r.y < b.yMax())
                    << "a name tag over " << name;
        }
        window.reset();
    }
}

}  // namespace
}  // namespace bl::test
