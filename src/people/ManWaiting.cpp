/*
 * Makes a passenger wave at its own steady interval through a routine that starts its successor.
 */
#include "people/ManWaiting.h"

#include "platform/Engine.h"
#include "platform/anim/Animator.h"

namespace bl {

void ManWaiting::Describe(TypeBuilder<ManWaiting>& t) {
    t.hidden("WaveTime", &ManWaiting::WaveTime)
        .field("animComponent", &ManWaiting::animComponent)
        .field("WasCollected", &ManWaiting::WasCollected)
        .routine("MakeMeWave", &ManWaiting::MakeMeWave);
}

// Runs at each enabling, so a passenger switched on again counts as not collected.
void ManWaiting::OnEnable() { WasCollected = false; }

void ManWaiting::OnStart() {
    WaveTime = engine().random().Range(kMinWaveTime, kMaxWaveTime);
    StartRoutine("MakeMeWave", WaveTime);
}

Routine ManWaiting::MakeMeWave(float /*DelayTime*/) {
    co_await WaitSeconds{WaveTime};
    if (Animator* anim = animComponent.get()) anim->SetTrigger("Wave");
    // WaveTime is not drawn again: a passenger with 7 waves at about 7, 14 and 21 seconds.
    StartRoutine("MakeMeWave", WaveTime);
}

BL_REGISTER(ManWaiting)

}  // namespace bl
