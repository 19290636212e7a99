#pragma once
// Shrinks its object a little at every physics step and removes it once it is small
// (explosion cubes carry it).
#include "platform/Component.h"

namespace bl {

class ShrinkPop : public Component {
public:
    float ShrinkDivide = 100;  // private: each step takes 1/ShrinkDivide of the start x scale
    float Shrinkby = 0.1f;     // private: taken off each scale component per physics step

    void OnStart() override;
    void OnPhysicsStep() override;

    BL_COMPONENT(ShrinkPop)
};

}  // namespace bl
