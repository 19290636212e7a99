#pragma once
// An officer on foot, carried inactive by a chaser car until the car catches the bus. Released,
// it runs to its RunToPoint, takes aim and, 0.3 s after arriving, starts shooting at random
// intervals of 1 to 2 s: every shot within 25 units of the bus draws a line for 0.1 s along a
// ray from the muzzle (ShootFrom), and a ray that hits the player's bus costs it health. Once
// in position (and after that 0.3 s grace) the bus can run it over: it goes limp as a ragdoll
// on layer 9 and is removed 3 s later.
#include "platform/Component.h"

namespace bl {

class GameObject;
class LineRenderer;

class PoliceShooter : public Component {
public:
    static constexpr float kArrivedDistance = 1.0f;
    static constexpr float kShootRange = 25.0f;
    static constexpr float kGraceTime = 0.3f;
    static constexpr float kLineTime = 0.1f;
    static constexpr float kRemoveDelay = 3.0f;
    static constexpr int kRunOverLayer = 9;

    Ref<GameObject> RunToPoint;
    Ref<GameObject> ThePlayerBus;      // found at start ("PlayerBus")
    bool Dead = false;
    bool CanDie = false;               // private: the grace time is over
    bool inDest = false;               // private: reached RunToPoint
    float maxDistance = 10;            // length of a shot
    Ref<LineRenderer> lineRenderer;    // private: the own line renderer, taken at start
    Ref<GameObject> ShootFrom;         // the muzzle: origin and direction of a shot
    Ref<GameObject> GunSound;          // template copied at every shot
    float distanceBetween = 0;         // to the player's bus, refreshed every frame

    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

    // One shot; run as the repeating call "ShootNow".
    void ShootNow();
    // Routines started by name: the grace time after arriving, and hiding a shot's line.
    Routine StartInvincible();
    Routine LineOff();

    BL_COMPONENT(PoliceShooter)
};

}  // namespace bl
