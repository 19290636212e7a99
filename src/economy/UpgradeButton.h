#pragma once
// One upgrade of the bus on the upgrade panel. It owns three stored floats: the value K (for
// example "Capacity"), its price K + "CurrentPrice" and its level K + "UpgradeLevel". A purchase
// takes the price from "Cash", raises price and level, and raises the value while it is below
// its maximum (without clamping: 98 + 5 with a maximum of 100 gives 103). The button is tinted
// green while the cash covers the price and grey otherwise, and the tint of the last frame is
// what lets a press through; the capacity button also enlarges the player's bus at once.
#include <string>

#include "platform/Component.h"

namespace bl {

class GameObject;
class TextLabel;

class UpgradeButton : public Component {
public:
    std::string PlayerPrefName = "Capacity";
    float StartPrice = 50;
    float PriceIncrement = 25;
    float StartValue = 15;
    float MaxValue = 100;
    float ValueIncrement = 5;
    Color ButtonOnCol{0, 1, 0, 1};
    Color ButtonOffCol{0.5f, 0.5f, 0.5f, 1};
    Ref<GameObject> ActualButton;  // the pressable button; its image is tinted
    Ref<TextLabel> PriceText;
    Ref<TextLabel> LevelText;
    bool AltLevelTextCash = false;  // show "X" and the value instead of "Lv." and the level
    Ref<TextLabel> MoneyTotal;
    bool isCapacity = false;

    void OnStart() override;
    void OnFrame() override;
    // Bound to the press of ActualButton.
    void UpgradeThisButton();
    void UpdatePriceEtc();

    std::string PriceKey() const { return PlayerPrefName + "CurrentPrice"; }
    std::string LevelKey() const { return PlayerPrefName + "UpgradeLevel"; }

    BL_COMPONENT(UpgradeButton)
};

}  // namespace bl
