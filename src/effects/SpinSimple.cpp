#include "effects/SpinSimple.h"

#include "platform/Engine.h"

namespace bl {

void SpinSimple::Describe(TypeBuilder<SpinSimple>& t) {
    t.field("spinSpeed", &SpinSimple::spinSpeed)
        .field("forwardSpin", &SpinSimple::forwardSpin)
        .field("rightSpin", &SpinSimple::rightSpin)
        .field("upSpin", &SpinSimple::upSpin);
}

void SpinSimple::OnFrame() {
    GameObject* self = gameObject();
    const float delta = spinSpeed * engine().deltaTime();
    // Each turn is about the object's own axis as it stands after the previous turn.
    auto turn = [&](Vec3 axis) { self->localRotation = (self->localRotation * AngleAxis(delta, axis)).normalized(); };
    if (forwardSpin) turn(Vec3::forward());
    if (rightSpin) turn(Vec3::right());
    if (upSpin) turn(Vec3::up());
}

BL_REGISTER(SpinSimple)

}  // namespace bl
