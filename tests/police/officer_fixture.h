#pragma once
// A small town for the police tests: a flat ground with a navigation mesh, the player's bus (a
// capsule mover tagged "bus" with its passenger logic, so hits show in its health), figures
// copied from the real ragdoll figure template, officers and a chaser car assembled as the
// content assembles them.
#include <string>
#include <vector>

#include "bus/CollectRiders.h"
#include "platform/Engine.h"
#include "platform/physics/CapsuleMover.h"
#include "police/PoliceShooter.h"
#include "police/RagdollController.h"
#include "police/navDest.h"

namespace bl::test {

class PoliceTown {
public:
    explicit PoliceTown(uint64_t seed = 1);
    Engine eng;
    // As in the game, the bus's origin is at its axles and its capsule (a ball of radius 1.35)
    // stands on the ground.
    static constexpr float kBusAxle = 0.339205f;
    GameObject* bus = nullptr;  // "PlayerBus", tag "bus"
    CollectRiders* riders = nullptr;
    GameObject* gunSound = nullptr;  // the shot-sound original the officers copy
    // The centre of the bus's capsule.
    Vec3 busCentre() const { return bus->position() + Vec3{0, 1.35f - kBusAxle + 0.01f, 0}; }

    template <class T>
    T* add(GameObject* o) {
        return static_cast<T*>(eng.AddComponent(o, T::StaticType()));
    }
    // A copy of templates/town/Figure.json (the eleven-bone rig) standing at `feet`.
    GameObject* figure(const std::string& name, Vec3 feet, GameObject* parent = nullptr);
    // A figure with a RagdollController and an enabled animator.
    RagdollController* ragdoll(const std::string& name, Vec3 feet);
    // An officer standing at `feet` facing +z, with everything the chaser template gives it;
    // its RunToPoint is `runTo` (a new marker object, under `parent` when given).
    PoliceShooter* officer(const std::string& name, Vec3 feet, Vec3 runTo, GameObject* parent = nullptr);
    // A chaser car at `at` carrying `officers` inactive officers, each with a run-to point 4 units
    // to its side; the car's catch volume is a trigger box and its body a convex mesh trigger.
    navDest* chaser(Vec3 at, int officers);
    // A solid static box.
    GameObject* wall(const std::string& name, Vec3 centre, Vec3 size, const std::string& tag = "Untagged");

    void frames(int n, float dt = 0.02f);
    // Runs 0.01 s frames until `seconds` of game time have passed.
    void advance(float seconds);
    // Drives the bus toward `target` (x and z) at `speed` units per second for `seconds`.
    void drive(Vec3 target, float speed, float seconds);
    // Copies of the gun sound alive now.
    int gunSounds() const;
};

}  // namespace bl::test
