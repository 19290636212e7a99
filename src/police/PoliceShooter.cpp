/*
 * Runs an officer through a one-way sequence: running, in position (inDest), able to shoot and be
 * run over (CanDie), and Dead. OnFrame detects the arrival and starts StartInvincible, which opens
 * the last phase and sets ShootNow repeating. ShootNow relies on the distance that OnFrame
 * refreshes and hands the hiding of its line to LineOff. The repetition is cancelled on death and
 * once the level is over.
 */
#include "police/PoliceShooter.h"

#include "bus/CollectRiders.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/LineRenderer.h"
#include "police/RagdollController.h"

namespace bl {

void PoliceShooter::Describe(TypeBuilder<PoliceShooter>& t) {
    t.field("RunToPoint", &PoliceShooter::RunToPoint)
        .field("ThePlayerBus", &PoliceShooter::ThePlayerBus)
        .field("Dead", &PoliceShooter::Dead)
        .hidden("CanDie", &PoliceShooter::CanDie)
        .hidden("inDest", &PoliceShooter::inDest)
        .field("maxDistance", &PoliceShooter::maxDistance)
        .hidden("lineRenderer", &PoliceShooter::lineRenderer)
        .field("ShootFrom", &PoliceShooter::ShootFrom)
        .field("GunSound", &PoliceShooter::GunSound)
        .field("distanceBetween", &PoliceShooter::distanceBetween)
        .op("ShootNow", &PoliceShooter::ShootNow)
        .routine("StartInvincible", &PoliceShooter::StartInvincible)
        .routine("LineOff", &PoliceShooter::LineOff);
}

void PoliceShooter::OnStart() {
    GameObject* self = gameObject();
    ThePlayerBus = engine().Find("PlayerBus");
    GameObject* point = RunToPoint.get();
    // The destination is handed over once; OnFrame measures the arrival against the point itself.
    if (point)
        if (NavAgent* agent = GetComponent<NavAgent>()) agent->SetDestination(point->position());
    // Neither the officer nor its point moves with the car or goes with it.
    self->SetParent(nullptr, true);
    if (point) point->SetParent(nullptr, true);
    lineRenderer = GetComponent<LineRenderer>();
    if (LineRenderer* line = lineRenderer.get()) line->setEnabled(false);
}

void PoliceShooter::OnFrame() {
    GameObject* self = gameObject();
    GameObject* bus = ThePlayerBus.get();
    if (bus) distanceBetween = Distance(self->position(), bus->position());
    // Repeated each frame because StartInvincible can still set up the shooting after the level
    // has ended; the next frame then cancels it.
    if (GameManager::LevelFailed || GameManager::LevelPassed) CancelInvoke("ShootNow");
    NavAgent* agent = GetComponent<NavAgent>();
    GameObject* point = RunToPoint.get();
    // Testing inDest makes the arrival happen once; without it each frame near the point would
    // start another grace routine and another round of shooting.
    if (point && Distance(self->position(), point->position()) < kArrivedDistance && !inDest && !Dead) {
        if (agent) agent->setEnabled(false);
        if (Animator* a = GetComponent<Animator>()) a->SetBool("TakeAim", true);
        inDest = true;
        StartRoutine("StartInvincible");
    }
    // Turns to the bus only while no enabled agent is present, so this does not compete with the
    // agent's steering on the run.
    if ((!agent || !agent->enabled()) && inDest && !Dead && bus) self->LookAt(bus->position(), Vec3::up());
}

Routine PoliceShooter::StartInvincible() {
    co_await WaitSeconds{kGraceTime};
    // Nothing suspends between this line and InvokeRepeating, so a contact that needs CanDie finds
    // the repeating call already there to cancel.
    CanDie = true;
    // Two draws in a fixed order: the first delay, then the interval.
    const float firstDelay = engine().random().Range(0.0f, 1.0f);
    const float interval = engine().random().Range(1.0f, 2.0f);
    // With draws of 0.4 and 1.5 the shots come 0.4, 1.9 and 3.4 s after the grace time. The
    // interval is drawn once per officer, not per shot.
    InvokeRepeating("ShootNow", firstDelay, interval);
}

void PoliceShooter::ShootNow() {
    // This gate uses the distance to the bus, while the ray below has its own length, maxDistance.
    // With the default of 10, an officer 20 units away still fires and shows a line, but anything
    // beyond 10 units is out of the ray's reach.
    if (distanceBetween < kShootRange) {
        LineRenderer* line = lineRenderer.get();
        if (line) line->setEnabled(true);
        if (!Dead)
            if (GameObject* sound = GunSound.get()) engine().Instantiate(sound, sound->position(), sound->rotation());
        GameObject* muzzle = ShootFrom.get();
        if (!muzzle) muzzle = gameObject();  // a missing muzzle shoots from the officer itself
        const Vec3 origin = muzzle->position();
        const Vec3 dir = muzzle->forward();
        RaycastHit hit;
        const bool hitSomething = PhysicsWorld::Of(engine()).Raycast(origin, dir, maxDistance, &hit);
        Vec3 end = origin + gameObject()->forward() * maxDistance;
        if (hitSomething) {
            end = hit.point;
            // Damage needs both the tag and a CollectRiders on the very object that was hit; its
            // parents are not searched.
            if (hit.gameObject && hit.gameObject->CompareTag("bus"))
                if (CollectRiders* riders = hit.gameObject->GetComponent<CollectRiders>()) riders->TakeHeathOff();
        }
        if (line) {
            line->setPositionCount(2);
            line->setPosition(0, origin);
            line->setPosition(1, end);
        }
    }
    // Started even when the shot was out of range, where it merely disables a hidden line. At 0.1
    // s it ends well before the next shot, at least 1 s later.
    StartRoutine("LineOff");
}

Routine PoliceShooter::LineOff() {
    co_await WaitSeconds{kLineTime};
    if (LineRenderer* line = lineRenderer.get()) line->setEnabled(false);
}

void PoliceShooter::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("bus") || Dead || !inDest || !CanDie) return;
    // Set before anything else so that another collider of the bus touching the officer returns at
    // the test above.
    Dead = true;
    CancelInvoke("ShootNow");
    // The animator, agent and mover are switched off before GoRag, so they do not go on posing or
    // moving a body that physics is about to take over.
    if (Animator* a = GetComponent<Animator>()) a->setEnabled(false);
    if (NavAgent* agent = GetComponent<NavAgent>()) agent->setEnabled(false);
    if (CapsuleCollider* c = GetComponent<CapsuleCollider>()) c->setEnabled(false);
    if (CapsuleMover* m = GetComponent<CapsuleMover>()) m->setEnabled(false);
    gameObject()->layer = kRunOverLayer;
    if (AudioSource* s = GetComponent<AudioSource>()) s->Play();
    if (RagdollController* rag = GetComponent<RagdollController>()) rag->GoRag();
    // The delay leaves the fallen body visible for a while. OnFrame may still run during it, and
    // its Dead tests keep the officer from turning or arriving.
    engine().Destroy(gameObject(), kRemoveDelay);
}

BL_REGISTER(PoliceShooter)

}  // namespace bl
