#pragma once
// Releases the three rival buses once, at the first tap of a level numbered 3 or more: each is
// activated and detached from the group, keeping its place, and then moves on its own. Nothing
// happens once the level is won or lost.
#include "platform/Component.h"

namespace bl {

class GameObject;

class BusGroupOn : public Component {
public:
    Ref<GameObject> Bus1;
    Ref<GameObject> Bus2;
    Ref<GameObject> Bus3;
    int DoOnce = 0;  // private: 1 once the rivals are out

    static constexpr int kFirstRivalLevel = 3;

    void OnFrame() override;

    BL_COMPONENT(BusGroupOn)
};

}  // namespace bl
