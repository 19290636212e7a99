/*
 * Gives physics a sphere sized by the radius field and the object's world scale.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"

namespace bl {

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    Vec3 sc = gameObject()->lossyScale();
    float k = std::max({std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)});
    // Absolute values keep a mirrored object's radius positive: scale (-2, 1, 1) with radius 0.5
    // gives 1.
    s.radius = std::fabs(radius) * k;
    return s;
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.base<Collider>().field("radius", &SphereCollider::radius);
}

BL_REGISTER(SphereCollider)

}  // namespace bl
