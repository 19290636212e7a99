#pragma once
// A patrol car: slides from waypoint marker to waypoint marker at a fixed speed and at its own
// height, turning smoothly toward the marker, and at each marker it touches picks the next one
// at random from that marker's links. It ignores the player and freezes when the level is lost.
#include <string>

#include "platform/Component.h"

namespace bl {

class GameObject;

class MoveToWaypoint : public Component {
public:
    Ref<GameObject> CurrentWayRequired;  // private: the marker the car drives to
    float policeDriveSpeed = 5;          // private: world units per second
    float policeLookAtSpeed = 4;         // private: rotation blend per second toward the marker
    Ref<GameObject> AlertRadius1;
    Ref<GameObject> AlertRadius2;
    Ref<GameObject> AlertRadius3;

    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

    // The nearest active object tagged trgt (the first listed on equal distances), or none.
    GameObject* FindClosestTarget(const std::string& trgt) const;
    // Switches the alert-radius objects by the class-wide wantedIncreaseAmount.
    void PoliceSearchRadius();

    BL_COMPONENT(MoveToWaypoint)
};

}  // namespace bl
