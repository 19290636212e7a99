#pragma once
// Widens its object along x at each press of the space key, up to a multiple of its start width;
// each press also puts y and z back to their start values.
#include "platform/Component.h"

namespace bl {

class BalloonInflation : public Component {
public:
    float inflationAmount = 0.1f;  // x scale added per press
    float maxInflation = 1;        // cap of the x scale, times the start x scale
    Vec3 originalScale;            // private: local scale at start

    void OnStart() override;
    void OnFrame() override;

    BL_COMPONENT(BalloonInflation)
};

}  // namespace bl
