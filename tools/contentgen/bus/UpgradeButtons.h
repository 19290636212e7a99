#pragma once
// The bus upgrades the upgrade panel offers, with the economy's values, and how one of the
// panel's slots becomes a working upgrade button. The level module builds the panel and calls
// WithUpgrade on each slot:
//
//   win.child(WithUpgrade(UpgradeSlot("UpgradeCapacity", "CAPACITY", 230, true), "Capacity", "moneyTotal"));
//
// A slot is an object with an Image (the tinted face) and two labels named after it,
// "<slot>Price" and "<slot>Level".
#include <string>
#include <vector>

#include "common/SceneObject.h"

namespace contentgen {

struct UpgradeOffer {
    const char* key;       // the stored value ("Capacity", "BusSpeed", "Earnings")
    float startPrice;      // price of the first purchase
    float priceIncrement;  // added to the price by each purchase
    float startValue;      // written when nothing is stored (the level start writes first)
    float maxValue;        // the value grows while below this
    float valueIncrement;
    bool showValue;        // "X1.25" instead of "Lv.2"
    bool isCapacity;
};

// The three upgrades, in the panel's order.
const std::vector<UpgradeOffer>& UpgradeOffers();
const UpgradeOffer& UpgradeOfferFor(const std::string& key);

// Adds the upgrade behaviour for `key` to the slot, the button that buys it, and the click sound.
// `cashLabelId` names the scene's one cash label.
SceneObject WithUpgrade(SceneObject slot, const std::string& key, const std::string& cashLabelId);

}  // namespace contentgen
