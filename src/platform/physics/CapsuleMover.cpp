/*
 * Describes an upright capsule for the mover and hands its moves to the physics world, which does
 * the sliding.
 */
#include "platform/physics/CapsuleMover.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace bl {

ColliderShape CapsuleMover::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.axis = 1;
    Vec3 sc = gameObject()->lossyScale();
    s.radius = std::fabs(radius) * std::max(std::fabs(sc.x), std::fabs(sc.z));
    // Never shorter than its two end caps: radius 0.5 and height 2 at scale (1, 0.25, 1) give 0.5,
    // raised to 1.
    s.height = std::max(std::fabs(height * sc.y), 2.0f * s.radius);
    return s;
}

int CapsuleMover::Move(Vec3 displacement) {
    // The world pointer stays set after disabling, so the enabled state needs its own test. The 0
    // returned equals None.
    if (!isActiveAndEnabled() || !world()) return 0;
    return world()->moveCapsule(*this, displacement);
}

void CapsuleMover::Describe(TypeBuilder<CapsuleMover>& t) {
    t.base<Collider>()
        .field("radius", &CapsuleMover::radius)
        .field("height", &CapsuleMover::height)
        .field("stepOffset", &CapsuleMover::stepOffset)
        .field("slopeLimit", &CapsuleMover::slopeLimit)
        .field("skinWidth", &CapsuleMover::skinWidth)
        .hidden("collisionFlags", &CapsuleMover::flags_);
}

BL_REGISTER(CapsuleMover)

}  // namespace bl
