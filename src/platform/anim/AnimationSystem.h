#pragma once
// Advances every active, enabled Animator once per frame, in the PostRoutines phase (after the
// timed routines, before the late-frame hooks), by the frame's game time (or unscaled time for
// animators that ask for it), in creation order.
#include <vector>

#include "platform/Services.h"

namespace bl {

class AnimationSystem : public EngineSystem {
public:
    void PostRoutines(Engine& engine, float dt) override;

private:
    std::vector<class Animator*> animators_;  // this frame's, reused
};

}  // namespace bl
