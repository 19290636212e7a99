#pragma once
// Sits on a burst's "Cubes" container: once the last cube under it has removed itself, the
// container goes too, so a long level keeps no empty containers.
#include "platform/Component.h"

namespace bl {

class CubesCleanUp : public Component {
public:
    void OnFrame() override;

    BL_COMPONENT(CubesCleanUp)
};

}  // namespace bl
