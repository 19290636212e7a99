// One busy frame of the physics and navigation services (1,000 dynamic cubes tumbling in piles,
// 200 trigger volumes, one capsule mover driving round through them, 40 agents crossing a
// field of obstacles), through our layer and through bare Bullet and Detour doing the same
// work, in the same run; then the ratio. Also the navigation mesh build of a town-sized scene.
//
// Each iteration builds a fresh scene (not timed), runs 5 frames, then times 50 frames.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/Navigation.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace bl {

// ---------------------------------------------------------------- the shared layout

constexpr int kWarmFrames = 5;
// One benchmark iteration is this many steps, so a reported time covers 50 frames (one simulated
// second at kDt), not a single frame.
constexpr int kTimedFrames = 50;
constexpr float kDt = 0.02f;

// Both sides build their scenes from these same numbers, so a change here moves both and keeps the
// ratio fair. Sizes are full side lengths; Bullet's box shapes and the box lambda in triangles()
// take half sizes.
struct Layout {
    struct Box {
        Vec3 centre, size;
    };
    std::vector<Box> obstacles;   // static solids (and navigation obstacles)
    std::vector<Vec3> cubes;      // 1,000 unit cubes in 100 columns
    std::vector<Vec3> triggers;   // 200 trigger boxes of 2 x 2 x 2
    std::vector<std::pair<Vec3, Vec3>> agents;  // 40 agents: start, destination
    Vec3 moverFeet{20, 0.01f, 0};

    Layout() {
        // Sixteen boxes at x = -45, -15, 15, 45 and z = -30, -10, 10, 30. A centre at 1.5 with a
        // height of 3 stands them on the ground's top at y = 0.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                obstacles.push_back({{-45.0f + 30.0f * static_cast<float>(i), 1.5f, -30.0f + 20.0f * static_cast<float>(j)}, {4, 3, 4}});
        // k counts upwards in a column. Each cube sits 1.2 above the last, a gap of 0.2, and 0.07
        // further along x, so the tenth is 0.63 off the first, more than half a cube. That lean
        // makes the columns topple into piles instead of landing as neat stacks.
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                for (int k = 0; k < 10; ++k)
                    cubes.push_back({-7.5f + 1.5f * static_cast<float>(i) + 0.07f * static_cast<float>(k), 1.0f + 1.2f * static_cast<float>(k),
                                     -7.5f + 1.5f * static_cast<float>(j)});
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 10; ++j)
                triggers.push_back({-47.5f + 5.0f * static_cast<float>(i), 1.0f, -22.5f + 5.0f * static_cast<float>(j)});
        // Even agents start at z = -45 and odd ones at z = 45, each bound for the other side at
        // half its x, mirrored: agent 0 goes from (-58.5, 0, -45) to (29.25, 0, 45). The two
        // streams therefore meet head on among the obstacles.
        for (int i = 0; i < 40; ++i) {
            float x = -58.5f + 3.0f * static_cast<float>(i);
            float z = (i % 2) ? 45.0f : -45.0f;
            agents.push_back({{x, 0, z}, {-x * 0.5f, 0, -z}});
        }
    }

    // The navigation geometry: the ground and the obstacles as outward-facing boxes.
    void triangles(std::vector<Vec3>& verts, std::vector<int>& tris) const {
        // c is the centre and h the half size. The bits of a corner's number choose its signs, bit
        // 0 for x, bit 1 for y and bit 2 for z: corner 5 is (+x, -y, +z). base shifts the indices
        // past the boxes already in verts.
        auto box = [&](Vec3 c, Vec3 h) {
            int base = static_cast<int>(verts.size());
            for (int i = 0; i < 8; ++i) verts.push_back(c + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
            // The corner order in each row gives the face its outward normal. For the top, {2, 6,
            // 7, 3}, the edges 2-6 (+z) and 6-7 (+x) have a cross product along +y; reversing a
            // row would turn that face inwards. Each quad is split along its first and third
            // corners.
            static const int f[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}};
            for (auto& q : f) tris.insert(tris.end(), {base + q[0], base + q[1], base + q[2], base + q[0], base + q[2], base + q[3]});
        };
        box({0, -0.5f, 0}, {100, 0.5f, 100});
        for (const Box& b : obstacles) box(b.centre, b.size * 0.5f);
    }
};

