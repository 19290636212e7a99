#pragma once
// Developer tool: while ManuallyChangeValues is set, every scene start writes the three upgraded
// bus values (capacity, speed, earnings), replacing whatever was bought.
#include "platform/Component.h"

namespace bl {

class SettingAdjustDev : public Component {
public:
    bool ManuallyChangeValues = false;
    float SetCapacity = 16;
    float BusSpeed = 10;
    float EarningsMultiplier = 1;

    void OnStart() override;

    BL_COMPONENT(SettingAdjustDev)
};

}  // namespace bl
