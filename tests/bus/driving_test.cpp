// Driving the player's bus: the stored speed, the stick's world axes, the body and wheel
// headings (one axis alone, and released), the height pin, the police catch and the lose sequence.
#include <gtest/gtest.h>

#include <cmath>

#include "bus/PlayerController.h"
#include "level/E3Panels.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/nav/NavAgent.h"

namespace bl {
namespace {

template <class T>
T* Add(Engine& e, GameObject* o) {
    return static_cast<T*>(e.AddComponent(o, T::StaticType()));
}

struct Drive {
    Engine eng{EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}};
    GameObject* bus = eng.CreateObject("PlayerBus");
    GameObject* body = eng.CreateObject("Body", bus);
    GameObject* wheelL = eng.CreateObject("WheelL", bus);
    GameObject* wheelR = eng.CreateObject("WheelR", bus);
    GameObject* inBus = eng.CreateObject("InBus", bus);
    GameObject* wheelSet = eng.CreateObject("WheelSet", bus);
    GameObject* ending = eng.CreateObject("PoliceEnding");
    PlayerController* pc = nullptr;

    Drive() {
        GameObject* road = eng.CreateObject("Road");
        auto* box = Add<BoxCollider>(eng, road);
        box->size = {400, 1, 400};
        road->localPosition = {0, 1.5f, 0};  // surface at y = 2
        bus->localPosition = {0, PlayerController::kRoadHeight, 0};
        auto* mover = Add<CapsuleMover>(eng, bus);
        mover->radius = 1;
        mover->height = 2.6f;
        // The centre is 1.3, half the height, above the capsule's lower end, which therefore lies
        // 0.339205 - 0.02 = 0.319205 below the bus origin. A change of height needs the 1.3
        // changed with it.
        mover->center = {0, 1.3f - 0.339205f + 0.02f, 0};
        ending->SetActive(false);
        // The references below must be set before the first Frame, when the controller starts to
        // work with them.
        pc = Add<PlayerController>(eng, bus);
        pc->controller = mover;
        pc->AnimatedChild = body;
        pc->WheelL = wheelL;
        pc->WheelR = wheelR;
        pc->InBus = inBus;
        pc->WheelSet = wheelSet;
        pc->ThePoliceEnding = ending;
    }
    // The override stays in force until the next call, so one call holds the stick through all the
    // frames that follow.
    void stick(float h, float v) {
        eng.input().axisOverride["Horizontal"] = h;
        eng.input().axisOverride["Vertical"] = v;
    }
    float yaw(GameObject* o) const { return o->eulerAngles().y; }
};

TEST(Driving, StoredSpeedAndTheStickInWorldAxes) {
    Drive d;
    // The first frame reads the stored speed; a fresh save has none, so 10 is written back and
    // used.
    d.eng.Frame(1.0f / 60);
    EXPECT_EQ(d.eng.prefs().GetFloat("BusSpeed"), 10) << "a missing speed is written";
    EXPECT_EQ(d.pc->moveSpeed, 10);
    d.stick(0.5f, 0.5f);
    d.eng.Frame(1.0f / 60);
    EXPECT_EQ(d.bus->position(), Vec3(0, PlayerController::kRoadHeight, 0)) << "no driving before the start";

    GameManager::GameStarted = true;
    const Vec3 before = d.bus->position();
    d.eng.Frame(1.0f / 60);
    const Vec3 moved = d.bus->position() - before;
    // Each axis moves the bus on its own, 0.5 * 10 / 60 = 0.083 units a frame. The diagonal is not
    // scaled down, and the way the body faces plays no part.
    EXPECT_NEAR(moved.x, 0.5f * 10 / 60, 1e-4f);
    EXPECT_NEAR(moved.z, 0.5f * 10 / 60, 1e-4f);
    EXPECT_EQ(d.bus->position().y, PlayerController::kRoadHeight);

    // One frame eases the body 5 % of the way at 60 frames per second; the wheels face the
    // heading at once; InBus and WheelSet lead the body by one more easing step.
    const Quat heading = LookRotation({0.5f, 0, 0.5f});
    // 5 % of 45 is 2.25 degrees.
    EXPECT_NEAR(d.yaw(d.body), 45 * 0.05f, 0.05f);
    EXPECT_NEAR(Angle(d.wheelL->rotation(), heading), 0, 0.05f);
    EXPECT_NEAR(Angle(d.wheelR->rotation(), heading), 0, 0.05f);
    // Two easing steps leave 0.95 * 0.95 = 0.9025 of the turn, so these parts stand at about 4.39
    // degrees while the body is at 2.25.
    EXPECT_NEAR(d.yaw(d.inBus), 45 * (1 - 0.95f * 0.95f), 0.05f);
    EXPECT_NEAR(d.yaw(d.wheelSet), d.yaw(d.inBus), 1e-4f);
    // After 300 more steps the part left over, 45 * 0.95^300, is far below the tolerance.
    for (int i = 0; i < 300; ++i) d.eng.Frame(1.0f / 60);
    EXPECT_NEAR(d.yaw(d.body), 45, 0.05f);
    EXPECT_NEAR(d.pc->ShowLocalBusY, 45, 0.05f);
}

TEST(Driving, OneAxisTurnsTowardTheTravelDirectionAndReleasedKeepsEveryRotation) {
    // From a heading of 45 degrees: one axis alone turns the parts toward the way the bus goes,
    // with the stick released nothing turns; every rotation stays a unit rotation throughout.
    struct Case {
        float h, v;
        float yaw;  // the heading the parts turn to (degrees, 0 to 360); < 0: keep the rotations
    };
    // The 0.3 case gives the same heading as the full 1: stick strength sets the speed, not the
    // direction.
    for (Case c : {Case{1, 0, 90}, Case{-1, 0, 270}, Case{0, 1, 0}, Case{0, -0.7f, 180}, Case{0.3f, 0, 90},
                   Case{0, 0, -1}}) {
        Drive d;
        GameManager::GameStarted = true;
        d.stick(1, 1);
        for (int i = 0; i < 200; ++i) d.eng.Frame(0.02f);
        // Taken by value before the stick changes, to compare with after the next frame.
        const Quat bodyRot = d.body->rotation(), wheelRot = d.wheelL->rotation(), setRot = d.wheelSet->rotation();
        d.stick(c.h, c.v);
        const Vec3 before = d.bus->position();
        d.eng.Frame(0.02f);
        const Vec3 moved = d.bus->position() - before;
        EXPECT_NEAR(moved.x, c.h * 10 * 0.02f, 1e-4f);
        EXPECT_NEAR(moved.z, c.v * 10 * 0.02f, 1e-4f);
        // Covers all five turning parts, since a rotation that drifts from unit length through
        // repeated easing, or comes from a zero direction, would distort the part.
        auto allUnit = [&] {
            for (GameObject* o : {d.body, d.wheelL, d.wheelR, d.inBus, d.wheelSet})
                if (!IsUnit(o->rotation())) return false;
            return true;
        };
        EXPECT_TRUE(allUnit()) << c.h << "," << c.v;
        // With the stick released the rotations must be exactly the same, not just close. The
        // checks further down are skipped because a zero stick gives no heading to compare with.
        if (c.yaw < 0) {
            EXPECT_TRUE(d.body->rotation() == bodyRot);
            EXPECT_TRUE(d.wheelL->rotation() == wheelRot);
            EXPECT_TRUE(d.wheelSet->rotation() == setRot);
            continue;
        }
        const Quat heading = LookRotation({c.h, 0, c.v});
        EXPECT_NEAR(Angle(d.wheelL->rotation(), heading), 0, 0.05f) << "the wheels take the heading at once";
        EXPECT_LT(Angle(d.body->rotation(), heading), Angle(bodyRot, heading)) << "the body turns toward it";
        for (int i = 0; i < 300; ++i) d.eng.Frame(0.02f);
        EXPECT_NEAR(Angle(d.body->rotation(), heading), 0, 0.05f) << c.h << "," << c.v;
        // Wraps the difference into -180 to 180, so that headings on either side of north compare
        // as close: a yaw of 359.95 against 0 gives 899.95, then 179.95, then -0.05.
        EXPECT_NEAR(std::fmod(d.yaw(d.body) - c.yaw + 540, 360.0f) - 180, 0, 0.1f) << "faces the travel direction";
        EXPECT_TRUE(allUnit());
    }
}

TEST(Driving, HeightIsPinnedAfterEveryFrame) {
    Drive d;
    d.eng.Frame(0.02f);
    // Starts above and below the road height, as the pin has to pull the bus down as well as up.
    for (float y : {5.0f, 2.0f, 2.34f}) {
        d.bus->setPosition({3, y, 4});
        d.eng.Frame(0.02f);
        EXPECT_EQ(d.bus->position().y, PlayerController::kRoadHeight) << "from " << y;
    }
}

TEST(Driving, PoliceRadiusCatchesOnlyAtWantedFive) {
    struct Case {
        float wanted;
        bool agent;
    };
    // 4.99 must not be enough. The last case has no agent, and the catch must still work without
    // one to stop.
    for (Case c : {Case{1.0f, true}, Case{4.99f, true}, Case{5.0f, true}, Case{5.0f, false}}) {
        Drive d;
        d.eng.Frame(0.02f);
        GameObject* chaser = d.eng.CreateObject("Chaser");
        NavAgent* agent = c.agent ? Add<NavAgent>(d.eng, chaser) : nullptr;
        // The trigger is a child of the chaser while the agent sits on the chaser itself, so the
        // handler has to get from the collider it is given to the parent.
        GameObject* radius = d.eng.CreateObject("Radius", chaser);
        radius->setTag("PoliceRadius");
        auto* trigger = Add<BoxCollider>(d.eng, radius);
        trigger->isTrigger = true;
        GameManager::WantedLevel = c.wanted;
        d.pc->OnTriggerEnter(*trigger);
        EXPECT_EQ(GameManager::LevelFailed, c.wanted == 5.0f) << c.wanted;
        if (agent) {
            EXPECT_EQ(agent->enabled(), c.wanted != 5.0f) << "the pursuer stops";
        }
    }
}

TEST(Driving, LoseSequenceRunsOnceWithThePoliceEndingUnlessExploded) {
    for (bool exploded : {false, true}) {
        Drive d;
        GameObject* panels = d.eng.CreateObject("Panels");
        Add<E3Panels>(d.eng, panels);
        GameManager::GameStarted = true;
        // Lets the panels and the controller run once in a game under way before the loss is
        // flagged.
        d.eng.Frame(0.02f);
        GameManager::LevelFailed = true;
        GameManager::ExplodedFail = exploded;
        // The stick is held over from here on, so the unchanged position at the end comes from the
        // loss and not from a lack of input.
        d.stick(1, 1);
        const Vec3 at = d.bus->position();
        // 250 frames of 0.02 s are 5 s of game time with the failure flag still set. A sequence
        // that restarted on later frames would pay the 100 more than once.
        for (int i = 0; i < 250; ++i) d.eng.Frame(0.02f);
        // An exploded bus loses without the police ending, but goes through the same lose panel
        // and gets the same 100.
        EXPECT_EQ(d.ending->activeSelf(), !exploded);
        EXPECT_EQ(d.eng.prefs().GetFloat("Cash"), 100) << "one lose panel: one consolation";
        EXPECT_EQ(d.bus->position(), at) << "no driving after the loss";
    }
}

}  // namespace
}  // namespace bl
