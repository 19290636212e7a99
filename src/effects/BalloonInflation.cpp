/*
 * Remembers the start scale once, then at each press works out the new width from the current one
 * and the cap from the remembered one.
 */
#include "effects/BalloonInflation.h"

#include <algorithm>

#include "platform/Engine.h"

namespace bl {

void BalloonInflation::Describe(TypeBuilder<BalloonInflation>& t) {
    t.field("inflationAmount", &BalloonInflation::inflationAmount)
        .field("maxInflation", &BalloonInflation::maxInflation)
        .hidden("originalScale", &BalloonInflation::originalScale);
}

void BalloonInflation::OnStart() { originalScale = gameObject()->localScale; }

void BalloonInflation::OnFrame() {
    if (!engine().input().GetKeyDown("space")) return;
    GameObject* self = gameObject();
    // With a start width of 2, inflationAmount 0.1 and maxInflation 1.5, the presses give 2.1, 2.2
    // and so on up to 3.
    const float x = std::min(self->localScale.x + inflationAmount, maxInflation * originalScale.x);
    self->localScale = Vec3(x, originalScale.y, originalScale.z);
}

BL_REGISTER(BalloonInflation)

}  // namespace bl
