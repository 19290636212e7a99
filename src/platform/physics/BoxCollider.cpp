/*
 * Turns the edge lengths and the object's world scale into half extents; a mirrored (negative)
 * scale still gives positive ones: size 2 at scale -3 gives 3.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

#include "platform/GameObject.h"

namespace bl {

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    Vec3 sc = gameObject()->lossyScale();
    s.halfExtents = {std::fabs(size.x * sc.x) * 0.5f, std::fabs(size.y * sc.y) * 0.5f, std::fabs(size.z * sc.z) * 0.5f};
    return s;
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) { t.base<Collider>().field("size", &BoxCollider::size); }

BL_REGISTER(BoxCollider)

}  // namespace bl
