/*
 * Looks through its children each frame and destroys its object in the first frame that finds none
 * left alive.
 */
#include "effects/CubesCleanUp.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace bl {

void CubesCleanUp::Describe(TypeBuilder<CubesCleanUp>&) {}

void CubesCleanUp::OnFrame() {
    GameObject* self = gameObject();
    if (self->destroyed()) return;
    // A child that is destroyed but still listed does not hold the container back.
    for (const auto& c : self->children())
        if (!c->destroyed()) return;
    engine().Destroy(self);
}

BL_REGISTER(CubesCleanUp)

}  // namespace bl
