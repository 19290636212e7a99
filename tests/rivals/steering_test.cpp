// A rival's steering: route points are every descendant of the route object (nested ones too,
// not the object itself); 19 passengers keep it roaming, 20 send it to a random ring; a ring
// whose colour it does not carry unloads nothing and it heads for another ring at once;
// ForceChange ends a run; a missing route object logs one line naming it, and a rival without
// route points keeps its destination without indexing anything.
#include <gtest/gtest.h>

#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "rival_fixture.h"

namespace bl {
namespace {

using test::RivalTown;

TEST(Steering, RoutePointsAreTheDescendantsAtAnyDepthNotTheRouteObject) {
    RivalTown t;
    GameObject* nested = t.eng.CreateObject("Nested", t.route->child(1));
    GameObject* hidden = t.eng.CreateObject("Hidden", nested);
    hidden->SetActive(false);
    t.release();
    const auto& pts = t.move->childTransforms;
    ASSERT_EQ(pts.size(), 6u);
    EXPECT_EQ(pts[0].get(), t.route->child(0));
    EXPECT_EQ(pts[2].get(), nested) << "depth first, in order";
    EXPECT_EQ(pts[3].get(), hidden) << "inactive ones count";
    for (const auto& p : pts) EXPECT_NE(p.get(), t.route);
    EXPECT_EQ(AiMovementConttroller::RemoveParentTransform({t.route, t.player, t.route->child(0)}, t.route).size(), 2u);
}

TEST(Steering, TwentyPassengersStartARunToARandomRingNineteenDoNot) {
    RivalTown t;
    t.release();
    t.load(t.rivalRiders, std::string(19, 'b'));
    t.frames(3);
    EXPECT_FALSE(t.move->DroppingOff);
    t.load(t.rivalRiders, "b");
    t.frames(1);
    ASSERT_TRUE(t.move->DroppingOff);
    ASSERT_GE(t.move->RandomNum, 0);
    ASSERT_LT(t.move->RandomNum, 3);
    GameObject* ring = t.rings[t.move->RandomNum];
    NavAgent* agent = t.rival->GetComponent<NavAgent>();
    EXPECT_LT(Distance(agent->destination(), ring->position()), 1.0f) << "steers to the chosen ring";
}

TEST(Steering, AtTheWrongRingItUnloadsNothingAndHeadsForAnotherAtOnce) {
    // Seeds until the draw picks the orange ring for a bus full of blue passengers.
    for (uint64_t seed = 1; seed < 40; ++seed) {
        RivalTown t(RivalTown::Options{.seed = seed});
        t.release();
        t.load(t.rivalRiders, std::string(20, 'b'));
        t.frames(1);
        if (t.move->RandomNum != 1) continue;
        t.rival->setPosition(t.rings[1]->position() + Vec3{0, 0.29f, 0});
        t.rivalRiders->OnTriggerEnter(*t.rings[1]->GetComponent<Collider>());
        t.frames(2);
        EXPECT_EQ(t.rivalRiders->Collected, 20) << "no blue passenger gets out at the orange ring";
        EXPECT_TRUE(t.move->DroppingOff) << "still 20 on board: a new run started at once";
        return;
    }
    FAIL() << "no seed picked the orange ring";
}

TEST(Steering, LetsOutOnlyTheChosenRingsColourThere) {
    RivalTown t;
    t.release();
    t.load(t.rivalRiders, "bpbobbpbobbpbobbpbob");  // 12 blue, 4 purple, 4 orange
    t.frames(1);
    ASSERT_TRUE(t.move->DroppingOff);
    const int ring = t.move->RandomNum;
    t.rivalRiders->OnTriggerEnter(*t.rings[ring]->GetComponent<Collider>());
    t.advance(4.0f);
    EXPECT_EQ(t.rivalRiders->Collected, 20 - (ring == 0 ? 12 : 4));
}

TEST(Steering, ForceChangeEndsARun) {
    RivalTown t;
    t.release();
    t.load(t.rivalRiders, std::string(20, 'p'));
    t.frames(1);
    ASSERT_TRUE(t.move->DroppingOff);
    ASSERT_TRUE(t.eng.CallOperation("AiMovementConttroller.ForceChange"));
    EXPECT_FALSE(t.move->DroppingOff);
    EXPECT_LT(t.move->RandomNum, 4);
}

TEST(Steering, AMissingRouteObjectLogsOneLineNamingItAndTheRivalKeepsGoing) {
    RivalTown t(RivalTown::Options{.routeObject = false});
    t.release();
    t.frames(50);
    t.move->ForceChange();
    t.load(t.rivalRiders, std::string(20, 'o'));
    t.frames(5);
    ASSERT_EQ(t.eng.log().errors().size(), 1u);
    EXPECT_NE(t.eng.log().errors()[0].find("\"AiBusRoutePoints\""), std::string::npos) << t.eng.log().errors()[0];
    EXPECT_TRUE(t.move->DroppingOff) << "a full rival still runs to a ring";
}

TEST(Steering, AnEmptyRouteObjectKeepsTheDestinationAndLogsOnce) {
    RivalTown t(RivalTown::Options{.routePoints = 0});
    t.release();
    NavAgent* agent = t.rival->GetComponent<NavAgent>();
    ASSERT_TRUE(agent->SetDestination({10, 2, 30}));
    t.frames(30);
    t.move->ForceChange();
    t.frames(30);
    EXPECT_LT(Distance(agent->destination(), {10, 2, 30}), 0.5f);
    EXPECT_EQ(t.eng.log().errors().size(), 1u);
}

}  // namespace
}  // namespace bl
