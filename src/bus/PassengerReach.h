#pragma once
// The player's bus reaches waiting passengers a little beyond its body: a trigger volume on its
// own physics layer, which touches only the waiting passengers' layer, hands every waiting
// passenger it meets to the bus's pick-up exactly as a touch of the bus itself would. Walkers,
// trees, rings, rivals and police never meet it, so they see the bus as before.
#include "platform/Component.h"
#include "platform/Object.h"

namespace bl {

class CollectRiders;
class Collider;

class PassengerReach : public Component {
public:
    Ref<CollectRiders> Riders;  // the bus whose pick-up takes the passengers

    void OnTriggerEnter(Collider& other) override;

    BL_COMPONENT(PassengerReach)
};

}  // namespace bl
