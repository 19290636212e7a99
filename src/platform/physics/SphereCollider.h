#pragma once
// A sphere collider around `center`. Under a non-uniform scale the largest axis scale applies.
#include "platform/physics/Collider.h"

namespace bl {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    ColliderShape shape() const override;
    BL_COMPONENT(SphereCollider)
};

}  // namespace bl
