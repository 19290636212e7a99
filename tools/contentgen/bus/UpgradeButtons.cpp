#include "bus/UpgradeButtons.h"

#include <stdexcept>

#include "common/JsonValues.h"

namespace contentgen {

// The economy. A delivery pays 10 x "Earnings" (10 at first); level 1 needs 16 deliveries, level
// 2 needs 32, level 3 40, so the first levels pay about 160, 320 and 400, and a lost level pays
// 100. The first capacity step costs about one level's earnings, and every price grows by half
// its start with each purchase, so a purchase stays a choice between the three.
//  - Capacity 16 -> 100 in steps of 4 (21 purchases): well below the 110 seats of every bus.
//  - BusSpeed 10 -> 16 units per second in steps of 0.5 (12 purchases).
//  - Earnings x1 -> x3 in steps of 0.25 (8 purchases).
const std::vector<UpgradeOffer>& UpgradeOffers() {
    static const std::vector<UpgradeOffer> offers = {
        {"Capacity", 150, 75, 16, 100, 4, false, true},
        {"BusSpeed", 200, 100, 10, 16, 0.5f, false, false},
        {"Earnings", 250, 125, 1, 3, 0.25f, true, false},
    };
    return offers;
}

const UpgradeOffer& UpgradeOfferFor(const std::string& key) {
    for (const UpgradeOffer& o : UpgradeOffers())
        if (key == o.key) return o;
    throw std::runtime_error("no upgrade for the stored value \"" + key + "\"");
}

SceneObject WithUpgrade(SceneObject slot, const std::string& key, const std::string& cashLabelId) {
    if (!ComponentTypeExists("UpgradeButton")) return slot;
    const UpgradeOffer& o = UpgradeOfferFor(key);
    const std::string id = slot.refId();
    // The tints match the panel's palette; the green is also what lets a press through.
    slot.component("UpgradeButton", {{"PlayerPrefName", o.key},
                                     {"StartPrice", Num(o.startPrice)},
                                     {"PriceIncrement", Num(o.priceIncrement)},
                                     {"StartValue", Num(o.startValue)},
                                     {"MaxValue", Num(o.maxValue)},
                                     {"ValueIncrement", Num(o.valueIncrement)},
                                     {"ButtonOnCol", Col(Hex("#3ec95c"))},
                                     {"ButtonOffCol", Col(Hex("#8a8f9c"))},
                                     {"ActualButton", Ref(id)},
                                     {"PriceText", Ref(id + "Price")},
                                     {"LevelText", Ref(id + "Level")},
                                     {"AltLevelTextCash", o.showValue},
                                     {"MoneyTotal", Ref(cashLabelId)},
                                     {"isCapacity", o.isCapacity}});
    slot.component("Button", {{"target", Ref(id)}, {"component", "UpgradeButton"}, {"operation", "UpgradeThisButton"}});
    slot.component("AudioSource", {{"clip", "synth:click"}});
    return slot;
}

}  // namespace contentgen
