#pragma once
// A rigid body: the solid colliders on the same object become its shape, and the simulation
// moves the object. Dynamic bodies fall under gravity and are pushed by contacts, forces and
// impulses; kinematic bodies follow their object (moved by code or animation) and push dynamic
// bodies out of the way without being pushed themselves. The public fields may be changed at any
// time; they take effect at the next physics step.
#include "platform/Component.h"
#include "platform/Math.h"

namespace bl {

class PhysicsWorld;
struct BodySlot;

// How AddForce interprets its vector.
enum class ForceMode {
    Force,           // a force over the next physics step (mass-dependent)
    Impulse,         // an instantaneous change of momentum (mass-dependent)
    VelocityChange,  // an instantaneous change of velocity (ignores mass)
    Acceleration,    // an acceleration over the next physics step (ignores mass)
};

class RigidBody : public Component {
public:
    float mass = 1.0f;
    float drag = 0.0f;          // linear damping: velocity loses drag x dt of itself per second
    float angularDrag = 0.05f;  // the same for rotation
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;  // the simulation never rotates the body
    // The body never falls asleep when it comes to rest (an awake crowd in a benchmark, a body
    // that must react to forces at once). Set from code; scene files do not carry it.
    bool neverSleep = false;

    void setKinematic(bool on) { isKinematic = on; }

    // Forces and impulses in world space at the centre of mass. Ignored while kinematic.
    void AddForce(Vec3 v, ForceMode mode = ForceMode::Force);
    void AddImpulse(Vec3 v) { AddForce(v, ForceMode::Impulse); }
    void AddTorque(Vec3 v, ForceMode mode = ForceMode::Force);
    // An explosion at `centre`: pushes the body away from the centre (shifted down by
    // upwardsModifier, so the push also lifts), scaled down linearly from full strength at the
    // centre to nothing at `radius` (radius 0: full strength at any distance). Distance and
    // direction are measured to the body's bounding-box point nearest the centre; the push is
    // applied there, so it can also spin the body. Bodies beyond the radius are untouched.
    void AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second, world space
    void setAngularVelocity(Vec3 w);
    // The body's centre of mass in world space.
    Vec3 worldCenterOfMass() const;
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
    ~RigidBody() override;

    BL_COMPONENT(RigidBody)

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    BodySlot* slot_ = nullptr;
};

}  // namespace bl
