// The colour-blind assist on screen: with the setting on, every figure and sprite in a passenger
// colour carries its shape (blue a circle, orange a triangle, purple a square), told by the
// game's colour-equality test; with it off, nothing of it is drawn. Also in a town scene: the
// waiting passengers, the seated figures of the player's bus and of a rival, and the rings all
// get their shapes.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "bus/CollectRiders.h"
#include "platform/render/Material.h"
#include "platform/ui/Canvas.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "render/draw/SpriteImages.h"
#include "render/render_fixture.h"

namespace bl::test {
namespace {

class ShapeAssistTest : public WindowTest {
protected:
    Color passenger(int k) { return engine->resources().get<Material>(ShapeAssist::kMaterials[k])->color; }

    static bool white(Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }

    // The marks of this frame, and the picture with the setting off and on.
    std::vector<ShapeAssist::Mark> marks;
    std::vector<uint8_t> off, on;
    void captureBoth() {
        window->settings().shapes = false;
        window->applySettings();
        capture();
        off = pixels;
        window->settings().shapes = true;
        window->applySettings();
        capture();
        on = pixels;
        window->feedback().shapes.collect(*engine, width, height, marks);
    }
    Color pixelOf(const std::vector<uint8_t>& px, int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const uint8_t* p = &px[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
    // Whether the mark's shape is drawn in the picture: white where the shape is, and the shape
    // told apart by two corners of its box (circle: neither; triangle: the bottom-left only;
    // square: both).
    bool drawn(const std::vector<uint8_t>& px, const ShapeAssist::Mark& m) const {
        auto w = [&](float u, float v) {
            return white(pixelOf(px, static_cast<int>(m.box.x + u * m.box.width), static_cast<int>(m.box.y + v * m.box.height)));
        };
        const bool centre = w(0.5f, 0.4f), low = w(0.12f, 0.1f), high = w(0.12f, 0.88f);
        switch (m.shape) {
            case ShapeAssist::Circle: return centre && !low && !high;
            case ShapeAssist::Triangle: return centre && low && !high;
            case ShapeAssist::Square: return centre && low && high;
            default: return false;
        }
    }
    bool overlapped(const ShapeAssist::Mark& m) const {
        for (const ShapeAssist::Mark& o : marks) {
            if (&o == &m) continue;
            const float grow = 0.3f * std::max(o.box.width, m.box.width);
            if (o.box.x < m.box.xMax() + grow && m.box.x < o.box.xMax() + grow && o.box.y < m.box.yMax() + grow &&
                m.box.y < o.box.yMax() + grow)
                return true;
        }
        return false;
    }
};

TEST_F(ShapeAssistTest, EachPassengerColourCarriesItsShapeOnlyWhenTheSettingIsOn) {
    AddCamera(*engine, {0, 0, -10}, {0.3f, 0.5f, 0.8f, 1});
    // Figures (skinned) and flat sprites in the three passenger colours, one of each kind a hair
    // off a passenger colour (beyond the equality test's tolerance), and a plain white sprite.
    // A nudge of 5e-6 is within the test's tolerance (a squared difference of 2.5e-11), 1e-4 is not.
    struct Thing {
        bool figure;
        int colour;    // passenger colour, -1: none
        float nudge;   // added to red
        Vec3 at;
    };
    const std::vector<Thing> things = {{true, 0, 0, {-3, 1.2f, 0}},      {true, 1, 5e-6f, {0, 1.2f, 0}},
                                       {true, 2, 0, {3, 1.2f, 0}},       {true, 0, 1e-4f, {-1.5f, -2.5f, 0}},
                                       {false, 0, 0, {-3, -1.5f, 0}},    {false, 1, 0, {0, -1.5f, 0}},
                                       {false, 2, 5e-6f, {3, -1.5f, 0}}, {false, 2, 1e-4f, {1.5f, -3.2f, 0}},
                                       {false, -1, 0, {-4.5f, -3.2f, 0}}};
    auto cube = Mesh::Cube();
    auto ringSprite = engine->resources().get<Sprite>("shape:circle");
    std::map<const GameObject*, int> expected;
    for (const Thing& t : things) {
        GameObject* o = engine->CreateObject(t.figure ? "Figure" : "Ring");
        o->localPosition = t.at;
        Color c = t.colour >= 0 ? passenger(t.colour) : Color::white();
        c.r += t.nudge;
        if (t.figure) {
            o->localScale = {1, 2, 1};
            auto* r = static_cast<SkinnedMeshRenderer*>(engine->AddComponent(o, SkinnedMeshRenderer::StaticType()));
            r->mesh = cube;
            r->sharedMaterial = std::make_shared<Material>("standard", c);
        } else {
            auto* r = static_cast<SpriteRenderer*>(engine->AddComponent(o, SpriteRenderer::StaticType()));
            r->sprite = ringSprite;
            r->color = c;
            o->localScale = {2, 2, 2};
        }
        expected[o] = t.nudge < 1e-5f ? t.colour : -1;
    }
    open();
    window->step(1.0f / 60);
    captureBoth();

    // One mark per thing in an exact passenger colour, of that colour's shape.
    std::map<const GameObject*, int> found;
    for (const ShapeAssist::Mark& m : marks) found[m.object] = m.shape;
    for (auto [o, colour] : expected) {
        if (colour < 0) {
            EXPECT_EQ(found.count(o), 0u) << "no shape on a colour that is no passenger colour";
            continue;
        }
        ASSERT_EQ(found.count(o), 1u);
        EXPECT_EQ(found[o], colour);
    }
    EXPECT_EQ(marks.size(), 6u);
    for (const ShapeAssist::Mark& m : marks) {
        EXPECT_TRUE(drawn(on, m)) << ShapeAssist::ShapeName(m.shape) << (m.figure ? " on a figure" : " on a sprite");
        EXPECT_FALSE(drawn(off, m)) << "nothing with the setting off";
        EXPECT_FALSE(white(pixelOf(off, static_cast<int>(m.box.center().x), static_cast<int>(m.box.y + 0.4f * m.box.height))));
    }
}

TEST_F(ShapeAssistTest, InATownThePassengersTheSeatedFiguresAndTheRingsCarryShapes) {
    if (!std::filesystem::exists(std::string(BUSLOAD_ASSETS_DIR) + "/scenes/World1.json"))
        GTEST_SKIP() << "no town scene generated yet";
    loadLevel(1, 3);
    open();
    ASSERT_NO_FATAL_FAILURE(steps(10));
    // Three passengers seated, one of each colour.
    GameObject* bus = engine->Find("PlayerBus");
    ASSERT_NE(bus, nullptr);
    auto* riders = bus->GetComponent<CollectRiders>();
    ASSERT_NE(riders, nullptr);
    ASSERT_GE(riders->InsidePeople.size(), 4u);
    for (int k = 0; k < 3; ++k) {
        GameObject* seat = riders->InsidePeople[static_cast<size_t>(k + 1)].get();
        ASSERT_NE(seat, nullptr);
        seat->SetActive(true);
        CollectRiders::SetPassengerColor(seat, passenger(k));
    }
    // The interface off: the shapes lie under it, and here only the world's things matter.
    for (Canvas* c : engine->FindObjectsOfType<Canvas>()) c->gameObject()->SetActive(false);
    ASSERT_TRUE(window->step(1.0f / 60));

    // Over each ring in turn, as the follow camera would see it with the bus beside it.
    std::set<int> seatShapes, passengerShapes, ringShapes;
    auto* cam = engine->Find("Main Camera");
    ASSERT_NE(cam, nullptr);
    const Vec3 offset = cam->position() - bus->position();
    for (const char* ring : {"", "DropCircleBlue", "DropCircleOrange", "DropCirclePurple"}) {
        if (*ring) {
            GameObject* r = engine->Find(ring);
            ASSERT_NE(r, nullptr) << ring;
            cam->setPosition(r->position() + offset);
        }
        captureBoth();
        for (const ShapeAssist::Mark& m : marks) {
            if (m.box.width < 10 || overlapped(m) || m.box.x < 0 || m.box.y < 0 || m.box.xMax() > width ||
                m.box.yMax() > height)
                continue;
            const GameObject* o = m.object;
            bool seated = false, waiting = false, isRing = false;
            for (const GameObject* a = o; a; a = a->parent()) {
                seated = seated || a == bus;
                waiting = waiting || a->tag() == "WaitingMan";
                isRing = isRing || (!m.figure && a->name().rfind("DropCircle", 0) == 0);
            }
            if (!seated && !waiting && !isRing) continue;
            if (m.box.width >= 18) {
                EXPECT_TRUE(drawn(on, m)) << o->name();
                EXPECT_FALSE(drawn(off, m)) << o->name();
            } else {  // too small to tell the shape by its corners: the shape's white middle
                const int cx = static_cast<int>(m.box.center().x), cy = static_cast<int>(m.box.y + 0.4f * m.box.height);
                EXPECT_TRUE(white(pixelOf(on, cx, cy))) << o->name();
                EXPECT_GT(diff(pixelOf(on, cx, cy), pixelOf(off, cx, cy)), 0.3f) << o->name();
            }
            if (seated) {
                const std::string& n = o->parent()->name();  // "Seat<slot>", slot k + 1 of colour k
                EXPECT_EQ(static_cast<int>(m.shape), std::stoi(n.substr(4)) - 1) << n;
            }
            (seated ? seatShapes : waiting ? passengerShapes : ringShapes).insert(m.shape);
        }
    }
    // The rivals drive once play starts; over one, with an orange passenger on its first seat,
    // its seated figure carries the triangle.
    ASSERT_TRUE(engine->CallOperation("GameManager.StartTheGame"));
    ASSERT_NO_FATAL_FAILURE(steps(30));
    GameObject* rival = engine->Find("RivalBus1");
    ASSERT_NE(rival, nullptr);
    auto* rivalRiders = rival->GetComponent<CollectRiders>();
    ASSERT_TRUE(rivalRiders && rivalRiders->InsidePeople.size() > 1 && rivalRiders->InsidePeople[1].get());
    for (Canvas* c : engine->FindObjectsOfType<Canvas>()) c->gameObject()->SetActive(false);
    rivalRiders->InsidePeople[1]->SetActive(true);
    CollectRiders::SetPassengerColor(rivalRiders->InsidePeople[1].get(), passenger(ShapeAssist::Triangle));
    cam->setPosition(rival->position() + offset);
    captureBoth();
    int rivalMarks = 0;
    for (const ShapeAssist::Mark& m : marks) {
        bool onRival = false;
        for (const GameObject* a = m.object; a; a = a->parent()) onRival = onRival || a == rival;
        if (!onRival) continue;
        ++rivalMarks;
        EXPECT_EQ(m.shape, ShapeAssist::Triangle);
        const int cx = static_cast<int>(m.box.center().x), cy = static_cast<int>(m.box.y + 0.4f * m.box.height);
        EXPECT_TRUE(white(pixelOf(on, cx, cy)));
        EXPECT_GT(diff(pixelOf(on, cx, cy), pixelOf(off, cx, cy)), 0.3f);
    }
    EXPECT_EQ(rivalMarks, 1) << "the rival's seated passenger";
    EXPECT_EQ(seatShapes.size(), 3u) << "a seated figure of each colour";
    EXPECT_GE(passengerShapes.size(), 2u) << "waiting passengers of several colours";
    EXPECT_GE(ringShapes.size(), 1u) << "a ring";
}

TEST_F(ShapeAssistTest, ShapesAreAtLeastEightPointsOnEveryScreenShape) {
    if (!std::filesystem::exists(std::string(BUSLOAD_ASSETS_DIR) + "/scenes/World1.json"))
        GTEST_SKIP() << "no town scene generated yet";
    for (auto [w, h] : {std::pair{960, 540}, std::pair{540, 960}, std::pair{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        loadLevel(1, 1);
        open(w, h);
        ASSERT_NO_FATAL_FAILURE(steps(10));
        captureBoth();
        ASSERT_FALSE(marks.empty());
        const float point = static_cast<float>(std::min(w, h)) / 360;  // the layout's point
        for (const ShapeAssist::Mark& m : marks) EXPECT_GE(m.box.width, 8 * point) << ShapeAssist::ShapeName(m.shape);
        window.reset();
    }
}

}  // namespace
}  // namespace bl::test
