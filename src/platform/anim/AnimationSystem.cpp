#include "platform/anim/AnimationSystem.h"

#include "platform/Engine.h"
#include "platform/anim/Animator.h"

namespace bl {

void AnimationSystem::PostRoutines(Engine& engine, float dt) {
    // The list is listed first (an animator may switch others on or off) and reused frame to frame.
    animators_.clear();
    // Inactive animators are prepared too (once per controller), so that switching one on later
    // allocates nothing in that frame.
    for (Component* c : engine.componentsOfType(Animator::StaticType())) {
        if (!c) continue;
        static_cast<Animator*>(c)->prepare();
        if (c->isActiveAndEnabled()) animators_.push_back(static_cast<Animator*>(c));
    }
    for (Animator* a : animators_)
        if (a->isActiveAndEnabled()) a->Advance(a->unscaledTime ? engine.unscaledDeltaTime() : dt);
}

}  // namespace bl
