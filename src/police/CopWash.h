#pragma once
// The car wash: the player's bus driving through sprays water for 3 s, repaints the bus in its
// next colour and, through that repaint, clears the wanted level and removes every chaser and
// officer. Each wash counts toward the car-wash mission. While police are after the player the
// wash shows its message object.
#include "platform/Component.h"

namespace bl {

class GameObject;

class CopWash : public Component {
public:
    int ColorNow = 0;  // private: 1 while a wash is in progress
    Ref<GameObject> SplashWaterFx;
    Ref<GameObject> LoseCopsMessage;

    static constexpr float kWashSeconds = 3;

    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

    Routine WaitReset();

    BL_COMPONENT(CopWash)

private:
    bool loggedNoPaint_ = false;
};

}  // namespace bl
