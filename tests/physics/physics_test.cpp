#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "physics_fixture.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/SphereCollider.h"

namespace bl::test {
namespace {

std::vector<std::string> linesWith(const std::string& word) {
    std::vector<std::string> out;
    for (const std::string& l : ContactLog::Lines())
        if (l.find(word) != std::string::npos) out.push_back(l);
    return out;
}

TEST(Physics, DynamicCubeFallsAndRestsOnTheGround) {
    PhysicsScene s;
    s.ground();
    GameObject* c = s.cube("Cube", {0, 5, 0});
    s.run(40);
    EXPECT_LT(c->position().y, 4.0f);  // falling
    s.run(160);
    EXPECT_NEAR(c->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(c->position().x, 0.0f, 1e-3f);
    EXPECT_LT(c->GetComponent<RigidBody>()->velocity().magnitude(), 0.05f);
    EXPECT_LT(Angle(c->rotation(), Quat::identity()), 0.5f);
}

TEST(Physics, ForcesAndImpulsesChangeVelocityByTheirMode) {
    struct Case {
        ForceMode mode;
        float mass;
        float amount;
        float launch;  // vertical velocity after one step, before gravity
    };
    const Case cases[] = {
        {ForceMode::Impulse, 1, 8, 8},         {ForceMode::Impulse, 2, 8, 4},
        {ForceMode::VelocityChange, 2, 8, 8},  {ForceMode::Force, 2, 400, 4},
        {ForceMode::Acceleration, 2, 400, 8},
    };
    for (const Case& k : cases) {
        PhysicsScene s;
        GameObject* o = s.cube("Body", {0, 10, 0});
        auto* rb = o->GetComponent<RigidBody>();
        rb->mass = k.mass;
        s.run(1);
        float before = rb->velocity().y;
        rb->AddForce({0, k.amount, 0}, k.mode);
        s.run(1);
        EXPECT_NEAR(rb->velocity().y - before, k.launch - 9.81f * 0.02f, 1e-4f) << static_cast<int>(k.mode);
    }
    // An impulse changes the velocity at once: 8 straight up on mass 1 reads 8.
    PhysicsScene s;
    auto* rb = s.cube("Body", {0, 10, 0})->GetComponent<RigidBody>();
    rb->AddImpulse({0, 8, 0});
    EXPECT_FLOAT_EQ(rb->velocity().y, 8.0f);
    s.run(1);
    EXPECT_NEAR(rb->velocity().y, 8.0f - 9.81f * 0.02f, 1e-5f);
}

TEST(Physics, MoverThroughATriggerEntersAndExitsOnceOnBothParties) {
    PhysicsScene s;
    s.ground();
    GameObject* t = s.box("Ring", {5, 1, 0}, {2, 2, 2}, true);
    GameObject* m = s.mover("Bus", {0, 0.02f, 0});
    s.log(t);
    s.log(m);
    auto* mv = m->GetComponent<CapsuleMover>();
    for (int i = 0; i < 50; ++i) {  // to x = 5: inside
        mv->Move({0.1f, -0.05f, 0});
        s.run(1);
    }
    EXPECT_EQ(linesWith("Ring"), (std::vector<std::string>{"Ring enter Bus", "Bus enter Ring"}));
    for (int i = 0; i < 30; ++i) {  // stays inside, also without moving
        if (i < 10) mv->Move({0.01f, -0.05f, 0});
        s.run(1);
    }
    EXPECT_EQ(linesWith("Ring").size(), 2u);
    for (int i = 0; i < 50; ++i) {  // out the far side
        mv->Move({0.1f, -0.05f, 0});
        s.run(1);
    }
    EXPECT_EQ(linesWith("Ring"), (std::vector<std::string>{"Ring enter Bus", "Bus enter Ring", "Ring exit Bus",
                                                         "Bus exit Ring"}));
    EXPECT_TRUE(mv->isGrounded());
}

TEST(Physics, MoverStopsAtASolidBoxAndBothGetOneCollisionHook) {
    PhysicsScene s;
    s.ground();
    GameObject* wall = s.box("Wall", {3, 1, 0}, {1, 2, 4});
    GameObject* m = s.mover("Bus", {0, 0.02f, 0});
    s.log(wall);
    s.log(m);
    auto* mv = m->GetComponent<CapsuleMover>();
    for (int i = 0; i < 40; ++i) {
        mv->Move({0.1f, 0, 0.02f});
        s.run(1);
    }
    // Stopped a skin's width before the wall face at x = 2.5, sliding along it in z.
    EXPECT_NEAR(m->position().x, 2.5f - 0.5f - mv->skinWidth, 0.01f);
    EXPECT_GT(m->position().z, 0.7f);
    EXPECT_EQ(linesWith("Wall"), (std::vector<std::string>{"Wall hit Bus", "Bus hit Wall"}));
    EXPECT_TRUE(mv->collisionFlags() & CapsuleMover::Sides);
}

TEST(Physics, MoverClimbsLowStepsButNotWalls) {
    PhysicsScene s;
    s.ground();
    s.box("Kerb", {3, 0.1f, 0}, {2, 0.2f, 4});
    s.box("Wall", {3, 0.5f, 3}, {2, 1.0f, 1});
    GameObject* a = s.mover("A", {0, 0, 0});
    GameObject* b = s.mover("B", {0, 0, 3});
    for (int i = 0; i < 35; ++i) {
        a->GetComponent<CapsuleMover>()->Move({0.1f, -0.1f, 0});
        b->GetComponent<CapsuleMover>()->Move({0.1f, -0.1f, 0});
        s.run(1);
    }
    EXPECT_NEAR(a->position().x, 3.5f, 0.01f);
    EXPECT_NEAR(a->position().y - 1.0f, 0.2f + a->GetComponent<CapsuleMover>()->skinWidth, 0.01f);
    EXPECT_TRUE(a->GetComponent<CapsuleMover>()->isGrounded());
    EXPECT_LT(b->position().x, 2.0f - 0.49f);
}

TEST(Physics, KinematicSwitchStopsABodyAndReleasesIt) {
    PhysicsScene s;
    GameObject* c = s.cube("Cube", {0, 50, 0});
    auto* rb = c->GetComponent<RigidBody>();
    s.run(20);
    EXPECT_LT(rb->velocity().y, -3.0f);
    rb->setKinematic(true);
    s.run(1);
    Vec3 held = c->position();
    s.run(20);
    EXPECT_EQ(c->position(), held);
    EXPECT_EQ(rb->velocity(), Vec3{});
    rb->AddImpulse({0, 100, 0});  // ignored while kinematic
    c->setPosition({4, 40, 0});   // follows its object
    s.run(1);
    EXPECT_EQ(c->position(), (Vec3{4, 40, 0}));
    rb->isKinematic = false;      // a plain field write counts too
    s.run(1);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-4f);  // falls again from rest
}

TEST(Physics, ABodyMadeThisFrameKeepsWhatCodeSetsBeforeItsFirstStep) {
    // Spawned and set moving in the same frame, before any step has taken the body in.
    PhysicsScene s;
    GameObject* c = s.cube("Cube", {0, 50, 0});
    auto* rb = c->GetComponent<RigidBody>();
    rb->freezeRotation = true;
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_EQ(rb->worldCenterOfMass(), Vec3(0, 50, 0));
    rb->setVelocity({3, 0, 0});
    rb->setAngularVelocity({0, 2, 0});
    EXPECT_EQ(rb->velocity(), Vec3(3, 0, 0));
    EXPECT_EQ(rb->angularVelocity(), Vec3(0, 2, 0));
    rb->AddForce({0, 4, 0}, ForceMode::VelocityChange);  // builds the body, keeping the velocity
    EXPECT_EQ(rb->velocity(), Vec3(3, 4, 0));
    s.run(1);
    EXPECT_NEAR(rb->velocity().x, 3.0f, 1e-5f);
    EXPECT_NEAR(rb->velocity().y, 4.0f - 9.81f * 0.02f, 1e-4f);
    EXPECT_EQ(rb->angularVelocity(), Vec3(0, 0, 0));  // frozen rotation drops the spin it was given
    EXPECT_NEAR(c->position().x, 3.0f * 0.02f, 1e-4f);
}

TEST(Physics, ImpulseRightAfterAKinematicSwitchIsKept) {
    // A figure going limp is made dynamic and kicked in the same call, between two steps.
    PhysicsScene s;
    GameObject* c = s.cube("Cube", {0, 50, 0});
    auto* rb = c->GetComponent<RigidBody>();
    rb->setKinematic(true);
    s.run(3);
    rb->setKinematic(false);
    rb->AddImpulse({0, 0, -10});
    s.run(1);
    EXPECT_NEAR(rb->velocity().z, -10.0f, 1e-3f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-4f);  // from rest, then one step of gravity
}

TEST(Physics, RaycastHitsTheNearestSolidWithinItsLengthAndLayers) {
    PhysicsScene s;
    s.box("Target", {0, 1, 10}, {2, 2, 2});
    s.box("Mist", {0, 1, 5}, {2, 2, 2}, true);   // triggers are never hit
    s.box("Far", {0, 1, 20}, {2, 2, 2});
    s.box("Hidden", {0, 1, 7}, {2, 2, 2}, false, 2);  // layer 2 is skipped by default
    GameObject* muzzle = s.eng.CreateObject("Muzzle");
    muzzle->localPosition = {0, 1, 0};
    PhysicsWorld& w = s.world();

    RaycastHit hit;
    ASSERT_TRUE(w.Raycast(muzzle->position(), muzzle->forward(), 15, &hit));
    EXPECT_EQ(hit.gameObject->name(), "Target");
    EXPECT_NEAR(hit.point.z, 9.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_FALSE(w.Raycast(muzzle->position(), muzzle->forward(), 8.5f, &hit));  // ends short of it
    ASSERT_TRUE(w.Raycast(muzzle->position(), muzzle->forward(), 15, kAllLayers, &hit));
    EXPECT_EQ(hit.gameObject->name(), "Hidden");
    ASSERT_TRUE(w.Raycast(muzzle->position(), muzzle->forward(), 50, ~(1 << 0), &hit));
    EXPECT_EQ(hit.gameObject->name(), "Hidden");
    EXPECT_FALSE(w.Raycast({0, 1, 10}, {0, 0, -1}, 3, &hit));  // starting inside: not that box
}

TEST(Physics, CollidersFollowTheirObjectsMovesAndScale) {
    PhysicsScene s;
    GameObject* b = s.box("Box", {0, 0, 10}, {1, 1, 1});
    PhysicsWorld& w = s.world();
    RaycastHit hit;
    b->localScale = {4, 4, 4};
    b->localPosition = {0, 0, 20};
    s.run(1);
    ASSERT_TRUE(w.Raycast({0, 0, 0}, {0, 0, 1}, 100, &hit));
    EXPECT_NEAR(hit.point.z, 18.0f, 1e-3f);
    b->GetComponent<BoxCollider>()->center = {0, 0, -1};  // in the object's (scaled) space
    s.run(1);
    ASSERT_TRUE(w.Raycast({0, 0, 0}, {0, 0, 1}, 100, &hit));
    EXPECT_NEAR(hit.point.z, 14.0f, 1e-3f);
}

TEST(Physics, LayerMatrixKeepsExplosionCubesFromBlockingAMover) {
    for (int layer : {7, 0}) {
        PhysicsScene s;
        s.ground();
        GameObject* c = s.cube("Cube", {3, 0.5f, 0}, layer);
        GameObject* m = s.mover("Bus", {0, 0.02f, 0});
        s.log(m);
        s.run(30);  // the cube settles
        auto* mv = m->GetComponent<CapsuleMover>();
        for (int i = 0; i < 60; ++i) {
            mv->Move({0.1f, -0.05f, 0});
            s.run(1);
        }
        if (layer == 7) {
            EXPECT_NEAR(m->position().x, 6.0f, 1e-3f);
            EXPECT_TRUE(linesWith("Cube").empty());
        } else {
            EXPECT_LT(m->position().x, 3.0f);
            EXPECT_EQ(linesWith("Cube"), (std::vector<std::string>{"Bus hit Cube"}));
        }
        (void)c;
    }
    EXPECT_TRUE(PhysicsScene().world().layers().Collide(7, 0));  // cubes still land on the ground
    EXPECT_FALSE(PhysicsScene().world().layers().Collide(7, 7));
}

// One object with two triggers, the larger leaving out layer 10, and a wall leaving it out too:
// a mover on layer 10 meets only the smaller trigger and passes through the wall; one on
// layer 0 meets both triggers and stops at the wall.
TEST(Physics, AColliderLeavesOutTheLayersItExcludes) {
    for (int layer : {0, 10}) {
        SCOPED_TRACE(layer);
        PhysicsScene s;
        s.ground();
        GameObject* car = s.box("Car", {5, 1, 0}, {2, 2, 2}, true);
        auto* outer = s.add<BoxCollider>(car);
        outer->isTrigger = true;
        outer->size = {3, 2, 3};
        outer->excludeLayers = 1 << 10;
        GameObject* wall = s.box("Wall", {12, 1, 0}, {1, 2, 4});
        wall->GetComponent<BoxCollider>()->excludeLayers = 1 << 10;
        GameObject* m = s.mover("Walker", {0, 0.02f, 0});
        m->layer = layer;
        s.log(m);
        auto* mv = m->GetComponent<CapsuleMover>();
        for (int i = 0; i < 140; ++i) {
            mv->Move({0.1f, -0.05f, 0});
            s.run(1);
        }
        const auto enters = linesWith("Walker enter Car");
        if (layer == 10) {
            EXPECT_EQ(enters.size(), 1u);
            EXPECT_NEAR(m->position().x, 14.0f, 1e-3f);
            EXPECT_TRUE(linesWith("Wall").empty());
        } else {
            EXPECT_EQ(enters.size(), 2u);
            EXPECT_LT(m->position().x, 11.5f);
            EXPECT_EQ(linesWith("Walker hit Wall").size(), 1u);
        }
    }
}

TEST(Physics, StaticTriggerSeesABodyFallingIntoItAndAMovedStaticCollider) {
    PhysicsScene s;
    GameObject* zone = s.box("Zone", {0, 0, 0}, {4, 2, 4}, true);
    s.log(zone);
    s.cube("Cube", {0, 6, 0});
    GameObject* car = s.box("Car", {20, 0, 0}, {1, 1, 2});  // a static collider moved by code
    s.run(60);
    EXPECT_EQ(linesWith("Cube").front(), "Zone enter Cube");
    for (int i = 0; i < 20; ++i) {
        car->localPosition.x -= 1.0f;
        s.run(1);
    }
    EXPECT_EQ(linesWith("Car"), (std::vector<std::string>{"Zone enter Car"}));
}

TEST(Physics, ADisabledOrDestroyedColliderLeavesItsPairsSilently) {
    PhysicsScene s;
    GameObject* zone = s.box("Zone", {0, 1, 0}, {4, 2, 4}, true);
    GameObject* a = s.mover("A", {0, 0, 0});
    GameObject* b = s.mover("B", {1, 0, 0});
    s.log(zone);
    s.run(2);
    ASSERT_EQ(ContactLog::Lines().size(), 2u);
    a->SetActive(false);
    a->GetComponent<CapsuleMover>();  // still there, just inactive
    b->GetComponent<CapsuleMover>()->setEnabled(false);
    s.run(3);
    EXPECT_EQ(ContactLog::Lines().size(), 2u);  // no exit hooks
    a->SetActive(true);
    s.run(1);
    EXPECT_EQ(ContactLog::Lines().back(), "Zone enter A");  // back in: a new pair
    s.eng.Destroy(a);
    s.eng.Destroy(zone->GetComponent<BoxCollider>());
    s.run(3);
    EXPECT_EQ(ContactLog::Lines().size(), 3u);
    EXPECT_EQ(s.world().touchingPairs(), 0u);
}

// Deactivates its own object when the other party comes in (hooks that change the scene).
class Deactivator : public Component {
public:
    void OnTriggerEnter(Collider&) override { gameObject()->SetActive(false); }
    BL_COMPONENT(Deactivator)
};
void Deactivator::Describe(TypeBuilder<Deactivator>&) {}
BL_REGISTER(Deactivator)

TEST(Physics, HooksThatDeactivateOrSwitchCollidersTakeEffectSafely) {
    PhysicsScene s;
    GameObject* a = s.box("A", {0, 1, 0}, {2, 2, 2}, true);
    GameObject* b = s.box("B", {0, 1, 0}, {2, 2, 2}, true);
    s.add<Deactivator>(a);
    s.log(b);
    s.mover("M", {0, 0, 0});
    s.run(3);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(linesWith("B"), (std::vector<std::string>{"B enter M"}));

    // A trigger turned solid starts a collision, and a solid turned trigger a trigger pair.
    PhysicsScene t;
    GameObject* car = t.box("Car", {0, 1, 0}, {2, 2, 2}, true);
    GameObject* m = t.mover("M", {0, 0, 0});
    t.log(car);
    t.run(2);
    car->GetComponent<BoxCollider>()->setTrigger(false);
    t.run(2);
    EXPECT_EQ(ContactLog::Lines(), (std::vector<std::string>{"Car enter M", "Car hit M"}));
    m->GetComponent<CapsuleMover>()->Move({5, 0, 0});  // gets out sideways (it was inside the box)
    t.run(2);
    EXPECT_EQ(ContactLog::Lines().size(), 2u);  // a collision has no exit hook
}

TEST(Physics, ExplosionPushesBodiesAwayWithLinearFallOff) {
    PhysicsScene s;
    s.world().setGravity({0, 0, 0});
    GameObject* near = s.cube("Near", {2, 0, 0});
    GameObject* far = s.cube("Far", {-5, 0, 0});
    GameObject* out = s.cube("Out", {0, 0, 12});
    s.run(1);
    for (GameObject* o : {near, far, out})
        o->GetComponent<RigidBody>()->AddExplosionForce(10, {0, 0, 0}, 10, 0, ForceMode::VelocityChange);
    // Distances are to the nearest point of each box: 1.5 and 4.5.
    EXPECT_NEAR(near->GetComponent<RigidBody>()->velocity().x, 10 * (1 - 0.15f), 1e-4f);
    EXPECT_NEAR(far->GetComponent<RigidBody>()->velocity().x, -10 * (1 - 0.45f), 1e-4f);
    EXPECT_EQ(out->GetComponent<RigidBody>()->velocity(), Vec3{});
    // An upward modifier moves the apparent centre down: the push lifts.
    GameObject* lifted = s.cube("Lifted", {0, 0, 3});
    lifted->GetComponent<RigidBody>()->AddExplosionForce(10, {0, 0, 0}, 0, 2.5f, ForceMode::VelocityChange);
    Vec3 v = lifted->GetComponent<RigidBody>()->velocity();
    EXPECT_NEAR(v.magnitude(), 10.0f, 1e-3f);
    EXPECT_NEAR(v.y, v.z, 1e-3f);
}

TEST(Physics, JointHoldsTwoBodiesTogether) {
    PhysicsScene s;
    s.ground();
    GameObject* hips = s.cube("Hips", {0, 3, 0});
    GameObject* leg = s.cube("Leg", {0, 1.8f, 0});
    leg->GetComponent<BoxCollider>()->size = {0.4f, 1.2f, 0.4f};
    auto* j = s.add<ConeTwistJoint>(leg);
    j->connectedBody = hips->GetComponent<RigidBody>();
    j->anchor = {0, 0.7f, 0};
    j->axis = {0, 1, 0};
    hips->GetComponent<RigidBody>()->AddImpulse({2, 0, 0});
    s.run(100);
    Vec3 anchorOnLeg = leg->TransformPoint({0, 0.7f, 0});
    Vec3 anchorOnHips = hips->TransformPoint({0, -0.5f, 0});
    EXPECT_LT(Distance(anchorOnLeg, anchorOnHips), 0.05f);
    EXPECT_GT(leg->position().x, 0.1f);  // the push on the hips carried the leg along
}

TEST(Physics, OtherShapesCollideAndOverlapQueriesFindThem) {
    PhysicsScene s;
    s.ground();
    GameObject* ball = s.eng.CreateObject("Ball");
    ball->localPosition = {0, 4, 0};
    s.add<SphereCollider>(ball)->radius = 0.5f;
    s.add<RigidBody>(ball);
    GameObject* pill = s.eng.CreateObject("Pill");
    pill->localPosition = {3, 4, 0};
    auto* cap = s.add<CapsuleCollider>(pill);
    cap->direction = 0;  // lying along x
    s.add<RigidBody>(pill);
    GameObject* ramp = s.eng.CreateObject("Ramp");
    ramp->localPosition = {-4, 0, 0};
    s.add<MeshCollider>(ramp)->SetTriangles({{-1, 0, -1}, {-1, 0, 1}, {1, 2, 1}, {1, 2, -1}}, {0, 1, 2, 0, 2, 3});
    s.run(150);
    EXPECT_NEAR(ball->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(pill->position().y, 0.5f, 0.02f);
    auto found = s.world().OverlapSphere({0, 0.5f, 0}, 0.6f);
    ASSERT_EQ(found.size(), 2u);  // the ground and the ball
    EXPECT_EQ(found[0]->name(), "Ground");
    EXPECT_EQ(found[1]->name(), "Ball");
    RaycastHit hit;
    ASSERT_TRUE(s.world().Raycast({-4, 5, 0}, {0, -1, 0}, 10, &hit));
    EXPECT_EQ(hit.gameObject->name(), "Ramp");
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
}

// A small figure: a trigger volume on the root, and hips, a leg and a head held by the
// animation (kinematic bodies with trigger colliders, on layer 8) until they go limp.
TEST(Physics, RagdollPartsGoLimpTogetherAndBusesPassThroughThem) {
    PhysicsScene s;
    s.ground();
    GameObject* root = s.box("Walker", {0, 1, 0}, {1, 2, 1}, true);
    s.log(root);
    auto part = [&](const std::string& name, GameObject* parent, Vec3 local) {
        GameObject* o = s.eng.CreateObject(name, parent);
        o->localPosition = local;
        o->layer = 8;
        s.add<RigidBody>(o)->isKinematic = true;
        auto* c = s.add<CapsuleCollider>(o);
        c->radius = 0.15f;
        c->height = 0.6f;
        c->isTrigger = true;
        return o;
    };
    GameObject* hips = part("Hips", root, {0, 0.2f, 0});
    GameObject* leg = part("Leg", hips, {0, -0.6f, 0});
    GameObject* head = part("Head", hips, {0, 0.6f, 0});
    for (auto [child, anchor] : {std::pair{leg, Vec3{0, 0.3f, 0}}, std::pair{head, Vec3{0, -0.3f, 0}}}) {
        auto* j = s.add<ConeTwistJoint>(child);
        j->connectedBody = hips->GetComponent<RigidBody>();
        j->anchor = anchor;
        j->axis = {0, 1, 0};
    }
    s.run(10);
    EXPECT_EQ(hips->position(), (Vec3{0, 1.2f, 0}));  // held
    EXPECT_TRUE(ContactLog::Lines().empty());      // its own parts are not visitors

    root->layer = 8;
    for (GameObject* p : {hips, leg, head}) {
        p->GetComponent<RigidBody>()->isKinematic = false;
        p->GetComponent<Collider>()->setTrigger(false);
    }
    s.run(1);
    hips->GetComponent<RigidBody>()->AddImpulse({1.5f, 0, 0});
    s.run(150);
    EXPECT_LT(hips->position().y, 0.5f);
    EXPECT_LT(Distance(leg->TransformPoint({0, 0.3f, 0}), hips->TransformPoint({0, -0.3f, 0})), 0.05f);
    EXPECT_LT(Distance(head->TransformPoint({0, -0.3f, 0}), hips->TransformPoint({0, 0.3f, 0})), 0.05f);

    GameObject* bus = s.mover("Bus", {-4, 0.02f, hips->position().z});
    s.log(bus);
    for (int i = 0; i < 80; ++i) {
        bus->GetComponent<CapsuleMover>()->Move({0.1f, -0.05f, 0});
        s.run(1);
    }
    EXPECT_NEAR(bus->position().x, 4.0f, 1e-3f);  // straight through the limp figure
    EXPECT_EQ(linesWith("Hips").size(), 0u);
    EXPECT_EQ(linesWith("Walker enter Bus").size(), 1u);  // its trigger still sees the bus
}

std::vector<Vec3> pileRun() {
    PhysicsScene s;
    s.ground();
    std::vector<GameObject*> cubes;
    for (int i = 0; i < 24; ++i)
        cubes.push_back(s.cube("C" + std::to_string(i), {0.3f * (i % 3), 1.0f + 1.1f * static_cast<float>(i / 3), 0.2f * (i % 2)}));
    GameObject* m = s.mover("Bus", {-3, 0.02f, 0});
    for (int f = 0; f < 150; ++f) {
        m->GetComponent<CapsuleMover>()->Move({0.05f, -0.05f, 0});
        s.run(1);
    }
    std::vector<Vec3> out;
    for (GameObject* c : cubes) out.push_back(c->position());
    out.push_back(m->position());
    return out;
}

TEST(Physics, HeldPartsMeetOnlyWhatMovesUntilTheyAreLetGo) {
    // Two figures' limbs held by their animation (triggers on kinematic bodies) overlap each
    // other, a static kerb and a static trigger zone: none of those pairs exists. A box moved
    // by code still meets them. Let go (dynamic, still a trigger), a limb meets the static ones
    // and the other limb from the next step on.
    PhysicsScene s;
    auto limb = [&](const std::string& name, Vec3 pos) {
        GameObject* o = s.eng.CreateObject(name);
        o->localPosition = pos;
        s.add<RigidBody>(o)->isKinematic = true;
        auto* c = s.add<BoxCollider>(o);
        c->size = {0.4f, 0.4f, 0.4f};
        c->isTrigger = true;
        s.log(o);
        return o;
    };
    GameObject* a = limb("LimbA", {0, 0.5f, 0});
    limb("LimbB", {0.2f, 0.5f, 0});
    s.log(s.box("Kerb", {0, 0, 0}, {2, 1, 2}));
    s.log(s.box("Zone", {0, 0.5f, 0}, {3, 3, 3}, true));
    s.run(5);
    EXPECT_TRUE(linesWith("Limb").empty());

    GameObject* cart = s.box("Cart", {6, 0.5f, 0}, {1, 1, 1});  // moved by code from now on
    for (int i = 0; i < 6; ++i) {
        cart->localPosition.x -= 1.0f;
        s.run(1);
    }
    EXPECT_EQ(linesWith("LimbA enter Cart").size(), 1u);
    for (const std::string& line : linesWith("Limb")) EXPECT_NE(line.find("Cart"), std::string::npos) << line;

    ContactLog::Lines().clear();
    a->GetComponent<RigidBody>()->setKinematic(false);
    a->GetComponent<RigidBody>()->useGravity = false;
    s.run(1);
    for (const char* line : {"LimbA enter Kerb", "LimbA enter Zone", "LimbA enter LimbB"})
        EXPECT_EQ(linesWith(line).size(), 1u) << line;
}

TEST(Physics, ABodyMeetsOthersFromItsFirstSolidOnAndNotAfterItsLast) {
    // A body without solids meets nothing, and its moves find no pairs; given a solid it lands
    // on the ground like any body, and left without one it falls through.
    PhysicsScene s;
    s.log(s.ground());
    GameObject* o = s.eng.CreateObject("Crate");
    o->localPosition = {0, 3, 0};
    s.add<RigidBody>(o)->isKinematic = true;
    s.run(3);
    o->localPosition = {0, 0.2f, 0};  // through the ground while it has no solid
    s.run(3);
    EXPECT_TRUE(ContactLog::Lines().empty());
    o->localPosition = {0, 3, 0};
    o->GetComponent<RigidBody>()->isKinematic = false;
    auto* box = s.add<BoxCollider>(o);
    s.run(120);
    EXPECT_NEAR(o->position().y, 0.5f, 0.02f);
    EXPECT_EQ(linesWith("Crate"), (std::vector<std::string>{"Ground hit Crate"}));
    box->setEnabled(false);
    s.run(30);
    EXPECT_LT(o->position().y, -1.0f);
}

TEST(Physics, TwoRunsOfTheSameSceneGiveIdenticalPositions) {
    std::vector<Vec3> a = pileRun(), b = pileRun();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

// A pile spawned in one frame, each cube pushed as it is made, with static boxes made among
// them, and now and then a cube pushed earlier given a second collider (its body is rebuilt
// while it may still be waiting to go in). `oneByOne` takes each body into the simulation at
// once (a query after each push); the other run lets the pushes' bodies go in together.
// Bullet must meet the same calls in the same order either way, so the two runs end with the
// same bits.
std::vector<Vec3> pushedPileRun(bool oneByOne) {
    PhysicsScene s;
    s.ground();
    std::vector<GameObject*> cubes;
    for (int i = 0; i < 24; ++i) {
        GameObject* c = s.cube("C" + std::to_string(i), {0.3f * (i % 3), 1.0f + 1.1f * static_cast<float>(i / 3), 0.2f * (i % 2)});
        c->GetComponent<RigidBody>()->AddImpulse({0.5f * static_cast<float>(i % 5) - 1.0f, 0.5f, 0.3f * static_cast<float>(i % 3)});
        if (oneByOne) s.world().Raycast({0, -100, 0}, {0, -1, 0}, 1);
        if (i % 5 == 4) {  // posts round the pile, which its cubes fall against
            const Vec3 at[] = {{1.2f, 0.5f, 0}, {-0.8f, 0.5f, 0}, {0.3f, 0.5f, 1.0f}, {0.3f, 0.5f, -0.8f}};
            s.box("Post" + std::to_string(i), at[i / 5], {0.4f, 1, 0.4f});
        }
        if (i % 7 == 6) {  // a knob on the cube before, rebuilt by the next cube's push
            auto* knob = s.add<SphereCollider>(cubes.back());
            knob->radius = 0.2f;
            knob->center = {0, 0.5f, 0};
        }
        cubes.push_back(c);
    }
    s.run(150);
    std::vector<Vec3> out;
    for (GameObject* c : cubes) out.push_back(c->position());
    return out;
}

TEST(Physics, ABurstOfPushedBodiesGoesInAsItWouldBodyByBody) {
    std::vector<Vec3> together = pushedPileRun(false), oneByOne = pushedPileRun(true);
    ASSERT_EQ(together.size(), oneByOne.size());
    for (size_t i = 0; i < together.size(); ++i) EXPECT_EQ(together[i], oneByOne[i]) << i;
    EXPECT_NE(together[0], together[23]);  // the pile moved apart
}

TEST(Physics, SceneFilesSetPhysicsFieldsByName) {
    std::string path = ::testing::TempDir() + "physics_scene.json";
    {
        std::ofstream f(path);
        f << R"({"objects": [
          {"name": "Ground", "position": [0, -0.5, 0], "components": [
             {"type": "BoxCollider", "fields": {"size": [50, 1, 50]}}]},
          {"name": "Crate", "position": [0, 3, 0], "layer": 7, "components": [
             {"type": "BoxCollider", "fields": {"size": [2, 2, 2], "center": [0, 0, 0]}},
             {"type": "RigidBody", "fields": {"mass": 3, "drag": 0.5, "useGravity": true, "isKinematic": false}}]},
          {"name": "Bus", "position": [5, 1.01, 0], "components": [
             {"type": "CapsuleMover", "fields": {"radius": 0.6, "height": 2, "stepOffset": 0.2, "slopeLimit": 40}},
             {"type": "SphereCollider", "fields": {"radius": 2, "isTrigger": true}}]}
        ]})";
    }
    PhysicsScene s;
    s.eng.LoadSceneNow(path);
    s.run(150);
    GameObject* crate = s.eng.Find("Crate");
    EXPECT_NEAR(crate->position().y, 1.0f, 0.02f);
    EXPECT_FLOAT_EQ(crate->GetComponent<RigidBody>()->mass, 3.0f);
    EXPECT_FLOAT_EQ(s.eng.Find("Bus")->GetComponent<CapsuleMover>()->radius, 0.6f);
}

TEST(Physics, LayerFileErrorsNameTheFileAndEntry) {
    const std::pair<const char*, const char*> bad[] = {
        {R"({"ignore": [[7]]})", "\"ignore\"[0]: expected a pair of layers"},
        {R"({"ignore": [[7, "Nope"]]})", "no layer named \"Nope\""},
        {R"({"layers": {"40": "X"}})", "\"40\" is not a layer number"},
        {R"({"moverPassThrough": [32]})", "layer 32 is not 0 to 31"},
        {R"({"colour": 1})", "unknown key \"colour\""},
        {R"({"touchOnly": {"Nope": [0]}})", "\"touchOnly\": \"Nope\": no layer named \"Nope\""},
        {R"({"touchOnly": {"3": 0}})", "\"touchOnly\": \"3\": expected an array of layers"},
    };
    for (auto [text, message] : bad) {
        PhysicsLayers l;
        try {
            l.LoadJson(Json::parse(text), "layers.json");
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("layers.json: "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
        EXPECT_TRUE(l.Collide(7, 7));  // unchanged
    }
    PhysicsLayers l;
    l.LoadJson(Json::parse(R"({"layers": {"3": "Water"}, "ignore": [["Water", 5]], "raycastIgnore": [3]})"), "x");
    EXPECT_FALSE(l.Collide(5, 3));
    EXPECT_TRUE(l.Collide(3, 3));
    EXPECT_EQ(l.NameToLayer("Water"), 3);
    EXPECT_EQ(l.defaultRaycastMask(), ~(1u << 3));

    // A layer that touches only the ones listed for it, itself included only when listed.
    PhysicsLayers only;
    only.LoadJson(Json::parse(R"({"layers": {"10": "Fish", "11": "Net"}, "touchOnly": {"Net": ["Fish", 4]}})"), "x");
    for (int other = 0; other < 32; ++other)
        EXPECT_EQ(only.Collide(11, other), other == 10 || other == 4) << other;
    EXPECT_TRUE(only.Collide(10, 0)) << "the listed layer keeps touching the rest";
}

}  // namespace
}  // namespace bl::test

namespace bl::test {
namespace {

// The step reads only placements that changed: a move anywhere up the chain, written straight
// into a local field, still reaches the simulation.
TEST(Physics, MovesUpTheParentChainReachCollidersAndBodies) {
    PhysicsScene s;
    s.ground();
    GameObject* holder = s.eng.CreateObject("Holder");
    GameObject* b = s.box("Box", {0, 0, 10}, {1, 1, 1});
    b->SetParent(holder, true);
    GameObject* c = s.cube("Cube", {5, 0.5f, 0});
    s.run(200);  // the cube comes to rest and falls asleep
    ASSERT_TRUE(c->GetComponent<RigidBody>()->IsSleeping());
    PhysicsWorld& w = s.world();
    RaycastHit hit;
    holder->localPosition.z = 10;  // the box's parent moves: the box is now at z = 20
    c->localPosition.y = 3;        // a sleeping body moved by code
    s.run(1);
    ASSERT_TRUE(w.Raycast({0, 0, 0}, {0, 0, 1}, 100, &hit));
    EXPECT_NEAR(hit.point.z, 19.5f, 1e-3f);
    EXPECT_GT(c->position().y, 2.5f) << "the body went where its object was put";
    s.run(100);
    EXPECT_NEAR(c->position().y, 0.5f, 0.02f) << "and falls from there";
}

TEST(Physics, ANeverSleepingBodyStaysAwakeAtRest) {
    for (bool never : {false, true}) {
        SCOPED_TRACE(never ? "never sleeps" : "may sleep");
        PhysicsScene s;
        s.ground();
        GameObject* c = s.cube("Cube", {0, 0.5f, 0});
        c->GetComponent<RigidBody>()->neverSleep = never;
        s.run(300);
        EXPECT_EQ(c->GetComponent<RigidBody>()->IsSleeping(), !never);
        if (!never) continue;
        // Switched back, it falls asleep as any other body.
        c->GetComponent<RigidBody>()->neverSleep = false;
        s.run(300);
        EXPECT_TRUE(c->GetComponent<RigidBody>()->IsSleeping());
    }
}

}  // namespace
}  // namespace bl::test
