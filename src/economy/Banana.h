#pragma once
// A banana for the banana mission. It lies on its side, turned at random about the vertical.
// The player's bus driving through it counts it once for the mission, enables its pick-up
// animation, plays its sound, and removes it 4 s later; rival buses (carrying
// AiPlayerController) pass through without effect.
#include "platform/Component.h"

namespace bl {

class Collider;
class GameObject;

class Banana : public Component {
public:
    Ref<GameObject> InnerBanana;  // the visible model inside the pick-up object
    int GetOnce = 0;              // private: 1 once taken

    static constexpr float kRemoveAfter = 4;

    void OnStart() override;
    void OnTriggerEnter(Collider& other) override;

    BL_COMPONENT(Banana)
};

}  // namespace bl
