// Street walkers: strolling between their points on the navigation mesh, struck by the
// player's bus or a chaser (not a rival), and the walker without points.
#include <gtest/gtest.h>

#include "level/GameManager.h"
#include "people/StayUp.h"
#include "people/Walker.h"
#include "platform/Engine.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "police/RagdollController.h"

namespace bl {
namespace {

// A flat 80 x 80 ground with a navigation mesh and walkers built like the town's.
struct Street {
    Engine eng{EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 7, .quietErrors = true}};
    Street() {
        GameObject* ground = eng.CreateObject("Ground");
        // Centred half a unit down and 1 high, the box has its upper face at y = 0, the height at
        // which walkers and points are placed.
        ground->localPosition = {0, -0.5f, 0};
        add<BoxCollider>(ground)->size = {80, 1, 80};
        add<NavigationMesh>(eng.CreateObject("NavMesh"));
        // Static, so the value outlives the Street; setting it here lets the strike test count on
        // steps of 0.04, from 0.1 to 0.14 after one blow and 0.18 after two.
        GameManager::wantedIncreaseAmount = 0.04f;
    }
    template <class T>
    T* add(GameObject* o) {
        return static_cast<T*>(eng.AddComponent(o, T::StaticType()));
    }
    GameObject* point(const std::string& name, Vec3 at) {
        GameObject* p = eng.CreateObject(name);
        p->localPosition = at;
        return p;
    }
    // The points are filled in only after the Walker is added, so they are there before the first
    // frame a test runs. An empty list leaves Points empty, which is the case of the walker
    // without points.
    Walker* walker(Vec3 at, std::vector<Vec3> points) {
        GameObject* w = eng.Instantiate(eng.Template("templates/town/Figure.json"), at, Quat::identity());
        w->setName("Walker");
        auto* agent = add<NavAgent>(w);
        agent->speed = 4;
        agent->radius = 0.35f;
        add<Animator>(w);
        add<AudioSource>(w)->clip = eng.resources().get<AudioClip>("synth:hit");
        auto* trigger = add<CapsuleCollider>(w);
        trigger->isTrigger = true;
        add<RagdollController>(w);
        auto* walker = add<Walker>(w);
        for (size_t i = 0; i < points.size(); ++i) walker->Points.push_back(point("Point" + std::to_string(i), points[i]));
        return walker;
    }
    // Something that strikes: an object with that tag and a collider.
    Collider& striker(const std::string& tag) {
        GameObject* o = eng.CreateObject(tag + "Striker");
        o->setTag(tag);
        o->localPosition = {0, 50, 0};  // out of the way: only the direct call strikes
        return *add<BoxCollider>(o);
    }
    // Fifty frames make one second, so the frame counts in the tests read as times: 100 is 2 s and
    // 200 is 4 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.Frame(0.02f);
    }
    // A running total since the engine was made; a test has to take the difference of two readings
    // to count the sounds of one step.
    int sounds() {
        return static_cast<int>(eng.events().count("sound"));
    }
};

// The walker starts in the middle of a square of points, about 28 units from each. A turn is seen
// from outside, as a destination that no longer matches the goal noted before the frame, so
// picking the same point again would not count as one.
TEST(Walker, StrollsBetweenItsPointsPickingTheNextWithinFiveUnits) {
    Street s;
    Walker* w = s.walker({0, 0, 0}, {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}});
    NavAgent* agent = w->GetComponent<NavAgent>();
    s.frames(1);
    int target = w->RandomNum;
    EXPECT_LT(Distance(agent->destination(), w->Points[static_cast<size_t>(target)]->position()), 0.1f);
    int turns = 0;
    for (int i = 0; i < 2000 && turns < 4; ++i) {
        // Position and goal are read before the frame because the walker may overwrite RandomNum
        // during it.
        const Vec3 before = w->gameObject()->position();
        const Vec3 goal = w->Points[static_cast<size_t>(w->RandomNum)]->position();
        s.frames(1);
        if (Distance(agent->destination(), goal) > 0.1f) {
            // Turned toward another point: in the very frame it came within 5 of its goal.
            ++turns;
            EXPECT_LT(Distance(w->gameObject()->position(), goal), 5.0f);
            // One frame covers at most 4 * 0.02 = 0.08 units, so a walker that turns on time was
            // still at least 4.92 from its goal one frame earlier. A smaller distance would mean
            // it came within 5 and turned late. The last term allows for rounding.
            EXPECT_GE(Distance(before, goal), 5.0f - 4 * 0.02f - 1e-3f);
        }
    }
    EXPECT_EQ(turns, 4) << "a walker never stands still";
}