// Built on the first call and shared by every scene after that. Nothing may change it, or later
// iterations would run on another scene than the first.
const Layout& layout() {
    static Layout l;
    return l;
}

// The mover's drive: round a circle of radius 20 at 8 units per second, with gravity.
Vec3 moverStep(int frame) {
    // 8 units per second on a radius of 20 is 0.4 radians per second, so a frame turns 0.008
    // radians and moves 0.16 units.
    float a = 0.4f * kDt * static_cast<float>(frame);
    // The direction of travel at angle a on the circle. At frame 0 it is +z, which fits the start
    // at (20, 0) in x and z. The path is made of steps and not of positions, so a mover that is
    // held up does not return to the circle.
    Vec3 tangent{-std::sin(a), 0, std::cos(a)};
    return tangent * (8.0f * kDt) + Vec3{0, -0.05f, 0};
}

// ---------------------------------------------------------------- our layer

class BenchTriggerCount : public Component {
public:
    // One count for all the triggers of a scene, and it outlives the scene: runFrames sets it to
    // zero before it builds the next one.
    static int Events;
    // Starts and ends both add one, as the bare side's comparison of pair lists does. Only the
    // trigger objects carry this component, so a cube in a trigger is not counted a second time
    // from the cube's side.
    void OnTriggerEnter(Collider&) override { ++Events; }
    void OnTriggerExit(Collider&) override { ++Events; }
    BL_COMPONENT(BenchTriggerCount)
};
int BenchTriggerCount::Events = 0;
void BenchTriggerCount::Describe(TypeBuilder<BenchTriggerCount>& t) { t.classField("Events", &BenchTriggerCount::Events); }
BL_REGISTER(BenchTriggerCount)

struct Ours {
    Engine eng{EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}};
    CapsuleMover* mover = nullptr;
    std::vector<NavAgent*> agents;
    // Entry i belongs to agents[i]: true while it walks to its destination, false on the way back
    // to its start.
    std::vector<bool> toDestination;
    int frame = 0;

    GameObject* box(Vec3 c, Vec3 size, bool trigger) {
        GameObject* o = eng.CreateObject("Box");
        o->localPosition = c;
        auto* b = static_cast<BoxCollider*>(eng.AddComponent(o, BoxCollider::StaticType()));
        b->size = size;
        b->isTrigger = trigger;
        return o;
    }

    Ours() {
        const Layout& l = layout();
        box({0, -0.5f, 0}, {200, 1, 200}, false);
        for (const auto& b : l.obstacles) box(b.centre, b.size, false);
        // box() returns the object so that a second component can go on it: the counter for
        // triggers here, a rigid body for the cubes below. The ground and the obstacles get
        // neither.
        for (Vec3 t : l.triggers) eng.AddComponent(box(t, {2, 2, 2}, true), BenchTriggerCount::StaticType());
        for (Vec3 c : l.cubes) eng.AddComponent(box(c, {1, 1, 1}, false), RigidBody::StaticType());
        GameObject* m = eng.CreateObject("Mover");
        // The layout gives the height of the feet, the object stands at the capsule's centre, one
        // unit higher. The bare side adds the same unit.
        m->localPosition = l.moverFeet + Vec3{0, 1, 0};
        mover = static_cast<CapsuleMover*>(eng.AddComponent(m, CapsuleMover::StaticType()));
        eng.AddComponent(eng.CreateObject("Navigation"), NavigationMesh::StaticType());
        for (const auto& [from, to] : l.agents) {
            GameObject* o = eng.CreateObject("Agent");
            o->localPosition = from;
            agents.push_back(static_cast<NavAgent*>(eng.AddComponent(o, NavAgent::StaticType())));
            agents.back()->SetDestination(to);
            toDestination.push_back(true);
        }
    }

    // What the engine's frame does for these services: the fixed step, the crowd, then the
    // behaviours' calls (the mover's move, agents turning round at the end of their walk).
    void step() {
        // The services are called directly and not through Engine::Frame, so the rest of the
        // engine's loop stays out of the time compared with the bare libraries.
        PhysicsWorld::Of(eng).FixedStep(eng, kDt);
        Navigation::Of(eng).PreFrame(eng, kDt);
        mover->Move(moverStep(frame++));
        const Layout& l = layout();
        // An agent without a path is passed over, so its remaining distance is not taken for an
        // arrival. The flag is flipped before the new target is chosen from it.
        for (size_t i = 0; i < agents.size(); ++i)
            if (agents[i]->hasPath() && agents[i]->remainingDistance() <= 0.0f) {
                toDestination[i] = !toDestination[i];
                agents[i]->SetDestination(toDestination[i] ? l.agents[i].second : l.agents[i].first);
            }
    }
};

