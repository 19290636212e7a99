#pragma once
// Keeps its object's world rotation as it was at start, whatever its parent does (set back
// every frame after all movement).
#include "platform/Component.h"

namespace bl {

class StayUp : public Component {
public:
    Quat initialRotation;  // private: the world rotation at start

    void OnStart() override;
    void OnLateFrame() override;

    BL_COMPONENT(StayUp)
};

}  // namespace bl
