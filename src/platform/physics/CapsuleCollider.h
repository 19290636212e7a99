#pragma once
// A capsule collider: a cylinder with half-sphere ends along one of the object's axes
// (`direction` 0 = x, 1 = y, 2 = z). `height` is the full length, end caps included; a height
// below twice the radius gives a sphere. The radius scales with the larger of the two other
// axes' scales, the height with the scale along the capsule's axis.
#include "platform/physics/Collider.h"

namespace bl {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    ColliderShape shape() const override;
    BL_COMPONENT(CapsuleCollider)
};

}  // namespace bl
