/*
 * Produces a world-size capsule from the object's scale, keeping it valid for odd directions and
 * uneven scales.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"

namespace bl {

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.axis = direction < 0 || direction > 2 ? 1 : direction;
    Vec3 sc = gameObject()->lossyScale();
    float a[3] = {std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)};
    float along = a[s.axis];
    // The modulo picks the two other axes: for axis 2 they are 0 and 1. At scale (4, 1, 1) along
    // y, radius 0.5 becomes 2 and height 2 is raised to 4.
    float across = std::max(a[(s.axis + 1) % 3], a[(s.axis + 2) % 3]);
    s.radius = std::fabs(radius) * across;
    s.height = std::max(std::fabs(height) * along, 2.0f * s.radius);
    return s;
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.base<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

BL_REGISTER(CapsuleCollider)

}  // namespace bl
