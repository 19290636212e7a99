/*
 * Builds the small scenes of the physics tests and records their contacts as text. Each helper
 * creates an object, places it and adds its components, and cube is a box with a body added. The
 * contact lines are shared by all ContactLogs, in the order the hooks are called.
 */
#include "physics_fixture.h"

namespace bl::test {

std::vector<std::string>& ContactLog::Lines() {
    static std::vector<std::string> lines;
    return lines;
}

void ContactLog::OnTriggerEnter(Collider& other) { Lines().push_back(name() + " enter " + other.name()); }
void ContactLog::OnTriggerExit(Collider& other) { Lines().push_back(name() + " exit " + other.name()); }
void ContactLog::OnCollision(const Collision& c) { Lines().push_back(name() + " hit " + c.gameObject->name()); }

void ContactLog::Describe(TypeBuilder<ContactLog>&) {}
BL_REGISTER(ContactLog)

PhysicsScene::PhysicsScene() : eng(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}) {
    // The lines are static and outlive a scene, so each new scene starts by emptying them.
    ContactLog::Lines().clear();
}

GameObject* PhysicsScene::box(const std::string& name, Vec3 pos, Vec3 size, bool trigger, int layer) {
    GameObject* o = eng.CreateObject(name);
    o->localPosition = pos;
    o->layer = layer;
    auto* b = add<BoxCollider>(o);
    b->size = size;
    b->isTrigger = trigger;
    return o;
}

GameObject* PhysicsScene::ground() { return box("Ground", {0, -0.5f, 0}, {200, 1, 200}); }

GameObject* PhysicsScene::cube(const std::string& name, Vec3 pos, int layer) {
    GameObject* o = box(name, pos, {1, 1, 1}, false, layer);
    add<RigidBody>(o);
    return o;
}

// Takes the point under the mover; the object itself is placed 1 higher.
GameObject* PhysicsScene::mover(const std::string& name, Vec3 feet) {
    GameObject* o = eng.CreateObject(name);
    o->localPosition = feet + Vec3{0, 1, 0};
    add<CapsuleMover>(o);
    return o;
}

ContactLog* PhysicsScene::log(GameObject* o) { return add<ContactLog>(o); }

void PhysicsScene::run(int frames) {
    for (int i = 0; i < frames; ++i) eng.Frame(0.02f);
}

}  // namespace bl::test
