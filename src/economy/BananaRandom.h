#pragma once
// Chooses the bananas of a level: at start, BananasAllowed distinct candidates drawn at random
// are switched on (the candidates lie inactive in the scene; those not drawn stay off). When
// BananasAllowed is above the number of distinct candidates, every candidate is switched on and
// nothing is drawn, so the draw always ends.
#include <vector>

#include "platform/Component.h"

namespace bl {

class GameObject;

class BananaRandom : public Component {
public:
    std::vector<Ref<GameObject>> gameObjects;  // the candidate bananas
    int BananasAllowed = 6;

    void OnStart() override;
    // The choice and activation of the start hook.
    void ChooseBananas();

    BL_COMPONENT(BananaRandom)
};

}  // namespace bl
