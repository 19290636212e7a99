/*
 * Picks the tutorial hint to show on each frame from three shared values: GameStarted, the bus's
 * pick-up flag and the delivery count.
 */
#include "level/TutLevel.h"

#include "level/GameManager.h"
#include "platform/Engine.h"

namespace bl {

void TutLevel::Describe(TypeBuilder<TutLevel>& t) {
    t.field("PickUp", &TutLevel::PickUp).field("DropOff", &TutLevel::DropOff);
}
BL_REGISTER(TutLevel)

bool TutLevel::FirstCollected() {
    // Registration is complete before the first frame runs, so the lookup is done once.
    static const ClassFieldDesc* flag = []() -> const ClassFieldDesc* {
        // The result is kept even when it is null, so a field registered after the first call
        // would not be found.
        const TypeInfo* t = Registry::get().find("CollectRiders");
        if (!t) return nullptr;
        for (const ClassFieldDesc& d : t->classFields)
            if (d.name == "firstCollected" && d.truthy) return &d;
        return nullptr;
    }();
    return flag && flag->truthy();
}

void TutLevel::OnFrame() {
    bool collected = FirstCollected();
    if (PickUp && !PickUp->activeInHierarchy() && GameManager::GameStarted && !collected) PickUp->SetActive(true);
    // The zero-delivery test keeps the hint from coming back after the first delivery while the
    // pick-up flag is still set.
    if (collected && DropOff && !DropOff->activeInHierarchy() && GameManager::MenWeGotSafe == 0) {
        if (PickUp) PickUp->SetActive(false);
        DropOff->SetActive(true);
    }
    if (GameManager::MenWeGotSafe >= 1 && DropOff) DropOff->SetActive(false);
}

}  // namespace bl