// ---------------------------------------------------------------- bare Bullet and Detour

struct Bare {
    // The order of the members matters: the world keeps pointers to the configuration, dispatcher,
    // broadphase and solver, so they are declared before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Half sizes: (100, 0.5, 100) is the 200 x 1 x 200 ground of the other side. All bodies of a
    // kind share one shape, which must outlive their stay in the world.
    btBoxShape groundShape{btVector3(100, 0.5f, 100)};
    btBoxShape obstacleShape{btVector3(2, 1.5f, 2)};
    btBoxShape cubeShape{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape triggerShape{btVector3(1, 1, 1)};
    // Bullet's capsule height runs between the centres of the two end spheres, so this one is 1.0
    // + 2 x 0.52 = 2.04 tall and the sweeping one below 2.02.
    btCapsuleShape moverShape{0.52f, 1.0f};    // the pair-finding capsule, a skin larger
    btCapsuleShape sweeperShape{0.51f, 1.0f};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> cubes;
    btCollisionObject moverObj;
    btVector3 moverPos;
    // Whether the last downward sweep met something. The next move reads it to decide on stepping,
    // and the first move starts as if in the air.
    bool grounded = false;
    struct Pose {
        btVector3 p;
        btQuaternion q;
    };
    std::vector<Pose> poses;
    // Keys of the touching pairs, kept from one step to the next. previousPairs is always sorted,
    // because step() swaps in a list it has just sorted.
    std::vector<uint64_t> previousPairs, currentPairs;
    int triggerEvents = 0;
    int frame = 0;

    // The crowd works on this mesh through a plain pointer, so the destructor frees the crowd in
    // its body, before this member goes.
    bl::NavMeshPtr nav;
    dtCrowd* crowd = nullptr;
    // The crowd's own index for layout agent i; toDestination and agentPoses are in the same
    // order.
    std::vector<int> agentIdx;
    std::vector<bool> toDestination;
    std::vector<Vec3> agentPoses;

    void addStatic(const btBoxShape& shape, btVector3 at, bool trigger) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(const_cast<btBoxShape*>(&shape));
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        // With no contact response Bullet still finds a trigger's contacts, which step() reads,
        // but the solver does not push anything out of it.
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        // Bullet skips a pair when neither side is active. A static object marked asleep therefore
        // costs nothing under a cube that has gone to sleep, while an awake cube still collides
        // with it. Its bounds are not recomputed each step either, as forced updates are turned
        // off in the constructor.
        o->setActivationState(ISLAND_SLEEPING);
        // step() recognises triggers by the index 1. The mover has 2, and the cubes keep Bullet's
        // default of -1.
        o->setUserIndex(trigger ? 1 : 0);
        // The mask leaves out the static group, so the ground, obstacles and triggers form no
        // pairs among themselves, though many of them overlap or touch.
        world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        statics.push_back(std::move(o));
    }

