/*
 * Tests path finding and agent movement on navigation meshes built from box colliders, and from
 * bare triangles at the end. Most tests set up a walled ground, give agents destinations, run
 * frames of 0.02 s and then compare positions with distances worked out from the boxes. An agent's
 * speed times the time run bounds how far it can have come, so the frame counts are chosen to
 * match the length of the way. Queries made through Navigation need no agent and are checked
 * beside the agents' own paths.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/Navigation.h"
#include "platform/nav/NavigationMesh.h"

namespace bl::test {
namespace {

// A 40 x 40 ground with a wall across the middle: x from -1 to 1, z from -10 to 10.
struct WallScene : PhysicsScene {
    // The ground reaches 20 units from the middle and the wall 10, which leaves a gap 10 wide at
    // either end of the wall. Both boxes meet at y = 0, the walking height.
    WallScene() {
        box("Ground", {0, -0.5f, 0}, {40, 1, 40});
        box("Wall", {0, 1, 0}, {2, 2, 20});
        add<NavigationMesh>(eng.CreateObject("Navigation"));
    }
    NavAgent* agent(const std::string& name, Vec3 at, float speed = 4) {
        GameObject* o = eng.CreateObject(name);
        o->localPosition = at;
        auto* a = add<NavAgent>(o);
        a->speed = speed;
        return a;
    }
    Navigation& nav() { return Navigation::Of(eng); }
};

TEST(Navigation, AgentWalksAroundAnObstacleToItsDestinationFacingItsWay) {
    WallScene s;
    NavAgent* a = s.agent("Walker", {-5, 0, 0});
    ASSERT_TRUE(a->SetDestination({5, 0, 0}));
    EXPECT_TRUE(a->hasPath());
    EXPECT_FALSE(a->isPathPartial());
    // Each half of the way, from (-5, 0) to the wall's end at (0, 10), is at least sqrt(125) =
    // 11.2 long, so a path round the wall exceeds 22.4, while the straight line through it is only
    // 10.
    EXPECT_GT(a->remainingDistance(), 2 * std::sqrt(25.0f + 100.0f));  // round an end of the wall
    GameObject* o = a->gameObject();
    bool crossedWall = false, facedMotion = false;
    for (int i = 0; i < 500 && a->remainingDistance() > 0; ++i) {
        Vec3 before = o->position();
        s.run(1);
        Vec3 step = o->position() - before;
        if (std::fabs(o->position().x) < 1.2f && std::fabs(o->position().z) < 10.0f) crossedWall = true;
        // A full step at speed 4 is 0.08 long; shorter ones, as when starting or stopping, are
        // left out because their direction says little. One step made while facing the motion is
        // enough.
        if (step.magnitude() > 0.05f && Angle(o->forward(), step) < 10.0f) facedMotion = true;
    }
    EXPECT_FALSE(crossedWall);
    EXPECT_TRUE(facedMotion);
    EXPECT_LT(Distance(o->position(), {5, 0, 0}), 0.1f);
    EXPECT_FLOAT_EQ(a->remainingDistance(), 0.0f);
    Vec3 rest = o->position();
    s.run(20);  // arrived: stays
    EXPECT_LT(Distance(o->position(), rest), 0.05f);

    NavPath path;
    ASSERT_TRUE(s.nav().CalculatePath({-5, 0, 3}, {5, 0, 3}, path));
    EXPECT_TRUE(path.complete);
    // A start, an end and at least one bend between them: a straight path would have only two
    // corners.
    ASSERT_GE(path.corners.size(), 3u);
    bool roundTheEnd = false;
    for (Vec3 c : path.corners) roundTheEnd |= std::fabs(c.z) >= 10.0f;
    EXPECT_TRUE(roundTheEnd);
    EXPECT_NEAR(path.corners.back().x, 5.0f, 1e-3f);
}

TEST(Navigation, DisabledAgentStopsWhereItIsAndIgnoresDestinations) {
    WallScene s;
    NavAgent* a = s.agent("Chaser", {-5, 0, -15});
    ASSERT_TRUE(a->SetDestination({5, 0, -15}));
    s.run(30);
    GameObject* o = a->gameObject();
    // Thirty frames allow at most 2.4 units, so the agent is under way but far from arriving when
    // it is disabled.
    EXPECT_GT(o->position().x, -4.0f);
    a->setEnabled(false);
    Vec3 stopped = o->position();
    EXPECT_FALSE(a->SetDestination({-5, 0, -15}));
    s.run(50);
    // Compared exactly, since a disabled agent must not be moved at all, not even by a small
    // correction.
    EXPECT_EQ(o->position(), stopped);
    EXPECT_FALSE(a->hasPath());
    a->setEnabled(true);  // starts again from there, without a destination
    s.run(20);
    EXPECT_LT(Distance(o->position(), stopped), 0.3f);
    ASSERT_TRUE(a->SetDestination({5, 0, -15}));
    s.run(200);
    EXPECT_LT(Distance(o->position(), {5, 0, -15}), 0.1f);
}

// The pen's walls overlap at their corners, so no gap is left to slip through. SetDestination
// still returns true for a point that cannot be reached, and isPathPartial tells the difference;
// it returns false only when the point is too far from the mesh to be matched to it.
TEST(Navigation, UnreachableDestinationsLeadToTheNearestReachablePoint) {
    WallScene s;
    // A closed pen east of the wall: no way in.
    s.box("PenN", {10, 1, 4}, {6, 2, 0.5f});
    s.box("PenS", {10, 1, -4}, {6, 2, 0.5f});
    s.box("PenE", {13, 1, 0}, {0.5f, 2, 8});
    s.box("PenW", {7, 1, 0}, {0.5f, 2, 8});
    NavAgent* a = s.agent("Walker", {5, 0, -8});
    ASSERT_TRUE(a->SetDestination({10, 0, 0}));  // inside the pen
    EXPECT_TRUE(a->isPathPartial());
    s.run(300);
    Vec3 p = a->gameObject()->position();
    // As close as the pen allows: outside its west wall (outer face at x = 6.75, less the radius).
    EXPECT_NEAR(Distance(p, {10, 0, 0}), 3.75f, 0.4f);
    // Off the edge of the ground: to the nearest edge point.
    ASSERT_TRUE(a->SetDestination({5, 0, -30}));
    s.run(300);
    EXPECT_NEAR(a->gameObject()->position().z, -20 + 0.5f, 0.4f);
    // The destination itself is moved to the point that can be reached: it reads about -19.5, the
    // edge less the agent's radius, and not the -30 asked for.
    EXPECT_NEAR(a->destination().z, -20 + 0.5f, 0.4f);
    // Nowhere near the mesh at all: refused, nothing breaks.
    EXPECT_FALSE(a->SetDestination({500, 0, 500}));
    NavPath path;
    EXPECT_FALSE(s.nav().CalculatePath({500, 0, 500}, {0, 0, 0}, path));
}

// Twelve agents in two facing rows swap sides, each going to its mirror image across the wall.
// Those starting at z above -10 have to go round the wall's end, into the way of the others. After
// 250 frames, 5 s, even the fastest has covered at most 20 of its 24 units, so the positions are
// taken in mid-crossing.
std::vector<Vec3> crossingRun() {
    WallScene s;
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 6; ++i) {
        float z = -16.0f + 2.0f * static_cast<float>(i);
        agents.push_back(s.agent("A" + std::to_string(i), {-12, 0, z}, 3.0f + 0.2f * static_cast<float>(i)));
        agents.push_back(s.agent("B" + std::to_string(i), {12, 0, z + 1}, 3.5f));
    }
    for (size_t i = 0; i < agents.size(); ++i) {
        Vec3 from = agents[i]->gameObject()->position();
        agents[i]->SetDestination({-from.x, 0, from.z});
    }
    s.run(250);
    std::vector<Vec3> out;
    // Positions are copied out because the agents are gone with the scene when this function
    // returns.
    for (NavAgent* a : agents) out.push_back(a->gameObject()->position());
    return out;
}

TEST(Navigation, CrowdsMoveIdenticallyInTwoRuns) {
    std::vector<Vec3> a = crossingRun(), b = crossingRun();
    // Equal to the last bit, with no tolerance: a small difference in the order or rounding of the
    // crowd's steps would grow over 250 frames.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
    for (size_t i = 0; i + 1 < a.size(); ++i) EXPECT_GT(Distance(a[i], a[i + 1]), 0.5f);  // they kept apart
}

TEST(Navigation, WarpAndMovesByCodeRelocateTheAgent) {
    WallScene s;
    NavAgent* a = s.agent("Officer", {-5, 3, 5});  // above the ground: placed on it
    s.run(1);
    EXPECT_NEAR(a->gameObject()->position().y, 0.0f, 0.15f);
    EXPECT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->Warp({-8, 0, -8}));
    // Read without running a frame: Warp has to move the object at once.
    EXPECT_LT(Distance(a->gameObject()->position(), {-8, 0, -8}), 0.15f);
    a->SetDestination({-8, 0, 8});
    s.run(10);
    a->gameObject()->setPosition({-15, 0, 0});  // a teleport by code: carries on from there
    // The way from the new place is about 10.6 units and 200 frames allow 16. The destination is
    // not set again, so it has to survive the teleport.
    s.run(200);
    EXPECT_LT(Distance(a->gameObject()->position(), {-8, 0, 8}), 0.1f);
}

TEST(Navigation, BrokenSettingsAndEmptyScenesAreReportedNotFatal) {
    // A bare PhysicsScene, not a WallScene: with no boxes in it, the build still fails once the
    // cell size is valid, now for lack of geometry.
    PhysicsScene s;
    auto* m = s.add<NavigationMesh>(s.eng.CreateObject("Navigation"));
    m->cellSize = 0;
    GameObject* o = s.eng.CreateObject("Agent");
    NavAgent* a = s.add<NavAgent>(o);
    s.run(3);
    EXPECT_FALSE(a->SetDestination({1, 0, 1}));
    ASSERT_FALSE(s.eng.log().errors().empty());
    EXPECT_NE(s.eng.log().errors().front().find("navigation mesh: cell sizes"), std::string::npos);
    m->cellSize = 0.25f;
    m->Build();  // still nothing to walk on
    EXPECT_NE(s.eng.log().errors().back().find("no geometry"), std::string::npos);
    EXPECT_FALSE(Navigation::Of(s.eng).hasMesh());

    // Ground triangles facing down are not walkable.
    NavMeshSettings settings;
    // The order of the corners decides the facing: for 0, 1, 2 the edges (10, 0, 0) and (10, 0,
    // 10) have the cross product (0, -100, 0), which points down. The second build swaps two
    // corners of each triangle and so turns the same square face up.
    auto r = NavMeshBuilder::Build({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 1, 2, 0, 2, 3}, settings);
    EXPECT_FALSE(r.mesh);
    EXPECT_NE(r.error.find("no walkable surface"), std::string::npos) << r.error;
    auto up = NavMeshBuilder::Build({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2}, settings);
    EXPECT_TRUE(up.mesh);
    EXPECT_GT(up.polygons, 0);
}

}  // namespace
}  // namespace bl::test
