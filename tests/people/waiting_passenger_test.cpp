// Waiting passengers: the waving interval, the colour from the shared materials, and what a
// pool refill brings back.
#include <gtest/gtest.h>

#include "people/ManWaiting.h"
#include "people/MulitChoice.h"
#include "platform/Engine.h"
#include "platform/anim/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace bl {
namespace {

EngineConfig Config() { return EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 7, .quietErrors = true}; }

// Keeps a passenger together with its animator and the log of its waves; the pointers are plain,
// so a Waver must not be used after its Engine is gone.
struct Waver {
    GameObject* obj = nullptr;
    ManWaiting* man = nullptr;
    Animator* anim = nullptr;
    std::vector<float> waves;  // game times at which "Wave" was triggered
};

Waver MakeWaver(Engine& eng, const std::string& name) {
    Waver w;
    w.obj = eng.CreateObject(name);
    w.anim = static_cast<Animator*>(eng.AddComponent(w.obj, Animator::StaticType()));
    w.man = static_cast<ManWaiting*>(eng.AddComponent(w.obj, ManWaiting::StaticType()));
    w.man->animComponent = w.anim;
    return w;
}

// The animator has no controller here, so a trigger stays set until read off.
void Collect(Engine& eng, std::vector<Waver>& ws) {
    // Must run after every frame: the trigger is a single flag, so two waves between calls would
    // be recorded as one.
    for (auto& w : ws)
        if (w.anim->IsTriggerSet("Wave")) {
            w.waves.push_back(eng.time());
            // Clearing the trigger is what lets the next wave be noticed; left set, it would add
            // an entry on every frame.
            w.anim->ResetTrigger("Wave");
        }
}

// Runs twelve passengers side by side and checks that each keeps one interval throughout, rather
// than drawing a new one after every wave.
TEST(WaitingPassenger, WavesAtAFixedIntervalBetweenTwoAndTwentySeconds) {
    Engine eng(Config());
    std::vector<Waver> ws;
    for (int i = 0; i < 12; ++i) ws.push_back(MakeWaver(eng, "Man" + std::to_string(i)));
    eng.Frame(0.05f);
    // Taken after the first frame, in which the behaviours start, because the first wave is due
    // one full interval from then.
    const float started = eng.time();
    // Even the longest interval, 20 s, gives waves at about 20, 40 and 60 s within the 80 s, which
    // is why at least three can be demanded.
    while (eng.time() < started + 80) {
        eng.Frame(0.05f);
        Collect(eng, ws);
    }
    for (auto& w : ws) {
        const float t = w.man->WaveTime;
        EXPECT_GE(t, 2.0f);
        EXPECT_LE(t, 20.0f);
        ASSERT_GE(w.waves.size(), 3u) << "interval " << t;
        // A wave can only be seen on a frame, so its time may be off by one 0.05 s frame; the
        // extra 0.001 covers float rounding.
        EXPECT_NEAR(w.waves[0] - started, t, 0.051f);
        for (size_t k = 1; k < w.waves.size(); ++k) EXPECT_NEAR(w.waves[k] - w.waves[k - 1], t, 0.051f);
    }
    EXPECT_NE(ws[0].man->WaveTime, ws[1].man->WaveTime) << "each passenger draws its own interval";
}

// Deactivating the passenger ends its waving for good, while coming back clears WasCollected so
// that it can be picked up again.
TEST(WaitingPassenger, RefilledPassengerCanBeTakenAgainButNoLongerWaves) {
    Engine eng(Config());
    std::vector<Waver> ws{MakeWaver(eng, "Man")};
    Waver& w = ws[0];
    eng.Frame(0.05f);
    // The 30 s limit lies beyond the longest interval of 20 s, so it only ends the loop when
    // waving is broken, and the assert below then reports it.
    while (w.waves.empty() && eng.time() < 30) {
        eng.Frame(0.05f);
        Collect(eng, ws);
    }
    ASSERT_EQ(w.waves.size(), 1u);
    w.man->WasCollected = true;  // a bus takes it
    w.obj->SetActive(false);
    eng.Frame(0.05f);
    w.obj->SetActive(true);  // the pool refills
    // No frame has run since SetActive(true), so the flag must be cleared during the activation
    // itself and not by a later update.
    EXPECT_FALSE(w.man->WasCollected);
    const float back = eng.time();
    // 45 s is more than twice the longest interval, so a passenger that still waved would add at
    // least one entry to the single wave recorded before.
    while (eng.time() < back + 45) {
        eng.Frame(0.05f);
        Collect(eng, ws);
    }
    EXPECT_EQ(w.waves.size(), 1u);
}

