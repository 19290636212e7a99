#pragma once
// The capsule character mover: an upright capsule that moves only when told to, by Move, and
// slides along the solid geometry it runs into instead of passing through it. Nothing pushes it;
// it does not push dynamic bodies either, beyond nudging them out of its way. Its moves cause the
// trigger and collision hooks of whatever it touches (delivered at the next physics step, like
// every other contact). It is always solid; its trigger flag is ignored.
//
// The radius scales with the larger of the object's x and z scales, the height with its y scale;
// `center` is in the object's space (rotated with it, the capsule itself stays upright).
#include "platform/physics/Collider.h"

namespace bl {

class CapsuleMover : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    float stepOffset = 0.3f;   // steps up ledges up to this high
    float slopeLimit = 45.0f;  // degrees: steeper surfaces are walls
    float skinWidth = 0.01f;   // the gap kept to surfaces it stops against

    // What the last move ran into.
    enum Flags { None = 0, Sides = 1, Above = 2, Below = 4 };

    // Moves by `displacement` (world units), sliding along what it hits; returns the Flags of the
    // surfaces met. Nothing happens while the mover is disabled or its object inactive.
    int Move(Vec3 displacement);
    // The last move touched ground below the capsule.
    bool isGrounded() const { return (flags_ & Below) != 0; }
    int collisionFlags() const { return flags_; }
    // The last move's actual displacement over the frame time (zero before any move).
    Vec3 velocity() const { return velocity_; }

    ColliderShape shape() const override;
    bool isMover() const override { return true; }
    void AppendWorldTriangles(std::vector<Vec3>&, std::vector<int>&) const override {}
    BL_COMPONENT(CapsuleMover)

private:
    friend class PhysicsWorld;
    int flags_ = 0;
    Vec3 velocity_;
};

}  // namespace bl
