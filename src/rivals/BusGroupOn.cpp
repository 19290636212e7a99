/*
 * Waits frame by frame until play has begun on a level that has rivals, then lets them all out in
 * one go; DoOnce makes later frames return early.
 */
#include "rivals/BusGroupOn.h"

#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace bl {

void BusGroupOn::OnFrame() {
    if (!GameManager::GameStarted || DoOnce != 0) return;
    if (engine().prefs().GetInt("Progress") < kFirstRivalLevel) return;
    if (GameManager::LevelFailed || GameManager::LevelPassed) return;
    // Set only after the tests have passed, so a frame that fails one leaves the release open for
    // a later frame.
    DoOnce = 1;
    for (const Ref<GameObject>* bus : {&Bus1, &Bus2, &Bus3}) {
        GameObject* b = bus->get();
        if (!b) continue;
        b->SetActive(true);
        b->SetParent(nullptr, true);
    }
}

void BusGroupOn::Describe(TypeBuilder<BusGroupOn>& t) {
    t.field("Bus1", &BusGroupOn::Bus1)
        .field("Bus2", &BusGroupOn::Bus2)
        .field("Bus3", &BusGroupOn::Bus3)
        .hidden("DoOnce", &BusGroupOn::DoOnce);
}

BL_REGISTER(BusGroupOn)

}  // namespace bl
