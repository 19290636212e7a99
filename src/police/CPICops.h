#pragma once
// The police spawner of a playable scene. As the wanted level climbs past its five star
// thresholds it creates one chaser per threshold, copies of the chaser template at random spawn
// points, and keeps that many on the road: whenever fewer active objects tagged "cop" exist
// than thresholds passed, it creates one more, one per frame.
//
// Its class-wide counters are shared by the whole program: the chasers found on the road in
// the latest frame and the wanted thresholds passed since the level start or the last car wash
// (the number of chasers kept on the road). The car-wash repaint zeroes both.
#include <vector>

#include "platform/Component.h"

namespace bl {

class GameObject;

class CPICops : public Component {
public:
    Ref<GameObject> StandardCops;          // the standard police of the scene; off at level start
    std::vector<Ref<GameObject>> Chasers;  // chaser spawn points
    Ref<GameObject> PoliceNavigator;       // the chaser template (tag "cop")
    static int ActivePoliceNavs;           // "cop" objects counted in the latest frame
    static int WantedProgress;             // thresholds passed, 0 to 5

    // The wanted levels at which the five thresholds are passed (compared in single precision).
    static constexpr float kThresholds[5] = {0.185f, 0.385f, 0.6f, 0.8f, 1.0f};

    void OnStart() override;
    void OnFrame() override;

    // Creates one chaser at a random entry of Chasers. Without spawn points or a template (a
    // content fault, logged once a level) it creates nothing.
    void SpawnACar();

    BL_COMPONENT(CPICops)

private:
    void LogOnce(bool& flag, const std::string& what);
    bool loggedNoSpawns_ = false;
    bool loggedNoTemplate_ = false;
};

}  // namespace bl
