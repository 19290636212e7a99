#pragma once
// The follow camera: trails the player's bus at a fixed x/z offset, keeping its own height and
// rotation, at a limited speed that is higher while the screen is being touched.
#include "platform/Component.h"

namespace bl {

class GameObject;

class CameraFollow : public Component {
public:
    Ref<GameObject> ThePlayer;
    float OffsetX = 0;
    float OffsexZ = -19.5f;
    float speed = 13;  // private: this frame's following speed, units per second of game time
    bool CPIFollowMode = true;

    static constexpr float kTouchedSpeed = 13;
    static constexpr float kUntouchedSpeed = 9;
    static constexpr float kFixedSpeed = 40;

    void OnStart() override {}
    void OnLateFrame() override;

    BL_COMPONENT(CameraFollow)
};

}  // namespace bl
