#pragma once
// Drives the player's bus under the on-screen joystick: the horizontal axis along world x, the
// vertical one along world z, at the stored speed. The body, wheels and the parts that turn with
// them ease toward the heading; the bus keeps one fixed height; a police catch radius ends the
// level at the wanted value 5.0, and a failed level runs the lose sequence once.
//
// With exactly one axis off centre the parts turn toward the look rotation along the other
// axis, by the same easing as with both axes; with the stick released nothing turns. Every
// rotation written stays a unit rotation.
#include "platform/Component.h"

namespace bl {

class CapsuleMover;
class GameObject;

class PlayerController : public Component {
public:
    Ref<CapsuleMover> controller;   // every displacement of the bus goes through its Move
    float moveSpeed = 4;            // replaced at start by the preference "BusSpeed"
    float MaxMoveSpeed = 0;         // not read
    Ref<GameObject> AnimatedChild;  // the body: turns toward the heading, carries InflateBus
    Vec3 moveDirection;             // private: (H, 0, V) of the last driving step
    Vec3 playerVelocity;            // private: falling velocity (only y changes)
    bool groundedPlayer = false;
    float gravityValue = -9.81f;    // private
    float CurrentX = 0;             // private
    float CurrentZ = 0;             // private
    Quat rot{0, 0, 0, 0};           // target heading of the current driving step
    Ref<GameObject> WheelL;
    Ref<GameObject> WheelR;
    float WheelTurnAmount = 10;     // not read
    float ShowLocalBusY = 0;        // the body's local yaw, copied every frame
    float TurnY = 0;                // private, not used
    Ref<GameObject> WheelSet;
    Ref<GameObject> InBus;
    Ref<GameObject> ThePoliceEnding;  // shown when the level is lost without an explosion
    int EndOnce = 0;                // private: 1 once the lose sequence has started

    static constexpr float kRoadHeight = 2.339205f;
    static constexpr float kBodyEasing = 3.0f;
    static constexpr float kWheelEasing = 500.0f;
    static constexpr float kDefaultSpeed = 10.0f;
    static constexpr float kLosePanelDelay = 3.0f;

    void OnStart() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnTriggerEnter(Collider& other) override;
    // One driving step under the joystick's axes.
    void JoystickControls();

    BL_COMPONENT(PlayerController)

private:
    void MoveBy(Vec3 d);
};

}  // namespace bl
