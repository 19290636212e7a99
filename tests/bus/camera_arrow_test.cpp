// The follow camera's speeds and landing, and the guide arrows: the nearest target, the frame
// of lag after the last drop, the level-dependent ring arrows and the turn.
#include <gtest/gtest.h>

#include "bus/CameraFollow.h"
#include "bus/GuideDirection.h"
#include "bus_fixture.h"
#include "level/GameManager.h"
#include "platform/render/SpriteRenderer.h"

namespace bl::test {
namespace {

template <class T>
T* Add(Engine& e, GameObject* o) {
    return static_cast<T*>(e.AddComponent(o, T::StaticType()));
}

struct CameraRig {
    Engine eng{EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}};
    GameObject* bus = eng.CreateObject("PlayerBus");
    GameObject* cam = eng.CreateObject("Main Camera");
    CameraFollow* follow = Add<CameraFollow>(eng, cam);
    CameraRig() {
        follow->ThePlayer = bus;
        // With the bus at the origin this is the resting offset: the camera's goal is the bus's x,
        // its own height of 15, and the bus's z less 19.5.
        cam->localPosition = {0, 15, -19.5f};
    }
};

TEST(Camera, SpeedByTouchAndMode) {
    struct Case {
        bool cpi, held;
        float speed;
    };
    // Touch matters only in CPI mode, 9 released and 13 held; outside it the speed is 40 either
    // way.
    for (Case c : {Case{true, false, 9}, Case{true, true, 13}, Case{false, false, 40}, Case{false, true, 40}}) {
        CameraRig r;
        r.follow->CPIFollowMode = c.cpi;
        r.eng.input().pointerHeld = c.held;
        // Far enough that even the fastest step, 40 * 0.1 = 4 units, cannot reach the goal, so the
        // distance moved is the full speed times the frame time. At speed 13 z goes from -19.5 to
        // -18.2.
        r.bus->localPosition = {0, 2, 100};
        r.eng.Frame(0.1f);
        EXPECT_FLOAT_EQ(r.follow->speed, c.speed);
        EXPECT_NEAR(r.cam->position().z, -19.5f + c.speed * 0.1f, 1e-4f) << "cpi " << c.cpi << " held " << c.held;
        EXPECT_FLOAT_EQ(r.cam->position().y, 15) << "the camera keeps its height";
    }
}

TEST(Camera, LandsExactlyOnTheTargetAndFreezesAtTimeScaleZero) {
    CameraRig r;
    // Held, the step is at least 13 * 0.1 = 1.3 units in either mode, more than the 1 unit left,
    // so a camera that did not stop at its goal would overshoot.
    r.eng.input().pointerHeld = true;
    r.bus->localPosition = {0.6f, 2, 0.8f};  // target 1 unit away
    r.eng.Frame(0.1f);
    EXPECT_EQ(r.cam->position(), Vec3(0.6f, 15, 0.8f - 19.5f));

    r.bus->localPosition = {30, 2, 30};
    // The goal is now far away, but scaled time does not advance, so the step has length 0.
    r.eng.setTimeScale(0);
    r.eng.Frame(0.1f);
    EXPECT_EQ(r.cam->position(), Vec3(0.6f, 15, 0.8f - 19.5f));
}

struct ArrowRig : BusRig {
    GameObject* arrowObj = nullptr;
    GuideDirection* arrow = nullptr;
    explicit ArrowRig(bool passengerArrow = true, const std::string& ring = "DropCircleBlue") : BusRig(10) {
        arrowObj = eng.CreateObject("Arrow", bus);
        // Red differs from the white that the passenger arrow takes on, so the tests can tell a
        // recoloured arrow from one that kept its colour.
        Add<SpriteRenderer>(eng, arrowObj)->color = Color(1, 0, 0, 1);
        arrow = Add<GuideDirection>(eng, arrowObj);
        arrow->BusParent = bus;
        arrow->isFindingMenGuide = passengerArrow;
        arrow->ifNotMenWhat = ring;
    }
    bool shown() const { return arrowObj->GetComponent<SpriteRenderer>()->enabled(); }
    GameObject* waiting(Vec3 at) {
        GameObject* p = passenger(col.blue);
        p->localPosition = at;
        return p;
    }
};

TEST(GuideArrow, PointsAtTheNearestPassengerTheFirstOnATie) {
    ArrowRig r;
    r.frames(1);
    EXPECT_FALSE(r.shown()) << "hidden before the level starts";
    // Created before the nearer two, so creation order alone would pick the wrong one. The next
    // two are both 10 units away, and the earlier of them must win.
    GameObject* far = r.waiting({0, 0, 30});
    GameObject* first = r.waiting({10, 0, 0});
    r.waiting({-10, 0, 0});
    GameManager::GameStarted = true;
    r.frames(1);
    EXPECT_EQ(r.arrow->GuideMarker.get(), first);
    EXPECT_TRUE(r.shown());
    EXPECT_TRUE(r.arrowObj->GetComponent<SpriteRenderer>()->color.same(Color::white()));
    // Lies flat, pointing toward +x.
    EXPECT_NEAR(r.arrowObj->eulerAngles().x, 90, 1e-3f);
    // Yaw runs from +z toward +x, so 90 degrees faces the passenger at (10, 0, 0).
    EXPECT_NEAR(r.arrowObj->eulerAngles().y, 90, 1e-3f);
    (void)far;
}

TEST(GuideArrow, ShowsTheNearestRingForOneFrameAfterTheLastDrop) {
    ArrowRig r;
    // Stays nearer than the ring throughout (3 units against 20), so the marker shows which kind
    // of target is being searched for, not merely which is closest.
    GameObject* nearMan = r.waiting({3, 0, 0});
    GameObject* ring = r.ring("blue");  // at (20, 2, 0)
    GameManager::GameStarted = true;
    r.frames(1);
    r.load("b");
    r.frames(2);
    EXPECT_FALSE(r.shown()) << "loaded: the passenger arrow hides";
    EXPECT_EQ(r.arrow->GuideMarker.get(), ring) << "while hidden it searches for rings";
    r.touch(ring);
    // Caps the wait at 100 frames of 0.01 s, so a drop that does not finish fails the checks below
    // instead of hanging. Stepping one frame at a time stops in the very frame that empties the
    // bus, which is the one under test.
    int guard = 0;
    while (r.riders->Collected != 0 && ++guard < 100) r.frames(1, 0.01f);
    // The frame whose routine phase emptied the bus searched with the tag chosen while loaded.
    EXPECT_TRUE(r.shown());
    EXPECT_EQ(r.arrow->GuideMarker.get(), ring);
    // One frame later the search starts with an empty bus and returns to passengers.
    r.frames(1, 0.01f);
    EXPECT_EQ(r.arrow->GuideMarker.get(), nearMan);
}

TEST(GuideArrow, KeepsItsLastTargetWhenNoPassengerIsLeft) {
    ArrowRig r;
    GameObject* only = r.waiting({5, 0, 5});
    GameManager::GameStarted = true;
    r.frames(1);
    // An inactive passenger is no longer found. The failed search must leave the marker alone
    // rather than clear it.
    only->SetActive(false);
    r.frames(1);
    EXPECT_EQ(r.arrow->GuideMarker.get(), only);
}

TEST(GuideArrow, DoesNotTurnForAGoalWithinHalfAUnit) {
    ArrowRig r;
    // About 0.42 units away on the ground (the root of 0.09 + 0.09), under the 0.5 limit, so the
    // arrow keeps its initial rotation.
    r.waiting({0.3f, 0, 0.3f});
    GameManager::GameStarted = true;
    r.frames(1);
    EXPECT_TRUE(r.arrowObj->rotation() == Quat::identity());
}

TEST(GuideArrow, RingArrowsByLevel) {
    struct Case {
        int progress;
        bool orange, purple;
    };
    // Progress 0 stands for a save with no stored value. It is not the same as a stored 1: the
    // orange arrow is active without the value and inactive with 1.
    for (Case c : {Case{0, true, false}, Case{1, false, false}, Case{2, true, false}, Case{3, true, true}}) {
        for (const char* ring : {"DropCircleOrange", "DropCirclePurple"}) {
            ArrowRig r(false, ring);
            if (c.progress) r.eng.prefs().SetInt("Progress", c.progress);
            r.frames(1);
            const bool want = std::string(ring) == "DropCircleOrange" ? c.orange : c.purple;
            EXPECT_EQ(r.arrowObj->activeSelf(), want) << ring << " on progress " << c.progress;
        }
    }
}

TEST(GuideArrow, RingArrowFindsItsRingAndShowsWhileLoaded) {
    ArrowRig r(false, "DropCircleBlue");
    GameManager::GameStarted = true;
    r.frames(1);
    EXPECT_FALSE(r.arrow->GuideMarker) << "no ring in the scene yet";
    GameObject* ring = r.ring("blue");
    // The arrow looks for its ring by the name given in ifNotMenWhat, and the helper calls its
    // object "Ring", so it is found only after this rename. The search goes on after the earlier
    // frame without a result.
    ring->setName("DropCircleBlue");
    r.frames(1);
    EXPECT_EQ(r.arrow->GuideMarker.get(), ring);
    // Finding the ring and showing the arrow are separate: the marker is set while the bus is
    // empty, but the sprite waits for a load.
    EXPECT_FALSE(r.shown());
    r.load("b");
    r.frames(1);
    EXPECT_TRUE(r.shown());
    EXPECT_TRUE(r.arrowObj->GetComponent<SpriteRenderer>()->color.same(Color(1, 0, 0, 1))) << "ring arrows keep their colour";
}

}  // namespace
}  // namespace bl::test
