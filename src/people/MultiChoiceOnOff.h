#pragma once
// A pool of roadside passengers: hides a random share of them at start, and once enough of
// them are gone (hidden or picked up) shows them all again and hides a fresh share.
#include <vector>

#include "platform/Component.h"

namespace bl {

class GameObject;

class MultiChoiceOnOff : public Component {
public:
    std::vector<Ref<GameObject>> gameObjectsArray;
    float percentageToDeactivate = 0.3f;  // share hidden at start and after each refill
    float refreshPercentage = 0.7f;       // inactive share at or above which the pool refills

    static constexpr float kFirstCheckDelay = 30.0f;
    static constexpr float kCheckInterval = 5.0f;

    void OnStart() override;
    void ActivatePeoplpe();
    void CheckPercentage();
    bool CheckInactivePercentage(const std::vector<Ref<GameObject>>& array, float percentage) const;

    // How many of n passengers a share hides: share x n in single precision, rounded half to
    // even, kept within [0, n] (a share above 1 hides the whole pool, below 0 none).
    static int HiddenCount(float share, int n);

    BL_COMPONENT(MultiChoiceOnOff)
};

}  // namespace bl