// Contrast with the refilled passenger: this one is hidden before any frame has run, so its first
// start is still to come and happens once it is shown.
TEST(WaitingPassenger, HiddenBeforeItsFirstStartWavesOnceShown) {
    Engine eng(Config());
    std::vector<Waver> ws{MakeWaver(eng, "Man")};
    ws[0].obj->SetActive(false);
    // 100 frames of 0.05 s keep it hidden for about 5 s.
    for (int i = 0; i < 100; ++i) eng.Frame(0.05f);
    ws[0].obj->SetActive(true);
    const float shown = eng.time();
    // One second more than the longest interval, so the first wave falls inside the loop whatever
    // interval was drawn.
    while (eng.time() < shown + 21) {
        eng.Frame(0.05f);
        Collect(eng, ws);
    }
    EXPECT_GE(ws[0].waves.size(), 1u);
}

TEST(WaitingPassenger, RoadsideColourIsOneOfTheSharedMaterials) {
    Engine eng(Config());
    std::vector<std::shared_ptr<Material>> mats{std::make_shared<Material>("standard", Color(0, 0, 1, 1)),
                                                std::make_shared<Material>("standard", Color(1, 0.5f, 0, 1)),
                                                std::make_shared<Material>("standard", Color(0.6f, 0, 1, 1))};
    std::vector<int> seen(3, 0);
    std::vector<SkinnedMeshRenderer*> bodies;
    for (int i = 0; i < 30; ++i) {
        GameObject* fig = eng.CreateObject("Passenger");
        // Created first so that Body becomes child 1, the place where the passenger templates keep
        // their coloured mesh.
        eng.CreateObject("Rig", fig);
        GameObject* body = eng.CreateObject("Body", fig);
        auto* smr = static_cast<SkinnedMeshRenderer*>(eng.AddComponent(body, SkinnedMeshRenderer::StaticType()));
        auto* mc = static_cast<MulitChoice*>(eng.AddComponent(fig, MulitChoice::StaticType()));
        mc->ManMaterials = mats;
        mc->ManMesh = smr;
        bodies.push_back(smr);
    }
    eng.Frame(0.02f);
    for (auto* smr : bodies) {
        int which = -1;
        for (int m = 0; m < 3; ++m)
            if (smr->sharedMaterial == mats[static_cast<size_t>(m)]) which = m;
        // A value of -1 means the renderer holds no listed material or only a copy; stopping here
        // also keeps the index into seen valid.
        ASSERT_GE(which, 0) << "the material itself is shared, so colours compare exactly";
        ++seen[static_cast<size_t>(which)];
    }
    // With even draws the chance that 30 passengers miss one of three colours is about 1 in
    // 60,000, so an empty count points to a biased choice.
    for (int m = 0; m < 3; ++m) EXPECT_GT(seen[static_cast<size_t>(m)], 0) << "colour " << m;
    EXPECT_TRUE(eng.log().errors().empty());
}

// Neither ManMesh nor ManMaterials is set. The frame must still complete, with exactly one logged
// error that names both the object and the missing field, so the faulty object can be found.
TEST(WaitingPassenger, MissingColourSetupIsReportedNotFatal) {
    Engine eng(Config());
    GameObject* fig = eng.CreateObject("Nameless");
    eng.AddComponent(fig, MulitChoice::StaticType());
    eng.Frame(0.02f);
    ASSERT_EQ(eng.log().errors().size(), 1u);
    EXPECT_NE(eng.log().errors()[0].find("\"Nameless\""), std::string::npos);
    EXPECT_NE(eng.log().errors()[0].find("ManMesh"), std::string::npos);
}

}  // namespace
}  // namespace bl
