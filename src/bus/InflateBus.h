#pragma once
// The swelling of a bus body: a cylinder modifier on the body mesh grows one unit of radius per
// passenger taken on board (for the player's bus also per capacity bought beyond a threshold)
// and shrinks one unit per passenger let out, while the body and the wheel set get a little
// shorter per step so the fatter bus keeps its length. For the player's bus it also keeps
// CurrentPassengersUpdated, the value that picks the bus's length band.
//
// The thresholds of swelling (count after a pick-up >= P) and shrinking (count after a drop > P)
// differ, so each full load and unload across P leaves the bus two steps larger. That is the
// game's tuning and stays as it is.
#include "platform/Component.h"

namespace bl {

class GameObject;

class InflateBus : public Component {
public:
    Ref<GameObject> CylindifyObj;      // the object carrying the body's CylinderModifier
    float ChangingZ = 0.003f;          // private: local scale z taken off per inflation step
    Ref<GameObject> WheelSet;          // shortened and lengthened with the body
    int CurrentPassengers = 0;         // +1 per pick-up, -1 per slot emptied at a tidy-up
    int InflateStartPassenger = 15;    // capacity counts below this do not swell the bus
    bool isPlayer = false;
    int PlayerStartInflate = 0;        // P: for the player, "Capacity" truncated minus 15
    int CurrentPassengersUpdated = 0;  // selects the player's length band
    int CurrentOverTaken = 0;          // private: 1 once CurrentPassengers reached CurrentPassengersUpdated
    int preInflateCounbt = 0;          // private: capacity counts made in this level

    void OnStart() override;
    void OnFrame() override;

    void PassengerBasedInflate();
    void DeflateMeSome(int deflateAmount);
    void IncreaseMyBus();
    void InflateMeSome(float inflateAmount);
    void InflateFromStart();

    // The modifier's radius now (0 without a modifier); for tests and the inspector.
    float Radius() const;

    BL_COMPONENT(InflateBus)

private:
    void InflationStep();
    void DeflationStep();
    void ShortenBy(float dz);
    int CapacityMinus15() const;
};

}  // namespace bl
