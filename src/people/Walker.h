#pragma once
// A pedestrian who is not a passenger: strolls on the navigation mesh between its Points,
// turning toward a new random one whenever it comes within 5 units of its target. Struck by
// the player's bus or a chaser (tags "bus", "cop") it goes limp as a ragdoll, plays its sound,
// raises the wanted level and is removed 3 s after the first blow. Every further blow within
// those 3 s repeats all of it but the removal time (the ragdoll collapses only once).
//
// A walker without Points is a content fault: it keeps its destination, skips the distance
// test and logs one error.
#include <vector>

#include "platform/Component.h"

namespace bl {

class GameObject;

class Walker : public Component {
public:
    static constexpr float kTurnDistance = 5.0f;
    static constexpr float kRemoveDelay = 3.0f;

    std::vector<Ref<GameObject>> Points;
    int RandomNum = 0;   // private: index of the current target point
    bool Dead = false;   // private: struck

    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

    // Picks a random point and walks there (nothing once struck).
    void FindNav();

    BL_COMPONENT(Walker)

private:
    bool reportedNoPoints_ = false;
};

}  // namespace bl
