/*
 * Records the object's world rotation once at start and writes it back in the late-frame hook,
 * undoing turns made earlier in the frame.
 */
#include "people/StayUp.h"

#include "platform/GameObject.h"

namespace bl {

void StayUp::Describe(TypeBuilder<StayUp>& t) { t.hidden("initialRotation", &StayUp::initialRotation); }

void StayUp::OnStart() { initialRotation = gameObject()->rotation(); }

void StayUp::OnLateFrame() { gameObject()->setRotation(initialRotation); }

BL_REGISTER(StayUp)

}  // namespace bl
