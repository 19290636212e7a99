/*
 * Ties the joint's registration with the PhysicsWorld to the component's life: enabling adds it,
 * while disabling and destruction remove it.
 */
#include "platform/physics/ConeTwistJoint.h"

#include "platform/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace bl {

void ConeTwistJoint::OnEnable() {
    world_ = &PhysicsWorld::Of(engine());
    world_->addJoint(*this);
}

void ConeTwistJoint::OnDisable() {
    if (world_) world_->removeJoint(*this);
}

ConeTwistJoint::~ConeTwistJoint() {
    // The world pointer is still set after OnDisable, so this may repeat the removal; a joint that
    // was never enabled skips it.
    if (world_) world_->removeJoint(*this);
}

void ConeTwistJoint::Describe(TypeBuilder<ConeTwistJoint>& t) {
    t.field("connectedBody", &ConeTwistJoint::connectedBody)
        .field("anchor", &ConeTwistJoint::anchor)
        .field("axis", &ConeTwistJoint::axis)
        .field("swingLimit", &ConeTwistJoint::swingLimit)
        .field("twistLimit", &ConeTwistJoint::twistLimit);
}

BL_REGISTER(ConeTwistJoint)

}  // namespace bl
