#pragma once
// Tutorial stage with one pick-up and one drop-off: the pick-up hint when play starts, the
// drop-off hint after the first pick-up by any bus, no hint after the first delivery.
#include "platform/Component.h"

namespace bl {

class GameObject;

class TutLevel : public Component {
public:
    Ref<GameObject> PickUp;
    Ref<GameObject> DropOff;

    void OnStart() override {}
    void OnFrame() override;

    // The bus's class-wide "someone has been picked up" flag (CollectRiders.firstCollected),
    // read by name so this folder does not depend on the bus's; false while no such field
    // is registered.
    static bool FirstCollected();

    BL_COMPONENT(TutLevel)
};

}  // namespace bl
