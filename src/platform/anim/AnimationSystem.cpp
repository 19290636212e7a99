#include "platform/anim/AnimationSystem.h"

#include "platform/Engine.h"
#include "platform/anim/Animator.h"

namespace bl {

void AnimationSystem::PostRoutines(Engine& engine, float dt) {
    for (Animator* a : engine.FindObjectsOfType<Animator>())
        if (a->isActiveAndEnabled()) a->Advance(a->unscaledTime ? engine.unscaledDeltaTime() : dt);
}

}  // namespace bl
