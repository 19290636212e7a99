// A figure thrown out of a crashed bus: flung upward, untaggable for two seconds, then a
// waiting passenger standing at the pavement height with a colour of its own.
#include <gtest/gtest.h>

#include <algorithm>

#include "people/ManWaiting.h"
#include "people/MulitChoice.h"
#include "platform/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace bl {
namespace {

template <class T>
T* Add(Engine& eng, GameObject* o) {
    return static_cast<T*>(eng.AddComponent(o, T::StaticType()));
}

TEST(PopOutFigure, FlungUpThenAfterTwoSecondsAWaitingPassengerAt2039) {
    Engine eng(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 3, .quietErrors = true});
    std::vector<std::shared_ptr<Material>> mats{std::make_shared<Material>("standard", Color(0, 0, 1, 1)),
                                                std::make_shared<Material>("standard", Color(1, 0.5f, 0, 1))};
    auto look = std::make_shared<Material>("standard", Color::white());

    GameObject* fig = eng.CreateObject("PopOut");
    fig->layer = 8;
    fig->setPosition({4, 3, -2});
    auto* body = Add<RigidBody>(eng, fig);
    body->freezeRotation = true;
    auto* trigger = Add<BoxCollider>(eng, fig);
    trigger->isTrigger = true;
    auto* solid1 = Add<BoxCollider>(eng, fig);
    auto* solid2 = Add<BoxCollider>(eng, fig);
    eng.CreateObject("Rig", fig);
    auto* smr = Add<SkinnedMeshRenderer>(eng, eng.CreateObject("Body", fig));
    smr->setMaterial(look);
    Add<ManWaiting>(eng, fig);
    auto* mc = Add<MulitChoice>(eng, fig);
    mc->isPopOutMan = true;
    mc->MyBody = body;
    mc->ManMesh = smr;
    mc->ManMaterials = mats;

    eng.Frame(0.02f);
    const float started = eng.time();
    const float vy = body->velocity().y;
    EXPECT_GT(vy, 7.5f) << "8 up, plus a push that never points down, less one step of gravity";
    EXPECT_LT(vy, 10.6f);
    const Vec3 v = body->velocity();
    EXPECT_LE(Vec3(v.x, 0, v.z).magnitude(), 2.5f + 1e-3f);

    while (eng.time() < started + 2.0f - 0.01f) {
        EXPECT_TRUE(eng.FindGameObjectsWithTag("WaitingMan").empty()) << "at " << eng.time() - started;
        EXPECT_EQ(smr->sharedMaterial, look) << "keeps the template's look while flying";
        eng.Frame(0.02f);
    }
    eng.Frame(0.02f);
    eng.Frame(0.02f);  // one more physics step: the body no longer moves it
    ASSERT_EQ(eng.FindGameObjectsWithTag("WaitingMan").size(), 1u);
    EXPECT_EQ(fig->layer, 0);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_EQ(fig->position().y, 2.039f);
    EXPECT_TRUE(trigger->enabled()) << "trigger volumes are left alone";
    EXPECT_FALSE(solid1->enabled()) << "the first solid box stops colliding";
    EXPECT_TRUE(solid2->enabled()) << "a second solid box stays";
    EXPECT_TRUE(smr->sharedMaterial == mats[0] || smr->sharedMaterial == mats[1]);
}

TEST(PopOutFigure, TheScatterPushNeverPointsDownWhateverTheSeed) {
    // Over many seeds the random direction points below the horizon about half the time: the
    // vertical speed after the first step must still be at least the 8 up less one step of gravity.
    const float floor = 8.0f - 9.81f * 0.02f - 1e-3f;
    float lowest = 1e9f, highest = 0;
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        Engine eng(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = seed, .quietErrors = true});
        GameObject* fig = eng.CreateObject("PopOut");
        fig->setPosition({0, 3, 0});
        auto* body = Add<RigidBody>(eng, fig);
        body->freezeRotation = true;
        auto* mc = Add<MulitChoice>(eng, fig);
        mc->isPopOutMan = true;
        mc->MyBody = body;
        eng.Frame(0.02f);
        const float vy = body->velocity().y;
        EXPECT_GE(vy, floor) << "seed " << seed;
        lowest = std::min(lowest, vy);
        highest = std::max(highest, vy);
    }
    EXPECT_GT(highest - lowest, 1.0f) << "the push's vertical part varies with the seed";
}

}  // namespace
}  // namespace bl
