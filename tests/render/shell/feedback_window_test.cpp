// What the window draws of a hit and of the hunt, in the real town with the states set up by the
// runner's steps: a hit reddens the window's edges and shakes the picture while the camera stays
// where the game put it, the health bar pulses when low, an officer's shot shows as a tracer,
// and while the police hunt a pointer leads to the car wash, gone once the wash has cleared
// them, with "POLICE LOST" and the wash's roof open over the bus inside.
#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "render/draw/CarWashes.h"
#include "render/render_fixture.h"

namespace bl::test {
namespace {

bool haveWorlds() { return std::filesystem::exists(std::string(BUSLOAD_ASSETS_DIR) + "/scenes/World1.json"); }

class FeedbackTest : public WindowTest {
protected:
    void startLevel() {
        loadLevel(1, 1);
        open();
        script(R"([{"frames": 3}, {"call": "GameManager.StartTheGame"}, {"frames": 3}])");
    }
    // The average redness (red over the other two) of a column of the window.
    float redness(int x) const {
        float sum = 0;
        for (int y = height / 4; y < height * 3 / 4; ++y) {
            const Color c = pixel(x, y);
            sum += c.r - 0.5f * (c.g + c.b);
        }
        return sum / static_cast<float>(height / 2);
    }
    int countMagenta() const {
        int n = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) n += pixels[i] > 220 && pixels[i + 1] < 40 && pixels[i + 2] > 220;
        return n;
    }
};

TEST_F(FeedbackTest, AHitReddensTheEdgesAndShakesThePictureWhileTheCameraStaysPut) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    startLevel();
    capture();
    const std::vector<uint8_t> still = pixels;
    const float edgeBefore = redness(2), middleBefore = redness(width / 2);
    GameObject* cam = engine->FindWithTag("MainCamera");
    ASSERT_NE(cam, nullptr);
    const Vec3 camBefore = cam->position();
    script(R"([{"call": "CollectRiders.TakeHeathOff"}, {"frames": 1}])");
    EXPECT_EQ(cam->position().x, camBefore.x) << "the camera's transform is the game's";
    EXPECT_EQ(cam->position().z, camBefore.z);
    capture();
    EXPECT_GT(redness(2), edgeBefore + 0.15f) << "the edge flashes red";
    EXPECT_NEAR(redness(width / 2), middleBefore, 0.08f) << "the middle stays clear";
    const Vec2 shake = window->scene().viewOffset;
    EXPECT_GT(std::hypot(shake.x, shake.y), 1.0f);
    int moved = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) moved += pixels[i + 1] != still[i + 1];
    EXPECT_GT(moved, static_cast<int>(pixels.size() / 4 / 10)) << "the picture shook";
    // A second later all is as before.
    script(R"([{"frames": 60}])");
    capture();
    EXPECT_EQ(window->scene().viewOffset.x, 0);
    EXPECT_NEAR(redness(2), edgeBefore, 0.03f);
}

TEST_F(FeedbackTest, TheHealthBarPulsesBelowAThirdAndAShotShowsAsATracer) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    startLevel();
    Rect bar;
    ASSERT_TRUE(HitEffects::HealthBarRect(*engine, static_cast<int>(window->layout().play.width),
                                          static_cast<int>(window->layout().play.height), bar));
    // The bar's surroundings over a second, healthy and then with 17 hits taken (0.32 left).
    auto glow = [&] {
        float most = 0;
        for (int f = 0; f < 12; ++f) {
            script(R"([{"frames": 5}])");
            capture();
            const Color c = pixel(static_cast<int>(window->layout().play.x + bar.center().x),
                                  static_cast<int>(window->layout().play.y + bar.yMax() + bar.height * 0.4f));
            most = std::max(most, c.r - 0.5f * (c.g + c.b));
        }
        return most;
    };
    const float healthy = glow();
    std::string hits = "[";
    for (int i = 0; i < 17; ++i) hits += R"({"call": "CollectRiders.TakeHeathOff"},)";
    script(hits + R"({"frames": 40}])");
    EXPECT_GT(glow(), healthy + 0.2f) << "the bar glows red, beating";

    GameObject* officer = engine->CreateObject("Officer");
    officer->setTag("copMan");
    auto* line = static_cast<LineRenderer*>(engine->AddComponent(officer, LineRenderer::StaticType()));
    const Vec3 bus = engine->Find("PlayerBus")->position();
    line->points = {bus + Vec3{-8, 1.5f, 4}, bus + Vec3{0, 1.5f, 0}};
    script(R"([{"frames": 1}])");
    capture();
    ASSERT_EQ(window->scene().tracers.size(), 1u);
    EXPECT_GT(window->scene().tracers[0].fade, 0.9f);
    line->setEnabled(false);
    script(R"([{"frames": 30}])");
    capture();
    EXPECT_TRUE(window->scene().tracers.empty());
}

