#pragma once
// A chaser car hunting the player's bus over the navigation mesh. When it touches the bus it
// stops dead, turns solid, silences its siren and releases the officers it carries; 0.8 s
// later it may arm: the next touch of the bus sets off its explosion effect (detached, so it
// outlives the car) and makes the car smashable into cubes (ExplodeMesh.CanPop).
//
// The car needs a trigger collider that stays a trigger (its catch volume, a little larger
// than the car) besides the mesh collider that turns solid: once solid, the mesh collider
// reports collisions, not touches, so the second touch comes from the catch volume.
#include <vector>

#include "platform/Component.h"

namespace bl {

class GameObject;

class navDest : public Component {
public:
    static constexpr float kExplodeWait = 0.8f;

    Ref<GameObject> ThePlayer;             // the bus being hunted, found at start
    float timeDelay = 0.5f;                // private: game time before which the follow point stays
    Vec3 FollowThisDelay;                  // private: the navigation destination
    std::vector<Ref<GameObject>> PoliceOnFoot;
    Ref<GameObject> ExplodeFx;
    int DoOnce = 0;                        // private: 0 hunting, 1 caught the bus, 2 armed
    bool CanExplode = false;               // private: set 0.8 s after the catch

    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

    // Waits 0.8 s of game time, then allows arming. Started by the name "ExplodeWait".
    Routine ExplodeWait();

    BL_COMPONENT(navDest)

private:
    void Catch();
    void Arm();
};

}  // namespace bl
