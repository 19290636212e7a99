/*
 * Builds the scene the police tests run in and steps its clock. The constructor lays the ground,
 * the navigation mesh, the bus and the gun sound; the builder methods then add people, cars and
 * walls to the same engine. Builders stack: ragdoll and officer both start from figure, and chaser
 * calls officer for its crew. They run no frames, so a test can still change the returned
 * component before its first frame. Time passes only through frames, advance and drive.
 */
#include "officer_fixture.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/LineRenderer.h"

namespace bl::test {

PoliceTown::PoliceTown(uint64_t seed) : eng(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = seed, .quietErrors = true}) {
    GameObject* ground = eng.CreateObject("Ground");
    // The box is 1 unit thick and centred at -0.5, which puts its top face at y = 0, the level the
    // other heights here are measured from.
    ground->localPosition = {0, -0.5f, 0};
    add<BoxCollider>(ground)->size = {80, 1, 80};
    add<NavigationMesh>(eng.CreateObject("NavMesh"));

    bus = eng.CreateObject("PlayerBus");
    bus->setTag("bus");
    bus->localPosition = {0, kBusAxle, 30};
    auto* m = add<CapsuleMover>(bus);
    m->radius = 1.35f;
    m->height = 2.7f;
    // The height is twice the radius, so the capsule is a ball. Its world centre is 0.339205 +
    // 1.020795 = 1.36, leaving the lowest point 0.01 above the ground rather than sunk into it.
    m->center = {0, 1.35f - kBusAxle + 0.01f, 0};
    riders = add<CollectRiders>(bus);

    gunSound = eng.CreateObject("GunSound");
    gunSound->localPosition = {0, 0, -35};
}

GameObject* PoliceTown::figure(const std::string& name, Vec3 feet, GameObject* parent) {
    GameObject* f = eng.Instantiate(eng.Template("templates/town/Figure.json"), feet, Quat::identity(), parent);
    f->setName(name);
    return f;
}

RagdollController* PoliceTown::ragdoll(const std::string& name, Vec3 feet) {
    GameObject* f = figure(name, feet);
    add<Animator>(f);
    return add<RagdollController>(f);
}

PoliceShooter* PoliceTown::officer(const std::string& name, Vec3 feet, Vec3 runTo, GameObject* parent) {
    GameObject* o = figure(name, feet, parent);
    o->setTag("copMan");
    GameObject* point = eng.CreateObject(name + "RunTo", parent);
    // Set as a world position, because chaser passes points already converted by TransformPoint
    // even when the marker has the car as parent.
    point->setPosition(runTo);
    GameObject* muzzle = eng.CreateObject("ShootFrom", o);
    muzzle->localPosition = {0.25f, 1.3f, 0.6f};
    auto* agent = add<NavAgent>(o);
    agent->speed = 5;
    agent->radius = 0.35f;
    add<Animator>(o);
    auto* trigger = add<CapsuleCollider>(o);
    trigger->isTrigger = true;
    trigger->radius = 0.6f;
    trigger->height = 1.85f;
    trigger->center = {0, 0.93f, 0};
    auto* mover = add<CapsuleMover>(o);
    mover->radius = 0.3f;
    mover->height = 1.8f;
    mover->center = {0, 0.9f, 0};
    add<LineRenderer>(o);
    add<AudioSource>(o);
    add<RagdollController>(o);
    auto* s = add<PoliceShooter>(o);
    s->RunToPoint = point;
    s->ShootFrom = muzzle;
    s->GunSound = gunSound;
    return s;
}

navDest* PoliceTown::chaser(Vec3 at, int officers) {
    GameObject* car = eng.CreateObject("PoliceNavigator");
    car->setTag("cop");
    car->localPosition = at;
    auto* hull = add<MeshCollider>(car);
    const float x = 1, y = 1.6f, z = 2.2f;
    // Corners 0 to 3 are the rear face and 4 to 7 the front, giving a body 2 wide, 1.6 tall and
    // 4.4 long that rests on the car's origin. The indices below form twelve triangles, two for
    // each face, and depend on this corner order.
    hull->SetTriangles({{-x, 0, -z}, {x, 0, -z}, {x, y, -z}, {-x, y, -z}, {-x, 0, z}, {x, 0, z}, {x, y, z}, {-x, y, z}},
                       {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5});
    hull->convex = true;
    hull->isTrigger = true;
    auto* catchVolume = add<BoxCollider>(car);
    catchVolume->isTrigger = true;
    // Reaches 0.3 beyond the hull at each side and at both ends, so it meets a neighbour before
    // the body does.
    catchVolume->size = {2.6f, 1.8f, 5.0f};
    catchVolume->center = {0, 0.9f, 0};
    auto* agent = add<NavAgent>(car);
    agent->speed = 8;
    agent->radius = 1;
    auto* siren = add<AudioSource>(car);
    siren->loop = true;
    siren->playOnEnable = true;
    GameObject* fx = eng.CreateObject("ExplodeFx", car);
    fx->localPosition = {0, 1, 0};
    fx->SetActive(false);
    auto* nd = add<navDest>(car);
    nd->ExplodeFx = fx;
    for (int i = 0; i < officers; ++i) {
        // Officers alternate sides, even indices at -x. For i = 1 the feet are at local (0.6, 0,
        // 0) and the run-to point at (4, 0, 1); the growing z keeps points on one side 2 units
        // apart.
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        Vec3 feet = car->TransformPoint({side * 0.6f, 0, 0});
        PoliceShooter* s = officer("Officer" + std::to_string(i + 1), feet, car->TransformPoint({side * 4.0f, 0, 1.0f * i}), car);
        s->gameObject()->SetActive(false);
        nd->PoliceOnFoot.push_back(s->gameObject());
    }
    return nd;
}

GameObject* PoliceTown::wall(const std::string& name, Vec3 centre, Vec3 size, const std::string& tag) {
    GameObject* o = eng.CreateObject(name);
    o->setTag(tag);
    o->localPosition = centre;
    add<BoxCollider>(o)->size = size;
    return o;
}

void PoliceTown::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) eng.Frame(dt);
}

// Adding a half rounds to the nearest frame count, so a quotient just under 100 still gives 100
// frames instead of 99.
void PoliceTown::advance(float seconds) { frames(static_cast<int>(seconds / 0.01f + 0.5f), 0.01f); }

void PoliceTown::drive(Vec3 target, float speed, float seconds) {
    const int n = static_cast<int>(seconds / 0.02f + 0.5f);
    for (int i = 0; i < n; ++i) {
        Vec3 d = target - bus->position();
        d.y = 0;
        const float step = speed * 0.02f;
        // Shortens the step only while the target is farther than one step, so the bus lands on it
        // without overshooting, and a zero offset is never normalized at a positive speed.
        if (d.magnitude() > step) d = d.normalized() * step;
        // Moves ahead of the frame so that frame sees the new position. The small downward part
        // holds the bus to the ground.
        bus->GetComponent<CapsuleMover>()->Move(d + Vec3{0, -0.01f, 0});
        eng.Frame(0.02f);
    }
}

int PoliceTown::gunSounds() const {
    int n = 0;
    // Copies are recognised by sharing the original's name, so the original itself has to be left
    // out.
    for (GameObject* o : eng.allObjects())
        if (o && o != gunSound && o->name() == "GunSound" && !o->destroyed()) ++n;
    return n;
}

}  // namespace bl::test
