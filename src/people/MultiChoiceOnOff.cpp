/*
 * Hides a random share of a pool of objects at start, then looks again every few seconds and
 * refills the pool once enough of it is inactive. A refill shows the objects again and goes back
 * through the draw used at start, so the two shares drive a repeating cycle.
 */
#include "people/MultiChoiceOnOff.h"

#include <cmath>

#include "platform/Engine.h"

namespace bl {

void MultiChoiceOnOff::Describe(TypeBuilder<MultiChoiceOnOff>& t) {
    t.field("gameObjectsArray", &MultiChoiceOnOff::gameObjectsArray)
        .field("percentageToDeactivate", &MultiChoiceOnOff::percentageToDeactivate)
        .field("refreshPercentage", &MultiChoiceOnOff::refreshPercentage)
        .op("ActivatePeoplpe", &MultiChoiceOnOff::ActivatePeoplpe)
        .op("CheckPercentage", &MultiChoiceOnOff::CheckPercentage);
}

void MultiChoiceOnOff::OnStart() {
    ActivatePeoplpe();
    InvokeRepeating("CheckPercentage", kFirstCheckDelay, kCheckInterval);
}

int MultiChoiceOnOff::HiddenCount(float share, int n) {
    if (n <= 0 || std::isnan(share)) return 0;
    const float product = share * static_cast<float>(n);  // single precision, as the share is
    if (product <= 0.0f) return 0;
    if (product >= static_cast<float>(n)) return n;
    // A share of 0.3 of 10 gives 3; a share of 0.5 of 5 gives 2.5, which rounds to 2.
    return RoundToInt(product);
}

void MultiChoiceOnOff::ActivatePeoplpe() {
    const int n = static_cast<int>(gameObjectsArray.size());
    const int k = HiddenCount(percentageToDeactivate, n);
    // A fresh clock-seeded generator per draw; k never exceeds n, so the draw of distinct
    // indices always ends.
    Random rng(ClockSeed::now());
    std::vector<bool> drawn(static_cast<size_t>(n), false);
    for (int collected = 0; collected < k;) {
        const int i = rng.Range(0, n);
        // A repeated index is drawn again without counting, so k distinct entries are picked.
        if (drawn[static_cast<size_t>(i)]) continue;
        drawn[static_cast<size_t>(i)] = true;
        ++collected;
    }
    for (int i = 0; i < n; ++i)
        if (drawn[static_cast<size_t>(i)])
            if (GameObject* o = gameObjectsArray[static_cast<size_t>(i)].get()) o->SetActive(false);
}

void MultiChoiceOnOff::CheckPercentage() {
    if (!CheckInactivePercentage(gameObjectsArray, refreshPercentage)) return;
    // The draw only hides, so without this step those hidden earlier would stay hidden on top of
    // the new share.
    for (auto& ref : gameObjectsArray)
        if (GameObject* o = ref.get()) o->SetActive(true);
    ActivatePeoplpe();
}

bool MultiChoiceOnOff::CheckInactivePercentage(const std::vector<Ref<GameObject>>& array, float percentage) const {
    if (array.empty()) return false;
    int inactive = 0;
    for (auto& ref : array)
        if (GameObject* o = ref.get(); o && !o->activeSelf()) ++inactive;
    // Seven inactive of ten meet a percentage of 0.7; entries without an object count in the total
    // but not as inactive.
    return percentage <= static_cast<float>(inactive) / static_cast<float>(array.size());
}

BL_REGISTER(MultiChoiceOnOff)

}  // namespace bl
