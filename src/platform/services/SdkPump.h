#pragma once
// Gives the local SDK its per-frame turn: readiness and waiting ready listeners are handled in
// the PreFrame phase, before the frame hooks.
#include "platform/Services.h"

namespace bl {

class SdkPump : public EngineSystem {
public:
    void PreFrame(Engine& engine, float dt) override;
    int order() const override { return -100; }
};

}  // namespace bl
