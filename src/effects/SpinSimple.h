#pragma once
// Spins its object at a steady rate about any of its own three axes.
#include "platform/Component.h"

namespace bl {

class SpinSimple : public Component {
public:
    float spinSpeed = 10;  // degrees per second
    bool forwardSpin = false;
    bool rightSpin = false;
    bool upSpin = false;

    void OnFrame() override;

    BL_COMPONENT(SpinSimple)
};

}  // namespace bl
