#pragma once
// The physics simulation of the running scene, on Bullet. One per engine:
// PhysicsWorld::Of(engine) (colliders and bodies create it when they are first enabled).
//
// Each fixed step (0.02 s) it
//   1. applies what changed since the last step: colliders and bodies enabled or disabled,
//      trigger and kinematic switches, sizes and scales, layers, and the positions of static,
//      moving and kinematic colliders (read from their objects);
//   2. advances the simulation by exactly one step;
//   3. writes the dynamic bodies' positions and rotations back to their objects;
//   4. finds the pairs of colliders touching now and delivers the hooks to every active
//      component of both objects, each getting the other party: the trigger-enter hook once
//      when a pair with a trigger starts touching, the trigger-exit hook once when it stops, and
//      the collision hook once when two solid colliders start touching. A collider that is
//      disabled, deactivated or destroyed leaves its pairs silently (no exit hook).
//
// Which pairs exist: colliders on different objects whose layers touch in the layer matrix,
// of which at least one moves (a rigid body, a capsule mover, a trigger riding a body, or a
// static collider that has been moved). Two never-moved static colliders do not meet, and
// neither do a collider and the colliders of its own object's ancestors or descendants (unless
// both are dynamic bodies). A pair that switches between trigger and solid ends silently and
// starts again as the other kind. Everything is deterministic: the same inputs give the same
// results, and hooks arrive in a fixed order.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/Services.h"
#include "platform/physics/PhysicsLayers.h"

namespace bl {

class Engine;
class GameObject;
class Collider;
class RigidBody;
class CapsuleMover;
class ConeTwistJoint;
enum class ForceMode;

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0.0f;
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    RigidBody* rigidbody = nullptr;
};

constexpr int kAllLayers = -1;

class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    // The engine's physics world, created on first use.
    static PhysicsWorld& Of(Engine& e);

    void FixedStep(Engine& e, float dt) override;
    int order() const override { return -100; }

    // Where a fixed step's time goes, added up over steps (nanoseconds): the engine's own sync
    // before Bullet's step (changes and moved objects read into Bullet), Bullet's step, the
    // write-back of bodies to their objects, the contact bookkeeping (pairs found and compared,
    // removed slots let go of), and the delivery of the hooks (the game's hooks and the loop
    // that calls them).
    struct StepTimes {
        uint64_t steps = 0;
        double sync = 0, bullet = 0, writeBack = 0, contacts = 0, hooks = 0;
        double engineSync() const { return sync + writeBack + contacts; }
    };
    // The same step as FixedStep with a clock read between its parts, for benchmarks (a
    // benchmark's own world overrides FixedStep with it; the game's step reads no clock).
    void FixedStepTimed(Engine& e, float dt, StepTimes& times);

    // ---- Queries (solid colliders only; trigger volumes are never hit) ----
    // The nearest solid collider on a layer of `layerMask` along the ray within maxDistance.
    // A ray that starts inside a collider does not hit that collider.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, RaycastHit* hit);
    // The same against the default ray layers (every layer not marked to be skipped).
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr);
    // Every collider touching the sphere, in a fixed order; triggers only when asked.
    std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, int layerMask = kAllLayers,
                                         bool includeTriggers = false);

    Vec3 gravity() const;
    void setGravity(Vec3 g);
    const PhysicsLayers& layers() const;
    // Changes the matrix at run time; pairs are re-evaluated at the next step.
    void SetLayerCollision(int a, int b, bool collide);

    // ---- Figures ----
    uint64_t stepCount() const;
    size_t colliderCount() const;
    size_t bodyCount() const;
    size_t touchingPairs() const;

    // ---- For the physics components ----
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void addJoint(ConeTwistJoint& j);
    void removeJoint(ConeTwistJoint& j);
    void bodyAddForce(RigidBody& b, Vec3 v, ForceMode mode, bool torque);
    void bodyAddExplosion(RigidBody& b, float force, Vec3 centre, float radius, float upwards, ForceMode mode);
    Vec3 bodyVelocity(const RigidBody& b, bool angular) const;
    void bodySetVelocity(RigidBody& b, Vec3 v, bool angular);
    Vec3 bodyCenterOfMass(const RigidBody& b) const;
    bool bodySleeping(const RigidBody& b) const;
    void bodyWake(RigidBody& b);
    int moveCapsule(CapsuleMover& m, Vec3 displacement);

    struct Impl;

private:
    void bind(Engine& e);
    std::unique_ptr<Impl> impl_;
};

}  // namespace bl
