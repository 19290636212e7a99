#pragma once
// A waypoint marker of the patrol cars (tagged "wayPoint", with a trigger volume): the markers
// a car may head for after reaching this one. The marker's own mesh, visible while the level is
// laid out, is switched off when play starts.
#include <vector>

#include "platform/Component.h"

namespace bl {

class GameObject;

class WaypointLinked : public Component {
public:
    std::vector<Ref<GameObject>> LinkedWays;

    void OnStart() override;

    // One of LinkedWays drawn uniformly, or none when the list is empty or the drawn entry is
    // gone (a content fault, logged once a level per marker): the car then keeps its target.
    GameObject* DrawNext();

    BL_COMPONENT(WaypointLinked)

private:
    bool loggedEmptyDraw_ = false;
};

}  // namespace bl
