// Spinner, shrinking cubes, delayed removal and the space-key balloon.
#include <gtest/gtest.h>

#include "effects/BalloonInflation.h"
#include "effects/KillOff.h"
#include "effects/ShrinkPop.h"
#include "effects/SpinSimple.h"
#include "platform/Engine.h"

namespace bl {
namespace {

// Each test builds its own engine from this, as does each case of the spinner test, so no object
// or clock time carries over from one to the next.
EngineConfig Config() { return EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}; }

// The cast holds because the component is asked for by T's own static type; the engine owns the
// result.
template <class T>
T* Add(Engine& eng, GameObject* o) {
    return static_cast<T*>(eng.AddComponent(o, T::StaticType()));
}

// q and -q are the same rotation, so the sign of the dot product is dropped. For unit quaternions
// it is the cosine of half the angle between them: 1e-5 below 1 lets through about half a degree.
void ExpectSameRotation(const Quat& want, const Quat& got) {
    EXPECT_NEAR(std::fabs(Dot(want, got)), 1.0f, 1e-5f) << "want " << want.x << "," << want.y << "," << want.z
                                                       << "," << want.w << " got " << got.x << "," << got.y << ","
                                                       << got.z << "," << got.w;
}

TEST(SpinSimple, TurnsAboutItsOwnAxesInTheOrderForwardRightUp) {
    struct Case {
        bool f, r, u;
    };
    const Quat start = Euler(10, 20, 30);
    Quat allThree = start;
    // With no flag set the rotation must stay at start; the last case sets all three, the only one
    // where the order of the turns shows.
    for (Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, false, true},
                   Case{true, true, true}}) {
        Engine eng(Config());
        GameObject* o = eng.CreateObject("Spinner");
        o->localRotation = start;
        auto* s = Add<SpinSimple>(eng, o);
        s->spinSpeed = 90;
        s->forwardSpin = c.f;
        s->rightSpin = c.r;
        s->upSpin = c.u;
        eng.Frame(0.25f);  // 22.5 degrees per enabled axis
        Quat want = start;
        // Multiplying on the right turns about the object's own axes, so each later turn uses axes
        // already moved by the ones before it.
        if (c.f) want = want * AngleAxis(22.5f, Vec3::forward());
        if (c.r) want = want * AngleAxis(22.5f, Vec3::right());
        if (c.u) want = want * AngleAxis(22.5f, Vec3::up());
        SCOPED_TRACE(testing::Message() << "flags " << c.f << c.r << c.u);
        ExpectSameRotation(want, o->localRotation);
        EXPECT_TRUE(IsUnit(o->localRotation));
        if (c.f && c.r && c.u) allThree = o->localRotation;
    }
    // The order matters: the spinner with all three axes did not turn up, right, forward.
    const Quat urf = start * AngleAxis(22.5f, Vec3::up()) * AngleAxis(22.5f, Vec3::right()) *
                     AngleAxis(22.5f, Vec3::forward());
    // Start cancels out of the product, leaving the two orders of three 22.5 degree turns: their
    // dot product is about 0.992, clearly under the limit.
    EXPECT_LT(std::fabs(Dot(allThree, urf)), 0.9999f);
}

TEST(ShrinkPop, ExplosionCubeGoesAtThe92ndPhysicsStep) {
    Engine eng(Config());
    GameObject* cube = eng.CreateObject("Cube");
    cube->localScale = Vec3(0.6f, 0.6f, 0.6f);
    Add<ShrinkPop>(eng, cube);
    Ref<GameObject> ref(cube);
    // Each step takes 0.006 off: after 91 the width is 0.054, still above 0.05, and the 92nd
    // brings it to 0.048. The cube pointer may be read only until then; afterwards only ref can be
    // asked.
    for (int step = 1; step <= 91; ++step) eng.Frame(0.02f);  // one physics step per frame
    ASSERT_TRUE(ref);
    EXPECT_NEAR(cube->localScale.x, 0.6f - 91 * 0.006f, 1e-4f);
    eng.Frame(0.02f);
    EXPECT_FALSE(ref);
}

