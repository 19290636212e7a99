#pragma once
// The light bar of a police car: the red and the blue side take turns, switching every 0.2 s
// of game time for the life of the car.
#include "platform/Component.h"

namespace bl {

class GameObject;

class CopLights : public Component {
public:
    Ref<GameObject> BlueLight;
    Ref<GameObject> RedLight;
    Ref<GameObject> BlueGlow;
    Ref<GameObject> RedGlow;
    float ChangeTime = 0.2f;  // private: seconds between two switches
    bool RedOn = true;        // private: the red side is lit

    void OnStart() override;

    // One switch after ChangeTime seconds, then the next one is started.
    Routine LightChange(float changeTime);

    BL_COMPONENT(CopLights)
};

}  // namespace bl
