/*
 * Two counts drive one body size: capacity, through InflateFromStart and IncreaseMyBus, and
 * passengers, through PassengerBasedInflate and DeflateMeSome. Each step changes radius and length
 * together, and a deflation step exactly reverses an inflation step. PlayerStartInflate links the
 * two, being both the number of capacity counts at the start and the load at which passengers
 * begin to swell the bus.
 */
#include "bus/InflateBus.h"

#include "bus/CollectRiders.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/CylinderModifier.h"

namespace bl {

int InflateBus::CapacityMinus15() const {
    // Ranges from -15 upwards, as the stored capacity is never below 0; a negative result gives
    // InflateFromStart no passes.
    return CollectRiders::StoredCapacity(engine()) - 15;
}

float InflateBus::Radius() const {
    GameObject* o = CylindifyObj.get();
    CylinderModifier* m = o ? o->GetComponent<CylinderModifier>() : nullptr;
    return m ? m->radius : 0.0f;
}

void InflateBus::InflateMeSome(float inflateAmount) {
    GameObject* o = CylindifyObj.get();
    if (CylinderModifier* m = o ? o->GetComponent<CylinderModifier>() : nullptr) m->radius += inflateAmount;
}

void InflateBus::ShortenBy(float dz) {
    gameObject()->localScale.z -= dz;
    if (GameObject* w = WheelSet.get()) w->localScale.z -= dz;
}

void InflateBus::InflationStep() {
    InflateMeSome(1);
    ShortenBy(ChangingZ);
}

void InflateBus::DeflationStep() {
    InflateMeSome(-1);
    ShortenBy(-ChangingZ);
}

void InflateBus::OnStart() {
    // A rival keeps the PlayerStartInflate it was set up with.
    if (!isPlayer) return;
    PlayerStartInflate = CapacityMinus15();
    InflateFromStart();
}

void InflateBus::InflateFromStart() {
    // Compares the pass index before counting, so the start swells from the 16th count on.
    for (int i = 0; i < PlayerStartInflate; ++i) {
        ++preInflateCounbt;
        // With the default threshold of 15, capacity 35 gives 20 passes, of which i = 15 to 19
        // swell the bus: five steps.
        if (i >= InflateStartPassenger) InflationStep();
    }
    CurrentPassengersUpdated = PlayerStartInflate;
}

void InflateBus::IncreaseMyBus() {
    PlayerStartInflate = CapacityMinus15();
    // Two counts per upgrade whatever its size; compared after counting (swells from the 15th).
    for (int n = 0; n < 2; ++n) {
        ++preInflateCounbt;
        // Continues the count from the start: from 13 it reaches 14 and 15, so only the second
        // swells.
        if (preInflateCounbt >= InflateStartPassenger) InflationStep();
    }
    CurrentPassengersUpdated = PlayerStartInflate;
}

void InflateBus::PassengerBasedInflate() {
    ++CurrentPassengers;
    // At P = 20 the 20th passenger is the first to add a step; at P = 0 each one does.
    if (CurrentPassengers >= PlayerStartInflate) InflationStep();
}

void InflateBus::DeflateMeSome(int deflateAmount) {
    for (int n = 0; n < deflateAmount; ++n) {
        --CurrentPassengers;
        // At P = 20, going from 22 to 21 takes a step off, but 21 to 20 does not.
        if (CurrentPassengers > PlayerStartInflate) DeflationStep();
    }
}

void InflateBus::OnFrame() {
    if (!isPlayer) return;
    const int c = CurrentPassengers;
    // Until the load first catches up with the band value, that value stays put; the flag then
    // lets it follow the load both ways.
    if (c >= CurrentPassengersUpdated && CurrentOverTaken == 0) {
        CurrentPassengersUpdated = c;
        CurrentOverTaken = 1;
    } else if (CurrentOverTaken != 1) {
        return;
    }
    // P is the floor: at P = 20 a load of 25 gives 25, and a later load of 3 gives 20.
    CurrentPassengersUpdated = c >= PlayerStartInflate ? c : PlayerStartInflate;
}

void InflateBus::Describe(TypeBuilder<InflateBus>& t) {
    t.field("CylindifyObj", &InflateBus::CylindifyObj)
        .hidden("ChangingZ", &InflateBus::ChangingZ)
        .field("WheelSet", &InflateBus::WheelSet)
        .field("CurrentPassengers", &InflateBus::CurrentPassengers)
        .field("InflateStartPassenger", &InflateBus::InflateStartPassenger)
        .field("isPlayer", &InflateBus::isPlayer)
        .field("PlayerStartInflate", &InflateBus::PlayerStartInflate)
        .field("CurrentPassengersUpdated", &InflateBus::CurrentPassengersUpdated)
        .hidden("CurrentOverTaken", &InflateBus::CurrentOverTaken)
        .hidden("preInflateCounbt", &InflateBus::preInflateCounbt)
        .op("PassengerBasedInflate", &InflateBus::PassengerBasedInflate)
        .op("DeflateMeSome", &InflateBus::DeflateMeSome)
        .op("IncreaseMyBus", &InflateBus::IncreaseMyBus)
        .op("InflateMeSome", &InflateBus::InflateMeSome)
        .op("InflateFromStart", &InflateBus::InflateFromStart);
}

BL_REGISTER(InflateBus)

}  // namespace bl
