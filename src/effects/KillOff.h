#pragma once
// Removes its object half a second (game time) after it starts.
#include "platform/Component.h"

namespace bl {

class KillOff : public Component {
public:
    void OnStart() override;
    void KillMe();

    BL_COMPONENT(KillOff)
};

}  // namespace bl