    Bare() {
        const Layout& l = layout();
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        addStatic(groundShape, btVector3(0, -0.5f, 0), false);
        for (const auto& b : l.obstacles) addStatic(obstacleShape, btVector3(b.centre.x, b.centre.y, b.centre.z), false);
        for (Vec3 t : l.triggers) addStatic(triggerShape, btVector3(t.x, t.y, t.z), true);
        // Bullet multiplies the spin by (1 - damping)^dt each step. This value makes that factor 1
        // / (1 + 0.05 dt): at 0.02 s it is about 0.0488, and 0.9512^0.02 is 1 / 1.001. Changing
        // kDt changes the value with it.
        float angularDamping = 1.0f - std::pow(1.0f + 0.05f * kDt, -1.0f / kDt);
        for (Vec3 c : l.cubes) {
            btVector3 inertia;
            cubeShape.calculateLocalInertia(1, inertia);
            btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, &cubeShape, inertia);
            ci.m_friction = 0.6f;
            ci.m_restitution = 0;
            auto b = std::make_unique<btRigidBody>(ci);
            // Set before the body is added, so that the broadphase first sees the cube in its own
            // place and not at the origin.
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
            b->setDamping(0, angularDamping);
            world.addRigidBody(b.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            cubes.push_back(std::move(b));
        }
        poses.resize(cubes.size());
        moverPos = btVector3(l.moverFeet.x, l.moverFeet.y + 1, l.moverFeet.z);
        moverObj.setCollisionShape(&moverShape);
        moverObj.setWorldTransform(btTransform(btQuaternion::getIdentity(), moverPos));
        moverObj.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        // The mover has to stay active: against a sleeping trigger it is the only active side, and
        // without one the pair would be skipped.
        moverObj.setActivationState(DISABLE_DEACTIVATION);
        moverObj.setUserIndex(2);
        world.addCollisionObject(&moverObj, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);

        std::vector<Vec3> verts;
        std::vector<int> tris;
        l.triangles(verts, tris);
        nav = NavMeshBuilder::Build(verts, tris, NavMeshSettings{}).mesh;
        crowd = dtAllocCrowd();
        crowd->init(256, 2.0f, nav.get());
        // The crowd hands out its settings read-only, so slot 0 is copied, changed and put back.
        dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(0);
        p.velBias = 0.5f;
        p.adaptiveDivs = 5;
        p.adaptiveRings = 2;
        p.adaptiveDepth = 2;
        crowd->setObstacleAvoidanceParams(0, &p);
        for (const auto& [from, to] : l.agents) {
            // Zeroed first, which leaves the avoidance and filter types at 0: the slot set just
            // above, and the filter that moveTo() searches with.
            dtCrowdAgentParams ap{};
            ap.radius = 0.5f;
            ap.height = 2.0f;
            ap.maxAcceleration = 8;
            ap.maxSpeed = 3.5f;
            ap.collisionQueryRange = 6;
            ap.pathOptimizationRange = 15;
            ap.separationWeight = 2;
            ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                             DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
            // Detour reads three floats from this address, so Vec3 must keep x, y and z next to
            // each other.
            int idx = crowd->addAgent(&from.x, &ap);
            agentIdx.push_back(idx);
            toDestination.push_back(true);
            moveTo(idx, to);
        }
        agentPoses.resize(agentIdx.size());
    }
    ~Bare() {
        // The objects are members declared after the world and so are destroyed before it. They
        // are taken out here, or the world's own destructor would reach into freed objects.
        dtFreeCrowd(crowd);
        world.removeCollisionObject(&moverObj);
        for (auto& o : statics) world.removeCollisionObject(o.get());
        for (auto& b : cubes) world.removeRigidBody(b.get());
    }

    void moveTo(int idx, Vec3 p) {
        const float ext[3] = {2, 4, 2};
        dtPolyRef ref = 0;
        float pt[3];
        // Looks for the nearest polygon within 2 units sideways and 4 up or down. ref stays 0 when
        // there is none, and the agent then keeps the target it had.
        crowd->getNavMeshQuery()->findNearestPoly(&p.x, ext, crowd->getFilter(0), &ref, pt);
        if (ref) crowd->requestMoveTarget(idx, ref, pt);
    }

    struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
        const btCollisionObject* self;
        btVector3 dir;
        // The direction is normalised, so a and b must differ; sweep() returns early for a path
        // too short to have one.
        Sweep(const btCollisionObject* s, const btVector3& a, const btVector3& b)
            : ClosestConvexResultCallback(a, b), self(s), dir((b - a).normalized()) {}
        // Replaces Bullet's group and mask test entirely. The mover's own object would stop every
        // sweep at its start, and triggers must let it through.
        bool needsCollision(btBroadphaseProxy* p) const override {
            auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
            return o != self && !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool w) override {
            // A surface that the motion runs along or away from is no obstacle. Without this the
            // ground under the capsule would block a level move or a rise. The stored closest hit
            // is left as it was, so a real hit further on still counts. For the convex shapes used
            // here the normal is already in world space, whatever the field's name says.
            if (r.m_hitNormalLocal.dot(dir) >= -1e-3f) return r.m_hitFraction;
            return ClosestConvexResultCallback::addSingleResult(r, w);
        }
    };
    // Returns the free share of the path, from 0 to 1, with 1 for no hit or a path under about
    // 1e-7 long. The normal means something only when the result is below 1.
    float sweep(btVector3 from, btVector3 to, btVector3* normal = nullptr) {
        if ((to - from).length2() < 1e-14f) return 1;
        Sweep cb(&moverObj, from, to);
        world.convexSweepTest(&sweeperShape, btTransform(btQuaternion::getIdentity(), from),
                              btTransform(btQuaternion::getIdentity(), to), cb);
        if (normal) *normal = cb.m_hitNormalWorld;
        return cb.hasHit() ? cb.m_closestHitFraction : 1.0f;
    }
    struct Recover : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self;
        btVector3 push{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* p) const override {
            auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
            return o != self && !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            if (cp.getDistance() < -1e-4f) push += cp.m_normalWorldOnB * -cp.getDistance();
            return 0;
        }
    };

    // The same up / along / down sweeps as the capsule mover.
    void moveMover(Vec3 d) {
        btCollisionObject probe;
        probe.setCollisionShape(&sweeperShape);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), moverPos));
        Recover rc;
        rc.self = &moverObj;
        world.contactTest(&probe, rc);
        btVector3 horiz(d.x, 0, d.z);
        bool stepping = grounded;
        // A mover on the ground is first lifted by up to 0.3, so that the level sweep passes over
        // low edges. In the air it rises only by the upward part of d.
        float up = std::max(d.y, 0.0f) + (stepping ? 0.3f : 0.0f);
        float f = sweep(moverPos, moverPos + btVector3(0, up, 0));
        moverPos += btVector3(0, up * f, 0);
        // What was really gained under a ceiling; the downward sweep has to give back exactly this
        // much.
        float climbed = up * f;
        btVector3 rem = horiz;
        // Slides along what it meets, at most five times. If 0.16 is left and the sweep stops at a
        // quarter, 0.04 is moved and 0.12 remains; the part of that pointing into the surface is
        // removed and the rest is tried next.
        for (int i = 0; i < 5 && rem.length2() > 1e-12f; ++i) {
            btVector3 n;
            float g = sweep(moverPos, moverPos + rem, &n);
            moverPos += rem * g;
            if (g >= 1) break;
            rem *= 1 - g;
            rem -= n * rem.dot(n);
        }
        // On open ground with d.y = -0.05 this is 0.05 + 0.3 + 0.3 = 0.65: back down the climb,
        // the fall itself, and a further 0.3 so that the mover keeps contact when the ground drops
        // by a step.
        float down = std::max(-d.y, 0.0f) + climbed + (stepping ? 0.3f : 0.0f);
        float h = sweep(moverPos, moverPos - btVector3(0, down, 0));
        grounded = h < 1;
        moverPos -= btVector3(0, down * h, 0);
        moverObj.setWorldTransform(btTransform(btQuaternion::getIdentity(), moverPos));
        // The broadphase gets the new bounds at once, so queries made before the next step find
        // the mover where it now stands.
        world.updateSingleAabb(&moverObj);
    }

    void step() {
        // With 0 substeps Bullet takes one step of exactly kDt, instead of saving time up for its
        // own fixed step length.
        world.stepSimulation(kDt, 0);
        for (size_t i = 0; i < cubes.size(); ++i)
            if (cubes[i]->isActive()) poses[i] = {cubes[i]->getWorldTransform().getOrigin(), cubes[i]->getWorldTransform().getRotation()};
        // Touching pairs with a trigger in them, and their starts and ends.
        currentPairs.clear();
        for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            // Bullet keeps a manifold while two bounding boxes overlap, with or without contact.
            // Starting at the limit means that one without points, or with all its points 0.01 or
            // more apart, fails the test below and is not counted as touching.
            float best = 0.01f;
            for (int k = 0; k < m->getNumContacts(); ++k) best = std::min(best, m->getContactPoint(k).getDistance());
            if (best >= 0.01f) continue;
            auto a = reinterpret_cast<uintptr_t>(m->getBody0()), b = reinterpret_cast<uintptr_t>(m->getBody1());
            // The addresses are put in order first, so a pair has the same key whichever of its
            // bodies Bullet lists first in this step.
            uint64_t key = (static_cast<uint64_t>(std::min(a, b)) << 20) ^ std::max(a, b);
            // Trigger pairs are tagged in the low bit, so their starts and ends can be counted.
            bool trigger = m->getBody0()->getUserIndex() == 1 || m->getBody1()->getUserIndex() == 1;
            currentPairs.push_back((key << 1) | (trigger ? 1u : 0u));
        }
        std::sort(currentPairs.begin(), currentPairs.end());
        std::vector<uint64_t> changed;
        // Needs both lists sorted. A key in only one of them is a pair that began or ended in this
        // step: previous {4, 7} and current {7, 9} give {4, 9}, of which only the odd 9 is a
        // trigger pair and adds one.
        std::set_symmetric_difference(previousPairs.begin(), previousPairs.end(), currentPairs.begin(), currentPairs.end(),
                                      std::back_inserter(changed));
        for (uint64_t c : changed) triggerEvents += static_cast<int>(c & 1u);
        previousPairs.swap(currentPairs);

        crowd->update(kDt, nullptr);
        const Layout& l = layout();
        for (size_t i = 0; i < agentIdx.size(); ++i) {
            const dtCrowdAgent* ag = crowd->getAgent(agentIdx[i]);
            agentPoses[i] = {ag->npos[0], ag->npos[1], ag->npos[2]};
            // The last known corner need not be the end of the walk, as the crowd looks only a few
            // corners ahead, hence the flag. The count is tested first because without corners the
            // index would be -1. Corners are stored as three floats each.
            bool atEnd = ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) &&
                         dtVdist(ag->npos, &ag->cornerVerts[(ag->ncorners - 1) * 3]) < 0.05f;
            if (atEnd) {
                toDestination[i] = !toDestination[i];
                moveTo(agentIdx[i], toDestination[i] ? l.agents[i].second : l.agents[i].first);
            }
        }
        // The mover goes last, after physics and crowd, as on the other side; its new place is
        // seen by the next step.
        moveMover(moverStep(frame++));
    }
};

