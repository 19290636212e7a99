/*
 * Forwards physics requests to the PhysicsWorld that OnEnable looks up and stores in world_,
 * passing the body itself along. Until then world_ is null: commands do nothing, and queries
 * answer with a zero vector or false. Linear and angular motion share the same world calls, told
 * apart by the last bool, which is true for the angular side.
 */
#include "platform/physics/RigidBody.h"

#include "platform/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace bl {

void RigidBody::AddForce(Vec3 v, ForceMode mode) {
    if (world_) world_->bodyAddForce(*this, v, mode, false);
}

void RigidBody::AddTorque(Vec3 v, ForceMode mode) {
    if (world_) world_->bodyAddForce(*this, v, mode, true);
}

void RigidBody::AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier, ForceMode mode) {
    if (world_) world_->bodyAddExplosion(*this, force, centre, radius, upwardsModifier, mode);
}

Vec3 RigidBody::velocity() const { return world_ ? world_->bodyVelocity(*this, false) : Vec3{}; }
void RigidBody::setVelocity(Vec3 v) {
    if (world_) world_->bodySetVelocity(*this, v, false);
}
Vec3 RigidBody::angularVelocity() const { return world_ ? world_->bodyVelocity(*this, true) : Vec3{}; }
void RigidBody::setAngularVelocity(Vec3 w) {
    if (world_) world_->bodySetVelocity(*this, w, true);
}
// Before the body has a world, the object's own position stands in for the centre of mass; without
// an object it is the origin.
Vec3 RigidBody::worldCenterOfMass() const {
    return world_ ? world_->bodyCenterOfMass(*this) : (gameObject() ? gameObject()->position() : Vec3{});
}
bool RigidBody::IsSleeping() const { return world_ && world_->bodySleeping(*this); }
void RigidBody::WakeUp() {
    if (world_) world_->bodyWake(*this);
}

void RigidBody::OnEnable() {
    // world_ is stored before addBody runs, and from then on the calls above reach the world.
    world_ = &PhysicsWorld::Of(engine());
    world_->addBody(*this);
}

void RigidBody::OnDisable() {
    if (world_) world_->removeBody(*this);
}

RigidBody::~RigidBody() {
    if (world_) world_->removeBody(*this);
}

void RigidBody::Describe(TypeBuilder<RigidBody>& t) {
    t.field("mass", &RigidBody::mass)
        .field("drag", &RigidBody::drag)
        .field("angularDrag", &RigidBody::angularDrag)
        .field("useGravity", &RigidBody::useGravity)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("freezeRotation", &RigidBody::freezeRotation);
}

BL_REGISTER(RigidBody)

}  // namespace bl
