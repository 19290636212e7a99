#pragma once
// Small scenes for the physics and navigation tests: an engine, a ground, boxes, bodies, movers
// and a component that writes down the contact hooks it receives.
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace bl::test {

// Records every contact hook as "<own name> enter|exit|hit <other name>".
class ContactLog : public Component {
public:
    static std::vector<std::string>& Lines();
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollision(const Collision& c) override;
    BL_COMPONENT(ContactLog)
};

class PhysicsScene {
public:
    PhysicsScene();
    Engine eng;

    // A static box (solid unless `trigger`), centred at `pos`.
    GameObject* box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false, int layer = 0);
    // A 200 x 1 x 200 ground slab whose top is at y = 0.
    GameObject* ground();
    // A dynamic unit cube with a body of mass 1.
    GameObject* cube(const std::string& name, Vec3 pos, int layer = 0);
    // A capsule mover of radius 0.5 and height 2 standing with its base at `feet`.
    GameObject* mover(const std::string& name, Vec3 feet);
    ContactLog* log(GameObject* o);
    // Runs frames of 0.02 s (one fixed step each).
    void run(int frames);
    PhysicsWorld& world() { return PhysicsWorld::Of(eng); }

    template <class T>
    T* add(GameObject* o) {
        return static_cast<T*>(eng.AddComponent(o, T::StaticType()));
    }
};

}  // namespace bl::test
