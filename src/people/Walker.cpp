/*
 * Sends a navigation agent to a randomly drawn point and draws again when the object comes close
 * to it, until a bus or cop trigger strikes. The drawn index stays in RandomNum, which links the
 * draw to the distance test in the frame hook. A strike switches off animation and navigation,
 * sets Dead to stop further draws and schedules the removal.
 */
#include "people/Walker.h"

#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "police/RagdollController.h"

namespace bl {

void Walker::Describe(TypeBuilder<Walker>& t) {
    t.field("Points", &Walker::Points)
        .hidden("RandomNum", &Walker::RandomNum)
        .hidden("Dead", &Walker::Dead)
        .op("FindNav", &Walker::FindNav);
}

void Walker::OnStart() { FindNav(); }

void Walker::FindNav() {
    // OnFrame keeps running until the removal, so a struck walker near its target still gets here.
    if (Dead) return;
    if (Points.empty()) {
        // Nothing to draw from: keep the destination rather than index an empty array.
        if (!reportedNoPoints_)
            engine().log().error("Walker on \"" + name() + "\": field \"Points\" is empty; the walker keeps its destination.");
        reportedNoPoints_ = true;
        return;
    }
    RandomNum = engine().random().Range(0, static_cast<int>(Points.size()));
    GameObject* target = Points[static_cast<size_t>(RandomNum)].get();
    NavAgent* agent = GetComponent<NavAgent>();
    if (target && agent) agent->SetDestination(target->position());
}

void Walker::OnFrame() {
    if (Points.empty() || RandomNum < 0 || static_cast<size_t>(RandomNum) >= Points.size()) return;
    GameObject* target = Points[static_cast<size_t>(RandomNum)].get();
    // The draw may give the same point again; the test then succeeds on the next frame too and
    // draws anew.
    if (target && Distance(gameObject()->position(), target->position()) < kTurnDistance) FindNav();
}

void Walker::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("bus") && !other.CompareTag("cop")) return;
    if (Animator* a = GetComponent<Animator>()) a->setEnabled(false);
    if (NavAgent* agent = GetComponent<NavAgent>()) agent->setEnabled(false);
    Dead = true;
    if (AudioSource* s = GetComponent<AudioSource>()) s->Play();
    if (RagdollController* rag = GetComponent<RagdollController>()) rag->GoRag();
    GameManager::WantedLevel = GameManager::WantedLevel + GameManager::wantedIncreaseAmount;
    engine().Destroy(gameObject(), kRemoveDelay);
}

BL_REGISTER(Walker)

}  // namespace bl