TEST_F(FeedbackTest, WhileWantedAPointerLeadsToTheWashAndTheWashClearsItWithPoliceLost) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    startLevel();
    capture();
    EXPECT_FALSE(window->feedback().wash.pointerShown()) << "nobody is after the bus";
    script(R"([{"set": "GameManager.WantedLevel", "value": 0.2}, {"frames": 2}])");
    capture();
    EXPECT_FALSE(window->feedback().wash.pointerShown()) << "nothing of the play over the wanted tutorial";
    script(R"([{"call": "GameManager.RemoveWantedTutScreen"}, {"frames": 2}])");
    capture();
    ASSERT_TRUE(window->feedback().wash.pointerShown());
    // The badge is drawn where it says, inside the play area.
    const Rect b = window->feedback().wash.badge();
    const Rect play = window->layout().play;
    EXPECT_GE(b.x, 0);
    EXPECT_GE(b.y, 0);
    EXPECT_LE(b.xMax(), play.width);
    EXPECT_LE(b.yMax(), play.height);
    const std::vector<CarWashPlace> washes = CarWashes(*engine);
    ASSERT_EQ(washes.size(), 1u);
    // Into the wash: the police are cleared, the pointer goes, "POLICE LOST" shows.
    const Vec3 in = washes[0].center;
    script(R"([{"set": "position", "object": "PlayerBus", "value": [)" + std::to_string(in.x) + "," +
           std::to_string(engine->Find("PlayerBus")->position().y) + "," + std::to_string(in.z) + R"(]}, {"frames": 3}])");
    capture();
    EXPECT_FALSE(window->feedback().wash.pointerShown());
    EXPECT_TRUE(window->feedback().wash.messageShown());
    script(R"([{"frames": 150}])");
    capture();
    EXPECT_FALSE(window->feedback().wash.pointerShown());
    EXPECT_FALSE(window->feedback().wash.messageShown()) << "a short message";
}

// With the bus in the wash, its roof is left out: the bus (in flat magenta) shows inside as it
// does with nothing else drawn.
TEST_F(FeedbackTest, TheWashsRoofIsCutAwayWhileTheBusIsInside) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    startLevel();
    const std::vector<CarWashPlace> washes = CarWashes(*engine);
    ASSERT_EQ(washes.size(), 1u);
    GameObject* bus = engine->Find("PlayerBus");
    GameObject* cam = engine->FindWithTag("MainCamera");
    const Vec3 offset = cam->position() - bus->position();
    const Vec3 at{washes[0].center.x, bus->position().y, washes[0].center.z};
    bus->setPosition(at);
    cam->setPosition(at + offset);
    steps(1);
    auto magenta = std::make_shared<Material>("unlit", Color{1, 0, 1, 1});
    auto under = [&](const GameObject* o) {
        for (; o; o = o->parent())
            if (o == bus) return true;
        return false;
    };
    for (MeshRenderer* r : engine->FindObjectsOfType<MeshRenderer>())
        if (under(r->gameObject())) r->setMaterial(magenta);
    for (SkinnedMeshRenderer* r : engine->FindObjectsOfType<SkinnedMeshRenderer>())
        if (under(r->gameObject())) r->setMaterial(magenta);
    for (Canvas* c : engine->FindObjectsOfType<Canvas>()) c->gameObject()->SetActive(false);
    capture();
    const int seen = countMagenta();
    // The same frame with nothing but the bus.
    for (MeshRenderer* r : engine->FindObjectsOfType<MeshRenderer>())
        if (!under(r->gameObject())) r->setEnabled(false);
    for (SkinnedMeshRenderer* r : engine->FindObjectsOfType<SkinnedMeshRenderer>())
        if (!under(r->gameObject())) r->setEnabled(false);
    capture();
    const int alone = countMagenta();
    EXPECT_GT(alone, 500);
    EXPECT_GE(seen, alone * 95 / 100) << "the roof covers the bus";
}

}  // namespace
}  // namespace bl::test
