/*
 * Turns the model at start and handles the pick-up on contact, with GetOnce covering the time
 * between the pick-up and the removal.
 */
#include "economy/Banana.h"

#include "economy/MissionsManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "rivals/AiPlayerController.h"

namespace bl {

void Banana::Describe(TypeBuilder<Banana>& t) {
    t.field("InnerBanana", &Banana::InnerBanana).hidden("GetOnce", &Banana::GetOnce);
}

void Banana::OnStart() {
    const int turn = engine().random().Range(0, 359);  // 0 to 358 degrees
    if (GameObject* inner = InnerBanana.get()) inner->setEulerAngles({0, static_cast<float>(turn), 90});
}

void Banana::OnTriggerEnter(Collider& other) {
    GameObject* o = other.gameObject();
    // The tag alone does not decide: a collider tagged bus is still turned away when its object
    // carries AiPlayerController.
    if (!o || !other.CompareTag("bus") || GetOnce != 0 || o->GetComponent<AiPlayerController>()) return;
    // The object stays in the scene until the delayed removal, and another entry in that time must
    // not count again.
    GetOnce = 1;
    MissionsManager::CountBanana(engine());
    if (Animator* anim = GetComponent<Animator>()) anim->setEnabled(true);
    if (AudioSource* sound = GetComponent<AudioSource>()) sound->Play();
    engine().Destroy(gameObject(), kRemoveAfter);
}

BL_REGISTER(Banana)

}  // namespace bl
