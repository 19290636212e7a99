#include "effects/ShrinkPop.h"

#include "platform/Engine.h"

namespace bl {

void ShrinkPop::Describe(TypeBuilder<ShrinkPop>& t) {
    t.hidden("ShrinkDivide", &ShrinkPop::ShrinkDivide).hidden("Shrinkby", &ShrinkPop::Shrinkby);
}

void ShrinkPop::OnStart() { Shrinkby = gameObject()->localScale.x / ShrinkDivide; }

void ShrinkPop::OnPhysicsStep() {
    GameObject* self = gameObject();
    // The same amount, derived from x, comes off every component; only x decides removal.
    self->localScale -= Vec3(Shrinkby, Shrinkby, Shrinkby);
    if (self->localScale.x <= 0.05f && !self->destroyed()) engine().Destroy(self);
}

BL_REGISTER(ShrinkPop)

}  // namespace bl