// ---------------------------------------------------------------- benchmarks

int triggerEventsOf(const Ours&) { return BenchTriggerCount::Events; }
// The overloads let runFrames read either kind of scene. OursFullFrame uses the one for Ours, its
// base.
int triggerEventsOf(const Bare& b) { return b.triggerEvents; }

// Scene needs a default constructor, step() and a triggerEventsOf overload. Building, warming up
// and tearing down happen with the clock paused, so the costly setup does not hide the frames.
template <class Scene>
void runFrames(benchmark::State& state) {
    int events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchTriggerCount::Events = 0;
        auto scene = std::make_unique<Scene>();
        for (int i = 0; i < kWarmFrames; ++i) scene->step();
        state.ResumeTiming();
        for (int i = 0; i < kTimedFrames; ++i) scene->step();
        state.PauseTiming();
        // Read before the scene goes, since the bare side keeps its count inside it.
        events = triggerEventsOf(*scene);
        scene.reset();
        // The clock must run again before the loop's check, because the library stops it itself
        // after the last iteration.
        state.ResumeTiming();
    }
    // Given as a rate: all timed frames divided by the measured time, so frames per second.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTimedFrames,
                                                  benchmark::Counter::kIsRate);
    state.counters["trigger_events"] = events;  // of one scene: both sides should see about as many
}

