#include "bus/PassengerReach.h"

#include "bus/CollectRiders.h"
#include "platform/physics/Collider.h"

namespace bl {

void PassengerReach::Describe(TypeBuilder<PassengerReach>& t) { t.field("Riders", &PassengerReach::Riders); }
BL_REGISTER(PassengerReach)

void PassengerReach::OnTriggerEnter(Collider& other) {
    // Only a passenger: whatever else a layer change might let in never reaches the rings' or
    // the damage rules through here.
    CollectRiders* riders = Riders.get();
    if (riders && riders->isActiveAndEnabled() && other.CompareTag("WaitingMan")) riders->OnTriggerEnter(other);
}

}  // namespace bl
