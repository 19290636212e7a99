// Patrol cars on the waypoint graph, with real colliders: the nearest marker first, a linked
// one at each marker touched, speed and height, the freeze on a lost level, empty links.
#include <gtest/gtest.h>

#include "police_fixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"

namespace bl::test {
namespace {

// Each test builds its own engine and scene here and then steps frames itself. Nothing moves
// during construction, so a test can still change links, statics or the level state before the
// first frame.
struct PatrolRig {
    Engine eng{EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 3, .quietErrors = true}};
    std::vector<GameObject*> markers;
    GameObject* car = nullptr;
    MoveToWaypoint* mover = nullptr;

    // Markers at the given points; links[i] lists the indices marker i leads to.
    PatrolRig(std::vector<Vec3> at, std::vector<std::vector<int>> links, Vec3 carAt) {
        // These are statics that outlive a rig: the lost-level test leaves LevelFailed true and
        // the radius test changes the increment, so every rig starts by resetting both.
        GameManager::LevelFailed = false;
        GameManager::wantedIncreaseAmount = 0.04f;
        for (size_t i = 0; i < at.size(); ++i) {
            GameObject* m = eng.CreateObject("WayPoint" + std::to_string(i + 1));
            m->setTag("wayPoint");
            m->localPosition = at[i];
            auto* box = Add<BoxCollider>(eng, m);
            box->isTrigger = true;
            box->size = {2.5f, 3, 2.5f};
            // The centre is raised by half the height, so a marker at y 2 has a trigger from y 2
            // to 5. The car's box at y 2.3 spans 2.3 to 3.9 and passes through it.
            box->center = {0, 1.5f, 0};
            Add<MeshRenderer>(eng, m);
            Add<WaypointLinked>(eng, m);
            markers.push_back(m);
        }
        // A second pass, because a link may name a later marker (0 -> 1), which has to exist
        // first. `links` needs an entry for each marker, and its indices are not checked.
        for (size_t i = 0; i < at.size(); ++i)
            for (int l : links[i]) markers[i]->GetComponent<WaypointLinked>()->LinkedWays.push_back(markers[static_cast<size_t>(l)]);
        car = eng.CreateObject("PoliceCar");
        car->localPosition = carAt;
        auto* box = Add<BoxCollider>(eng, car);
        box->size = {2, 1.6f, 4.4f};
        box->center = {0, 0.8f, 0};
        auto* body = Add<RigidBody>(eng, car);
        body->isKinematic = true;
        body->useGravity = false;
        for (int k = 1; k <= 3; ++k) {
            GameObject* a = eng.CreateObject("AlertRadius" + std::to_string(k), car);
            // Only the second radius starts active, so a test can tell a switch to the first or
            // third from no change.
            a->SetActive(k == 2);
        }
        mover = Add<MoveToWaypoint>(eng, car);
        mover->AlertRadius1 = car->child(0);
        mover->AlertRadius2 = car->child(1);
        mover->AlertRadius3 = car->child(2);
    }
    // Index of the marker the car is heading for, or -1 when its target is none of the rig's
    // markers.
    int target() const {
        for (size_t i = 0; i < markers.size(); ++i)
            if (mover->CurrentWayRequired.get() == markers[i]) return static_cast<int>(i);
        return -1;
    }
};

TEST(Patrol, DrivesTheLinkedMarkersInTurnAtItsOwnHeightAndSpeed) {
    // A triangle: 0 -> 1 -> 2 -> 0.
    PatrolRig r({{10, 2, 0}, {10, 2, 20}, {-10, 2, 20}}, {{1}, {2}, {0}}, {-2, 2.3f, 0});
    r.eng.Frame(1.0f / 60);
    EXPECT_EQ(r.target(), 0);  // the nearest marker
    for (GameObject* m : r.markers) EXPECT_FALSE(m->GetComponent<MeshRenderer>()->enabled());
    std::vector<int> route{0};
    Vec3 last = r.car->position();
    // Five entries take about 80 units of driving (12 + 20 + 20 + 28.3), some 16 s at 5 units per
    // second, so the 40 s limit only ends a run that is stuck.
    for (int f = 0; f < 60 * 40 && route.size() < 5; ++f) {
        r.eng.Frame(1.0f / 60);
        Vec3 p = r.car->position();
        ASSERT_FLOAT_EQ(p.y, 2.3f);
        ASSERT_LE(Distance(p, last), 5.0f / 60 + 1e-4f);
        last = p;
        if (r.target() != route.back()) route.push_back(r.target());
    }
    EXPECT_EQ(route, (std::vector<int>{0, 1, 2, 0, 1}));
    // The leg from marker 0 to marker 1 is 20 units, about 4 s, so after 2 s the car is still on
    // it.
    for (int f = 0; f < 60 * 2; ++f) r.eng.Frame(1.0f / 60);
    // It faces where it goes (turning blends in, so after a while on one leg it is straight).
    Vec3 toTarget = r.markers[static_cast<size_t>(r.target())]->position() - r.car->position();
    // The markers lie 0.3 below the car, so height is dropped to compare headings on the ground
    // plane only.
    toTarget.y = 0;
    EXPECT_LT(Angle(r.car->forward(), toTarget), 2.0f);
}

TEST(Patrol, OnEqualDistancesTheMarkerListedFirstIsChosen) {
    // Both markers are sqrt(10² + 10²), about 14.14 units, from the car.
    PatrolRig r({{10, 2, 0}, {10, 2, 20}}, {{1}, {0}}, {0, 2, 10});
    EXPECT_EQ(r.mover->FindClosestTarget("wayPoint"), r.markers[0]);
    EXPECT_EQ(r.mover->FindClosestTarget("nothingTagged"), nullptr);
}

TEST(Patrol, FreezesInTheFirstFrameOfALostLevel) {
    PatrolRig r({{30, 2, 30}}, {{0}}, {0, 2, 0});
    r.eng.Frame(1.0f / 60);
    r.eng.Frame(1.0f / 60);
    GameManager::LevelFailed = true;
    // The pose is taken after the flag is set but before the next frame, so even one frame of
    // movement would fail the exact comparisons.
    const Vec3 p = r.car->position();
    const Quat q = r.car->rotation();
    for (int f = 0; f < 30; ++f) r.eng.Frame(1.0f / 60);
    EXPECT_EQ(r.car->position(), p);
    EXPECT_EQ(Angle(r.car->rotation(), q), 0.0f);
}

TEST(Patrol, AMarkerWithoutLinksKeepsTheCarOnItAndLogsOnce) {
    PatrolRig r({{10, 2, 0}}, {{}}, {0, 2, 0});
    for (int f = 0; f < 60 * 4; ++f) r.eng.Frame(1.0f / 60);
    EXPECT_EQ(r.target(), 0);
    EXPECT_TRUE(ApproxEqual(r.car->position(), {10, 2, 0}));
    // Parked on the marker it keeps the heading it arrived with (toward +x).
    EXPECT_LT(Angle(r.car->forward(), Vec3::right()), 1.0f);
    // The car is parked inside the trigger, so the second touch is delivered by hand; the error
    // count below must still be one.
    r.mover->OnTriggerEnter(*r.markers[0]->GetComponent<Collider>());  // touched again
    EXPECT_EQ(r.target(), 0);
    size_t errors = 0;
    for (const auto& e : r.eng.log().errors()) errors += e.find("LinkedWays is empty") != std::string::npos;
    EXPECT_EQ(errors, 1u);
}

TEST(Patrol, AnUnsetLinkKeepsTheCarOnItsTargetAndLogsOnce) {
    PatrolRig r({{10, 2, 0}}, {{}}, {0, 2, 0});
    // The list is now non-empty but holds a null, a different case from no links at all, with its
    // own message.
    r.markers[0]->GetComponent<WaypointLinked>()->LinkedWays.push_back(nullptr);
    for (int f = 0; f < 60 * 4; ++f) r.eng.Frame(1.0f / 60);
    EXPECT_EQ(r.target(), 0);
    EXPECT_TRUE(ApproxEqual(r.car->position(), {10, 2, 0}));
    r.mover->OnTriggerEnter(*r.markers[0]->GetComponent<Collider>());  // touched again
    EXPECT_EQ(r.target(), 0);
    size_t errors = 0;
    for (const auto& e : r.eng.log().errors()) errors += e.find("a LinkedWays entry is not set") != std::string::npos;
    EXPECT_EQ(errors, 1u);
}

TEST(Patrol, SearchRadiusFollowsTheIncrement) {
    // Table: wantedIncreaseAmount -> which alert radius is on (0: none changed from 2 alone).
    struct Case {
        float amount;
        bool on[3];
    } cases[] = {{0.04f, {true, false, false}}, {2.99f, {true, false, false}}, {3.0f, {false, true, false}},
                 {3.99f, {false, true, false}}, {4.0f, {false, true, false}}, {4.01f, {false, false, true}}};
    for (const Case& c : cases) {
        PatrolRig r({{10, 2, 0}}, {{0}}, {0, 2, 0});
        // Set after the rig is built, since its constructor puts the amount back to 0.04.
        GameManager::wantedIncreaseAmount = c.amount;
        // From 3.0 to 4.0 inclusive the expected radii equal the starting ones, so there only this
        // result shows that the operation was called.
        ASSERT_TRUE(r.eng.CallOperation("MoveToWaypoint.PoliceSearchRadius"));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(r.car->child(static_cast<size_t>(k))->activeSelf(), c.on[k]) << c.amount << " radius " << k + 1;
    }
}

}  // namespace
}  // namespace bl::test
