#pragma once
// For a panel whose closing step is "enable its animator" (the upgrade panel): the closing
// animation ends by switching the panel off, and this switches the animator off with it, so the
// next time the panel is shown it stays open instead of replaying its closing animation.
#include "platform/Component.h"

namespace bl {

class AnimatorOffWhenHidden : public Component {
public:
    void OnDisable() override;

    BL_COMPONENT(AnimatorOffWhenHidden)
};

}  // namespace bl
