/*
 * Drives a chaser car through the three states held in DoOnce. While hunting, each frame passes
 * the bus's position to the navigation agent. A first touch of the bus runs Catch(), whose routine
 * later sets CanExplode; a touch after that runs Arm(), which ends the sequence.
 */
#include "police/navDest.h"

#include "effects/ExplodeMesh.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"

namespace bl {

void navDest::Describe(TypeBuilder<navDest>& t) {
    t.field("ThePlayer", &navDest::ThePlayer)
        .hidden("timeDelay", &navDest::timeDelay)
        .hidden("FollowThisDelay", &navDest::FollowThisDelay)
        .field("PoliceOnFoot", &navDest::PoliceOnFoot)
        .field("ExplodeFx", &navDest::ExplodeFx)
        .hidden("DoOnce", &navDest::DoOnce)
        .hidden("CanExplode", &navDest::CanExplode)
        .routine("ExplodeWait", &navDest::ExplodeWait);
}

void navDest::OnStart() { ThePlayer = engine().FindWithTag("bus"); }

void navDest::OnFrame() {
    NavAgent* agent = GetComponent<NavAgent>();
    if ((GameManager::LevelFailed || GameManager::LevelPassed) && agent) agent->setEnabled(false);
    // Before timeDelay the agent is still given FollowThisDelay, at its initial value. If the bus
    // is gone, its last stored position remains the destination.
    if (engine().time() >= timeDelay)
        if (GameObject* bus = ThePlayer.get()) FollowThisDelay = bus->position();
    if (agent && agent->enabled()) agent->SetDestination(FollowThisDelay);
}

void navDest::OnTriggerEnter(Collider& other) {
    if (other.CompareTag("bus") && DoOnce == 0) Catch();
    // The touch that has just run Catch() reaches this test with DoOnce already 1. CanExplode,
    // still false until the wait ends, keeps that same touch from arming the car.
    if (other.CompareTag("bus") && DoOnce == 1 && CanExplode) Arm();
}

void navDest::Catch() {
    DoOnce = 1;
    if (NavAgent* agent = GetComponent<NavAgent>()) agent->setEnabled(false);
    if (MeshCollider* body = GetComponent<MeshCollider>()) body->setTrigger(false);
    for (const auto& officer : PoliceOnFoot)
        if (GameObject* o = officer.get()) o->SetActive(true);
    if (AudioSource* siren = GetComponent<AudioSource>()) siren->Stop();
    StartRoutine("ExplodeWait");
}

void navDest::Arm() {
    DoOnce = 2;
    if (GameObject* fx = ExplodeFx.get()) {
        fx->SetActive(true);
        fx->SetParent(nullptr, true);
    }
    if (auto* burst = GetComponent<ExplodeMesh>()) burst->CanPop = true;
}

Routine navDest::ExplodeWait() {
    co_await WaitSeconds{kExplodeWait};
    CanExplode = true;
}

BL_REGISTER(navDest)

}  // namespace bl
