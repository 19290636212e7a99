/*
 * Reacts to being disabled by switching off the animator on its object; without an animator it
 * does nothing.
 */
#include "level/AnimatorOffWhenHidden.h"

#include "platform/GameObject.h"
#include "platform/anim/Animator.h"

namespace bl {

void AnimatorOffWhenHidden::Describe(TypeBuilder<AnimatorOffWhenHidden>&) {}
BL_REGISTER(AnimatorOffWhenHidden)

void AnimatorOffWhenHidden::OnDisable() {
    if (auto* anim = GetComponent<Animator>()) anim->setEnabled(false);
}

}  // namespace bl
