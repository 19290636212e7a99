#pragma once
// The clash behaviour of a rival bus. Its presence on a bus marks that bus as a rival's (a
// burst it causes books no offence).
#include "platform/Component.h"

namespace bl {

class AiPlayerController : public Component {
public:
    BL_COMPONENT(AiPlayerController)
};

}  // namespace bl
