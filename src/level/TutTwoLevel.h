#pragma once
// Tutorial stage with two passenger areas: each area's pick-up and drop-off hints go off once
// every passenger of that area is inactive. Nothing here switches a hint on.
#include <vector>

#include "platform/Component.h"

namespace bl {

class GameObject;

class TutTwoLevel : public Component {
public:
    Ref<GameObject> PickUp1;
    Ref<GameObject> DropOff1;
    Ref<GameObject> PickUp2;
    Ref<GameObject> DropOff2;
    std::vector<Ref<GameObject>> PickUpMenArea1;
    std::vector<Ref<GameObject>> PickUpMenArea2;

    void OnStart() override {}
    void OnFrame() override;

    // True when none of the objects has its own active flag set (an empty list, and objects
    // already destroyed, count as gone); stops at the first active one.
    static bool CheckObjectsInactive(const std::vector<Ref<GameObject>>& objects);

    BL_COMPONENT(TutTwoLevel)
};

}  // namespace bl