struct ReachCase {
    const char* what;
    Vec3 offset;  // of both points from where the walker stands
    bool reached;
};

class WalkerReach : public ::testing::TestWithParam<ReachCase> {};

// The distance to the point is taken in three dimensions: a point 4 up and 3 across is 5 away,
// not within 5. The walker stands still between two points set at the same distance, so a
// point that counts as reached gives a fresh draw every frame and the index soon changes.
TEST_P(WalkerReach, HeightCountsInTheDistanceToThePoint) {
    const ReachCase& c = GetParam();
    Street s;
    Walker* w = s.walker({0, 0, 0}, {{-30, 0, 0}, {30, 0, 0}});
    s.frames(1);
    w->GetComponent<NavAgent>()->setEnabled(false);
    const Vec3 at = w->gameObject()->position();
    w->Points[0]->localPosition = at + c.offset;
    w->Points[1]->localPosition = at + Vec3{-c.offset.x, c.offset.y, -c.offset.z};
    int changes = 0;
    for (int i = 0, last = w->RandomNum; i < 60; ++i, last = w->RandomNum) {
        s.frames(1);
        if (w->RandomNum != last) ++changes;
    }
    if (c.reached)
        EXPECT_GT(changes, 0) << c.what;
    else
        EXPECT_EQ(changes, 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Points, WalkerReach,
                         ::testing::Values(ReachCase{"four up, three across", {3, 4, 0}, false},
                                           ReachCase{"three down, four across", {0, -3, 4}, false},
                                           ReachCase{"3.9 up, three across", {3, 3.9f, 0}, true},
                                           ReachCase{"three across, level", {3, 0, 0}, true}),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

struct StrikeCase {
    const char* tag;
    bool falls;
};

class WalkerStruck : public ::testing::TestWithParam<StrikeCase> {};

TEST_P(WalkerStruck, ByTheBusOrAChaserFallsRaisesTheWantedLevelAndGoesAfterThreeSeconds) {
    const StrikeCase& c = GetParam();
    Street s;
    Walker* w = s.walker({0, 0, 0}, {{-20, 0, -20}, {20, 0, 20}});
    Ref<GameObject> who = w->gameObject();
    s.frames(2);
    GameManager::WantedLevel = 0.1f;
    const int soundsBefore = s.sounds();
    w->OnTriggerEnter(s.striker(c.tag));
    s.frames(1);
    if (!c.falls) {
        EXPECT_FALSE(w->Dead);
        EXPECT_EQ(GameManager::WantedLevel, 0.1f);
        EXPECT_TRUE(w->GetComponent<NavAgent>()->enabled());
        s.frames(200);
        EXPECT_TRUE(who);
        return;
    }
    EXPECT_TRUE(w->Dead);
    EXPECT_FALSE(w->GetComponent<NavAgent>()->enabled());
    EXPECT_FALSE(w->GetComponent<Animator>()->enabled());
    EXPECT_EQ(w->GetComponent<RagdollController>()->alreadyReportedHit, 1);
    EXPECT_EQ(s.sounds() - soundsBefore, 1);
    EXPECT_FLOAT_EQ(GameManager::WantedLevel, 0.14f);
    // Two points, so a draw that went through would change the point about every other call.
    const int target = w->RandomNum;
    const Vec3 goal = w->GetComponent<NavAgent>()->destination();
    for (int i = 0; i < 20; ++i) {
        w->FindNav();
        ASSERT_EQ(w->RandomNum, target) << "a struck walker picks no new point (call " << i << ")";
        ASSERT_LT(Distance(w->GetComponent<NavAgent>()->destination(), goal), 1e-4f);
    }

    s.frames(100);  // a second blow 2 s later: counted again, removal still 3 s after the first
    w->OnTriggerEnter(s.striker(c.tag));
    EXPECT_FLOAT_EQ(GameManager::WantedLevel, 0.18f);
    s.frames(48);
    EXPECT_TRUE(who);
    s.frames(2);
    EXPECT_FALSE(who);
}

// The tag becomes the last part of each test's name, so tags must be unique and made of letters,
// digits or underscores. "copMan" and "AiBus" show that a tag merely containing "cop" or "Bus"
// does not strike.
INSTANTIATE_TEST_SUITE_P(Strikers, WalkerStruck,
                         ::testing::Values(StrikeCase{"bus", true}, StrikeCase{"cop", true}, StrikeCase{"AiBus", false},
                                           StrikeCase{"copMan", false}),
                         [](const auto& p) { return std::string(p.param.tag); });

TEST(Walker, TheBusKnocksItDownAndDrivesThroughTheLimpBody) {
    Street s;
    Walker* w = s.walker({0, 0, 0}, {{0, 0, 30}, {0, 0, 35}});
    GameObject* bus = s.eng.CreateObject("PlayerBus");
    bus->setTag("bus");
    bus->localPosition = {-10, 0.339205f, 0};
    auto* m = s.add<CapsuleMover>(bus);
    m->radius = 1.35f;
    m->height = 2.7f;
    m->center = {0, 1.02f, 0};
    s.frames(2);
    w->GetComponent<NavAgent>()->setEnabled(false);  // stands still where the bus comes by
    for (int i = 0; i < 100; ++i) {
        m->Move({0.2f, -0.01f, 0});
        s.frames(1);
    }
    EXPECT_TRUE(w->Dead);
    EXPECT_NEAR(bus->position().x, 10, 0.05f) << "limp limbs do not stop the bus";
}

// The shipped chaser driven through a walker of World1: the walker meets one collider of the car
// (its body; the catch box leaves walkers out), so the blow counts once.
TEST(Walker, AChasersBlowRaisesTheWantedLevelOneStepAndPlaysOneSound) {
    Engine eng{EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 3, .quietErrors = true}};
    eng.loadBuildList();
    eng.LoadSceneNow("World1");
    for (int i = 0; i < 2; ++i) eng.Frame(0.02f);
    GameObject* who = eng.Find("Walker1", true);
    ASSERT_NE(who, nullptr);
    Walker* w = who->GetComponent<Walker>();
    who->GetComponent<NavAgent>()->setEnabled(false);  // stands where the car comes by
    GameObject* car = eng.Instantiate(eng.Template("templates/police/PoliceNavigator.json"),
                                      who->position() + Vec3{8, 0, 0}, Euler(0, -90, 0));
    car->GetComponent<NavAgent>()->setEnabled(false);  // driven by hand, straight through
    GameManager::WantedLevel = 0.0f;
    const float step = GameManager::wantedIncreaseAmount;
    ASSERT_GT(step, 0.0f);
    auto walkerSounds = [&] {
        int n = 0;
        for (const Event& e : eng.events().ofKind("sound"))
            if (e.data["source"] == "Walker1") ++n;
        return n;
    };
    for (int i = 0; i < 64; ++i) {
        car->setPosition(car->position() + Vec3{-0.25f, 0, 0});
        eng.Frame(0.02f);
    }
    EXPECT_LT(car->position().x, who->position().x - 6.0f) << "the car has passed right through";
    EXPECT_TRUE(w->Dead);
    EXPECT_FLOAT_EQ(GameManager::WantedLevel, step) << "one wanted step for one blow";
    EXPECT_EQ(walkerSounds(), 1);
}

TEST(Walker, WithoutPointsKeepsItsDestinationAndLogsOneError) {
    Street s;
    Walker* w = s.walker({0, 0, 0}, {});
    NavAgent* agent = w->GetComponent<NavAgent>();
    s.frames(1);
    // Set after the first frame, so that the walker's own start cannot replace it. The way is
    // about 14 units long, and 400 frames at speed 4 allow for 32.
    agent->SetDestination({10, 0, 10});
    s.frames(400);
    EXPECT_LT(Distance(w->gameObject()->position(), {10, 0, 10}), 0.5f) << "walked on to the destination it had";
    w->FindNav();
    const auto& errors = s.eng.log().errors();
    // The explicit FindNav above comes after 400 frames of walking, yet the log must still hold a
    // single error. The assertion also ends the test before errors[0] is read from an empty list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Walker"), std::string::npos);
    EXPECT_NE(errors[0].find("Points"), std::string::npos);
}

TEST(StayUp, KeepsItsWorldRotationWhileItsParentTurns) {
    Street s;
    GameObject* parent = s.eng.CreateObject("Bus");
    GameObject* child = s.eng.CreateObject("Label", parent);
    child->setRotation(Euler(30, 0, 0));
    s.add<StayUp>(child);
    s.frames(1);
    for (int i = 0; i < 5; ++i) {
        // The turn is made between frames and carries the child along; the next frame has to bring
        // the child back to its world rotation. Turns add up over the five rounds, so an error
        // that grows with the parent's angle would show.
        parent->Rotate({0, 37, 11});
        s.frames(1);
        EXPECT_LT(Angle(child->rotation(), Euler(30, 0, 0)), 1e-3f);
    }
}

}  // namespace
}  // namespace bl
