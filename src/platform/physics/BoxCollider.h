#pragma once
// A box collider: `size` is the full edge lengths in the object's space, around `center`.
#include "platform/physics/Collider.h"

namespace bl {

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};

    ColliderShape shape() const override;
    BL_COMPONENT(BoxCollider)
};

}  // namespace bl
