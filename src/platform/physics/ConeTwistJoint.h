#pragma once
// A ball-and-socket joint with limits, for ragdoll figures: it holds the RigidBody on its own
// object to `connectedBody` (or to a fixed point in the world when that is empty) at `anchor`
// (in the own object's space). The own body may swing away from the joint's `axis` by up to
// `swingLimit` degrees and twist about it by up to `twistLimit` degrees. The two bodies do not
// collide with each other. The joint is made once both bodies are in the simulation and goes
// away with either of them or when disabled.
#include "platform/Component.h"
#include "platform/Math.h"

namespace bl {

class PhysicsWorld;
class RigidBody;
struct JointSlot;

class ConeTwistJoint : public Component {
public:
    Ref<RigidBody> connectedBody;
    Vec3 anchor;
    Vec3 axis{1, 0, 0};
    float swingLimit = 45.0f;
    float twistLimit = 20.0f;

    void OnEnable() override;
    void OnDisable() override;
    ~ConeTwistJoint() override;

    BL_COMPONENT(ConeTwistJoint)

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    JointSlot* slot_ = nullptr;
};

}  // namespace bl