void BM_BusyFrame_OurLayer(benchmark::State& state) { runFrames<Ours>(state); }
void BM_BusyFrame_BareLibraries(benchmark::State& state) { runFrames<Bare>(state); }
BENCHMARK(BM_BusyFrame_OurLayer)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_BusyFrame_BareLibraries)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The whole engine frame (every component's hooks included), for reference.
struct OursFullFrame : Ours {
    // This hides the base's step() and does not override it. It is the one that runs because
    // runFrames holds the scene by its exact type.
    void step() {
        mover->Move(moverStep(frame++));
        eng.Frame(kDt);
    }
};
void BM_BusyFrame_WholeEngineFrame(benchmark::State& state) { runFrames<OursFullFrame>(state); }
BENCHMARK(BM_BusyFrame_WholeEngineFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A town: 200 x 200 ground and 300 buildings of 2 to 10 units a side and 3 to 12 high.
struct Town {
    std::vector<Vec3> verts;
    std::vector<int> tris;
    std::vector<std::pair<Vec3, Vec3>> buildings;  // centre, size
    Town() {
        // A fixed seed gives the same town in each run, so build times and polygon counts can be
        // compared.
        uint32_t seed = 12345;
        auto rnd = [&seed](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits, divided by 2^24, give a share from 0 to just under 1; a float
            // holds 24 bits exactly.
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < 300; ++i) {
            // Braces evaluate from left to right, so the order of the draws, and with it the town,
            // is fixed. Parentheses would not promise that.
            Vec3 size{rnd(2, 10), rnd(3, 12), rnd(2, 10)};
            // Half the height as centre stands a building on the ground. Centres stay within 95
            // and half a side is at most 5, so none hangs over the edge at 100. Buildings may
            // overlap each other.
            buildings.push_back({{rnd(-95, 95), size.y * 0.5f, rnd(-95, 95)}, size});
        }
    }
};

void BM_TownNavMeshBuild(benchmark::State& state) {
    Town town;
    Engine eng(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true});
    auto box = [&](Vec3 c, Vec3 size) {
        GameObject* o = eng.CreateObject("Building");
        o->localPosition = c;
        static_cast<BoxCollider*>(eng.AddComponent(o, BoxCollider::StaticType()))->size = size;
    };
    box({0, -0.5f, 0}, {200, 1, 200});
    for (auto& [c, s] : town.buildings) box(c, s);
    eng.AddComponent(eng.CreateObject("Navigation"), NavigationMesh::StaticType());
    Navigation& nav = Navigation::Of(eng);
    // The scene is made once before the loop, so only the rebuild is timed.
    for (auto _ : state) {
        if (!nav.Rebuild()) state.SkipWithError("the town's navigation mesh did not build");
    }
    state.counters["polygons"] = nav.polygonCount();
    state.counters["build_ms"] = nav.lastBuildMilliseconds();
}
BENCHMARK(BM_TownNavMeshBuild)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Collects the runs to print the ratio of our layer over the bare libraries at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregates such as means and runs without iterations are left out. With repetitions the
        // last run replaces the earlier ones.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                std::string n = r.benchmark_name();
                // The library adds settings to the name after a slash, such as the minimum time,
                // so only the part before it is the key; without a slash the whole name is kept.
                // The value is the time per iteration, 50 frames on both sides, so the ratio is
                // the same as per frame.
                perFrame_[n.substr(0, n.find('/'))] = r.GetAdjustedRealTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ours = perFrame_.find("BM_BusyFrame_OurLayer");
        auto bare = perFrame_.find("BM_BusyFrame_BareLibraries");
        // Either benchmark may be absent, for instance when a filter on the command line picks
        // others, and then no ratio is printed.
        if (ours != perFrame_.end() && bare != perFrame_.end() && bare->second > 0)
            std::printf("\nbusy frame: our layer / bare Bullet and Detour = %.3f\n", ours->second / bare->second);
    }

private:
    std::map<std::string, double> perFrame_;
};

}  // namespace bl

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv. The program has its own main because the reporter
    // must be handed to the run.
    benchmark::Initialize(&argc, argv);
    bl::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
