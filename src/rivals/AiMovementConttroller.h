#pragma once
// The steering of a rival bus. It roams between route points picked at random (every
// descendant of the object named gameObjectName, at any depth, inactive ones included) and,
// once it carries 20 passengers, drives to one of the three drop-off rings picked at random;
// within 1 of that ring it roams again. Unloading is the bus's own CollectRiders' business: the
// ring's trigger lets out the passengers of its colour. Steering goes through the navigation
// agent on the same object.
//
// Without route points (the route object is missing, or has no descendants) the rival keeps
// whatever destination it has and the roaming test is skipped; nothing indexes an empty list.
#include <string>
#include <vector>

#include "platform/Component.h"

namespace bl {

class GameObject;
class NavAgent;
class CollectRiders;

class AiMovementConttroller : public Component {
public:
    int RandomNum = 0;             // private: route point index while roaming, ring (0 blue, 1 orange, 2 purple) on a run
    bool DroppingOff = false;      // private: heading for a ring
    std::string gameObjectName = "AiBusRoutePoints";
    std::vector<Ref<GameObject>> childTransforms;  // private: the route points
    Ref<GameObject> BlueCircle;
    Ref<GameObject> OrangeCircle;
    Ref<GameObject> PurpleCircle;

    static constexpr int kDropOffLoad = 20;       // passengers that start a drop-off run
    static constexpr float kPointReached = 5.0f;  // a route point this close is reached
    static constexpr float kRingReached = 1.0f;   // a ring this close is reached

    void OnStart() override;
    void OnFrame() override;

    // Picks a new random route point and steers to it.
    void FindNav();
    // Leaves any drop-off run and roams again.
    void ForceChange();
    // The array without `parentTransform` (every other entry, in order).
    static std::vector<Ref<GameObject>> RemoveParentTransform(const std::vector<Ref<GameObject>>& transforms,
                                                              GameObject* parentTransform);

    BL_COMPONENT(AiMovementConttroller)

private:
    NavAgent* agent() const;
    GameObject* ring(int k) const;
    void steer(const GameObject* to);
    bool loggedNoPoints_ = false;
};

}  // namespace bl
