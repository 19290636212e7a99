/*
 * Drives a rival between two states told apart by DroppingOff: roaming to route points and running
 * to a ring. OnStart looks up the scene's objects and gathers the points, FindNav draws a point
 * and steers to it, and OnFrame tests arrivals and the load. RandomNum serves both states, so it
 * means something only together with DroppingOff, and whoever ends a run clears that flag before
 * calling FindNav.
 */
#include "rivals/AiMovementConttroller.h"

#include "bus/CollectRiders.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/nav/NavAgent.h"

namespace bl {

namespace {

// Adds the object itself before its descendants, depth first, which is why OnStart has to take the
// root out again.
void CollectTree(GameObject* o, std::vector<Ref<GameObject>>& out) {
    out.emplace_back(o);
    for (const auto& ch : o->children()) CollectTree(ch.get(), out);
}

}  // namespace

NavAgent* AiMovementConttroller::agent() const { return gameObject()->GetComponent<NavAgent>(); }

GameObject* AiMovementConttroller::ring(int k) const {
    switch (k) {
        case 0: return BlueCircle.get();
        case 1: return OrangeCircle.get();
        case 2: return PurpleCircle.get();
        default: return nullptr;
    }
}

// Without an agent or a target nothing is sent, and the agent keeps its earlier destination.
void AiMovementConttroller::steer(const GameObject* to) {
    NavAgent* a = agent();
    if (a && to) a->SetDestination(to->position());
}

std::vector<Ref<GameObject>> AiMovementConttroller::RemoveParentTransform(const std::vector<Ref<GameObject>>& transforms,
                                                                          GameObject* parentTransform) {
    std::vector<Ref<GameObject>> out;
    // The size is unsigned, so subtracting 1 from an empty list would wrap to a huge number. If
    // the parent is not in the list, the result simply grows by one more entry.
    out.reserve(transforms.empty() ? 0 : transforms.size() - 1);
    for (const Ref<GameObject>& t : transforms)
        if (t.get() != parentTransform) out.push_back(t);
    return out;
}

void AiMovementConttroller::OnStart() {
    Engine& e = engine();
    GameObject* route = e.Find(gameObjectName, true);
    // The lookup by name replaces whatever the ring fields held before the start.
    BlueCircle = e.Find("DropCircleBlue", true);
    OrangeCircle = e.Find("DropCircleOrange", true);
    PurpleCircle = e.Find("DropCirclePurple", true);
    if (route) {
        std::vector<Ref<GameObject>> all;
        CollectTree(route, all);
        childTransforms = RemoveParentTransform(all, route);
    } else {
        e.log().error("AiMovementConttroller on \"" + gameObject()->name() + "\": no object named \"" + gameObjectName +
                      "\" was found");
        loggedNoPoints_ = true;  // that line is the only one this rival logs
    }
    FindNav();
}

void AiMovementConttroller::FindNav() {
    if (childTransforms.empty()) {
        // No route points: keep the current destination. Said once, unless the missing route
        // object has been reported already.
        if (!loggedNoPoints_) {
            loggedNoPoints_ = true;
            engine().log().error("AiMovementConttroller on \"" + gameObject()->name() + "\": \"" + gameObjectName +
                                 "\" holds no route points; the rival keeps its destination");
        }
        return;
    }
    // The upper bound is exclusive: 8 points give 0 to 7. The point just reached can be drawn
    // again; the next frame then finds the rival still close to it and draws once more.
    RandomNum = engine().random().Range(0, static_cast<int>(childTransforms.size()));
    steer(childTransforms[static_cast<size_t>(RandomNum)].get());
}

void AiMovementConttroller::ForceChange() {
    // Cleared first because FindNav stores a route index in RandomNum, and with the flag still set
    // an index of 2 would read as the purple ring. A rival that still carries a full load starts a
    // new run on its next frame.
    DroppingOff = false;
    FindNav();
}

void AiMovementConttroller::OnFrame() {
    GameObject* self = gameObject();
    // 1. Roaming arrival (skipped without route points, or when the point is gone).
    if (!DroppingOff && RandomNum >= 0 && static_cast<size_t>(RandomNum) < childTransforms.size()) {
        GameObject* point = childTransforms[static_cast<size_t>(RandomNum)].get();
        if (point && Distance(self->position(), point->position()) < kPointReached) FindNav();
    }
    // 2. A full load starts a run to a ring picked at random, whatever colours are on board.
    CollectRiders* riders = self->GetComponent<CollectRiders>();
    // Testing DroppingOff here keeps a run on one ring; otherwise a full bus would draw a new ring
    // on every frame.
    if (riders && riders->Collected >= kDropOffLoad && !DroppingOff) {
        DroppingOff = true;
        RandomNum = engine().random().Range(0, 3);
        steer(ring(RandomNum));
    }
    // 3. Ring arrival, tested blue, orange, purple, each reading RandomNum afresh.
    if (DroppingOff) {
        for (int k = 0; k < 3; ++k) {
            GameObject* r = ring(k);
            // Only the distance ends the run, not the load. If 20 or more are still on board after
            // it, step 2 draws a ring again on the next frame.
            if (RandomNum == k && r && Distance(self->position(), r->position()) < kRingReached) {
                DroppingOff = false;
                FindNav();
            }
        }
    }
}

void AiMovementConttroller::Describe(TypeBuilder<AiMovementConttroller>& t) {
    t.hidden("RandomNum", &AiMovementConttroller::RandomNum)
        .hidden("DroppingOff", &AiMovementConttroller::DroppingOff)
        .field("gameObjectName", &AiMovementConttroller::gameObjectName)
        .hidden("childTransforms", &AiMovementConttroller::childTransforms)
        .field("BlueCircle", &AiMovementConttroller::BlueCircle)
        .field("OrangeCircle", &AiMovementConttroller::OrangeCircle)
        .field("PurpleCircle", &AiMovementConttroller::PurpleCircle)
        .op("FindNav", &AiMovementConttroller::FindNav)
        .op("ForceChange", &AiMovementConttroller::ForceChange);
}

BL_REGISTER(AiMovementConttroller)

}  // namespace bl
