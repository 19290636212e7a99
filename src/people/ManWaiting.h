#pragma once
// A passenger waiting at the roadside: waves every few seconds (an interval fixed per
// passenger) and remembers whether a bus has taken it.
#include "platform/Component.h"

namespace bl {

class Animator;

class ManWaiting : public Component {
public:
    float WaveTime = 1;  // private: seconds between two waves, drawn at start
    Ref<Animator> animComponent;
    bool WasCollected = false;  // set by the bus that takes this passenger

    static constexpr float kMinWaveTime = 2.0f;
    static constexpr float kMaxWaveTime = 20.0f;

    void OnEnable() override;
    void OnStart() override;
    // Waits WaveTime (the argument is not used), waves, and starts itself again.
    Routine MakeMeWave(float DelayTime);

    BL_COMPONENT(ManWaiting)
};

}  // namespace bl