TEST(ShrinkPop, UnevenScaleShrinksEvenlyAndOnlyXDecides) {
    Engine eng(Config());
    GameObject* cube = eng.CreateObject("Slab");
    cube->localScale = Vec3(0.6f, 2.0f, 0.1f);
    Add<ShrinkPop>(eng, cube);
    Ref<GameObject> ref(cube);
    for (int step = 1; step <= 10; ++step) eng.Frame(0.02f);
    ASSERT_TRUE(ref) << "z is already below 0.05, but only x counts";
    EXPECT_NEAR(cube->localScale.y, 2.0f - 0.06f, 1e-5f);
    EXPECT_NEAR(cube->localScale.z, 0.1f - 0.06f, 1e-5f);
    // x began at 0.6 like the explosion cube's, so the slab goes at the same 92nd step, whatever y
    // and z have come to.
    for (int step = 11; step <= 91; ++step) eng.Frame(0.02f);
    ASSERT_TRUE(ref);
    eng.Frame(0.02f);
    EXPECT_FALSE(ref);
}

TEST(KillOff, RemovesItsObjectHalfASecondAfterStart) {
    Engine eng(Config());
    GameObject* o = eng.CreateObject("Puff");
    Add<KillOff>(eng, o);
    Ref<GameObject> ref(o);
    eng.Frame(0.1f);  // start hook
    const float started = eng.time();
    // The half second runs from the start hook, not from the creation of the object, so time is
    // measured from the end of that first frame. The checks stop at about 0.45 s, and the longer
    // last frame lands near 0.55 s, clear of rounding at the limit itself.
    while (eng.time() < started + 0.45f) {
        eng.Frame(0.05f);
        ASSERT_TRUE(ref) << "at " << eng.time() - started;
    }
    eng.Frame(0.1f);
    EXPECT_FALSE(ref);
}

TEST(BalloonInflation, GrowsXOnSpaceUpToItsCapAndResetsYZ) {
    Engine eng(Config());
    GameObject* o = eng.CreateObject("Balloon");
    o->localScale = Vec3(1, 2, 3);
    auto* b = Add<BalloonInflation>(eng, o);
    b->maxInflation = 1.25f;
    eng.Frame(0.02f);
    // The key is down for one frame and up for the next, so that each call counts as a new press.
    auto press = [&] {
        eng.input().keyPress("space");
        eng.Frame(0.02f);
        eng.input().keyRelease("space");
        eng.Frame(0.02f);
    };
    // The press below must bring back the 2 from before this change, not keep the 5.
    o->localScale.y = 5;
    eng.Frame(0.02f);
    EXPECT_EQ(o->localScale.y, 5) << "no press, no change";
    press();
    EXPECT_FLOAT_EQ(o->localScale.x, 1.1f);
    EXPECT_EQ(o->localScale.y, 2);
    EXPECT_EQ(o->localScale.z, 3);
    press();
    press();
    EXPECT_FLOAT_EQ(o->localScale.x, 1.25f) << "capped at 1.25 x the start width";

    // The default cap of 1 never grows past the start width: a press only restores y and z.
    GameObject* d = eng.CreateObject("Plain");
    d->localScale = Vec3(0.5f, 0.5f, 0.5f);
    Add<BalloonInflation>(eng, d);
    eng.Frame(0.02f);
    // x is set under its cap of 1 x 0.5, so the press can bring it to 0.5 but no further. The
    // first balloon gets this press too, but is no longer checked.
    d->localScale = Vec3(0.4f, 0.9f, 0.1f);
    press();
    EXPECT_FLOAT_EQ(d->localScale.x, 0.5f);
    EXPECT_EQ(d->localScale.y, 0.5f);
    EXPECT_EQ(d->localScale.z, 0.5f);
}

}  // namespace
}  // namespace bl
