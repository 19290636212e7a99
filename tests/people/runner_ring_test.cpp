// The runner that carries a delivered passenger into its ring, and the rings' tints.
#include <gtest/gtest.h>

#include "people/DropOffRing.h"
#include "people/RunToDestination.h"
#include "platform/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"

namespace bl {
namespace {

EngineConfig Config() { return EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}; }

// The offset (3, 4) on the ground has length 5, giving the direction (0.6, 0.8). After four frames
// the runner has covered 4.8 and 0.2 remains, less than one 1.2 step, so the fifth frame arrives.
// The 5 units of height difference must not count: with them the distance would be about 7.07 and
// the run would take longer.
TEST(Runner, RunsAtTwelvePerSecondAtItsOwnHeightAndVanishesOnArrival) {
    Engine eng(Config());
    GameObject* point = eng.CreateObject("RunToDestination");
    point->setPosition({3, 0, 4});
    GameObject* runner = eng.CreateObject("Runner");
    runner->setPosition({0, 5, 0});
    auto* run = static_cast<RunToDestination*>(eng.AddComponent(runner, RunToDestination::StaticType()));
    run->RunHere = point;
    Ref<GameObject> ref(runner);

    // 5 units away, 1.2 per 0.1 s frame: four steps short of it, the fifth lands exactly.
    for (int f = 1; f <= 4; ++f) {
        eng.Frame(0.1f);
        ASSERT_TRUE(ref) << "frame " << f;
        const Vec3 p = runner->position();
        EXPECT_NEAR(p.x, 0.6f * 1.2f * f, 1e-4f);
        EXPECT_NEAR(p.z, 0.8f * 1.2f * f, 1e-4f);
        EXPECT_EQ(p.y, 5.0f) << "keeps its own height";
        // A dot product of 1 between unit vectors means the same direction; the expected one has
        // no y part, so the runner stays level although the point lies below it.
        EXPECT_NEAR(Dot(runner->forward(), Vec3(0.6f, 0, 0.8f)), 1.0f, 1e-5f) << "faces the point";
    }
    eng.Frame(0.1f);
    EXPECT_FALSE(ref) << "destroyed at the end of the arrival frame";
}

// From (0, 0, -5) the origin lies straight along +z. The odd starting yaw of 123 degrees makes the
// turn visible, since an unrotated runner would face that way already.
TEST(Runner, WithoutATargetStaysAndFacesTheOrigin) {
    Engine eng(Config());
    GameObject* runner = eng.CreateObject("Runner");
    runner->setPosition({0, 0, -5});
    runner->setRotation(Euler(0, 123, 0));
    eng.AddComponent(runner, RunToDestination::StaticType());
    for (int f = 0; f < 5; ++f) eng.Frame(0.1f);
    EXPECT_EQ(runner->position(), Vec3(0, 0, -5));
    EXPECT_NEAR(Dot(runner->forward(), Vec3::forward()), 1.0f, 1e-5f);
}

// Later flags override earlier ones: blue with orange gives orange, and all three give purple.
// With no flag set the sprite must keep the colour it had.
TEST(DropOffRing, TintIsTheLastSetFlagInTheOrderBlueOrangePurple) {
    struct Case {
        bool blue, orange, purple;
        int want;  // 0 blue, 1 orange, 2 purple, -1 untouched
    };
    const Color colours[3] = {Color(0.1f, 0.3f, 1, 1), Color(1, 0.5f, 0.05f, 1), Color(0.6f, 0.1f, 0.9f, 1)};
    // A grey that matches none of the three materials, so an untouched sprite cannot be mistaken
    // for a tinted one.
    const Color untinted(0.3f, 0.3f, 0.3f, 1);
    for (Case c : {Case{true, false, false, 0}, Case{true, true, false, 1}, Case{false, true, false, 1},
                   Case{false, false, true, 2}, Case{true, true, true, 2}, Case{false, false, false, -1}}) {
        // A new engine for each case keeps one ring's sprite and flags out of the next.
        Engine eng(Config());
        GameObject* ringObj = eng.CreateObject("DropCircle");
        GameObject* mark = eng.CreateObject("Mark", ringObj);
        auto* sprite = static_cast<SpriteRenderer*>(eng.AddComponent(mark, SpriteRenderer::StaticType()));
        sprite->color = untinted;
        auto* ring = static_cast<DropOffRing*>(eng.AddComponent(ringObj, DropOffRing::StaticType()));
        ring->BlueManMat = std::make_shared<Material>("standard", colours[0]);
        ring->OrangeManMat = std::make_shared<Material>("standard", colours[1]);
        ring->PupleManMat = std::make_shared<Material>("standard", colours[2]);
        ring->isBlue = c.blue;
        ring->isOrange = c.orange;
        ring->isPurple = c.purple;
        ring->MyRend = sprite;
        // Materials, flags and sprite are all assigned before this first frame, so the ring finds
        // them complete when it applies its tint.
        eng.Frame(0.02f);
        const Color want = c.want < 0 ? untinted : colours[c.want];
        EXPECT_TRUE(ColorEquals(sprite->color, want)) << "flags " << c.blue << c.orange << c.purple;
    }
}

}  // namespace
}  // namespace bl
