/*
 * Alternates two pairs of objects through a routine that waits, flips RedOn, applies it and then
 * starts its own successor, so one start at OnStart keeps the cycle going.
 */
#include "police/CopLights.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace bl {

void CopLights::Describe(TypeBuilder<CopLights>& t) {
    t.field("BlueLight", &CopLights::BlueLight)
        .field("RedLight", &CopLights::RedLight)
        .field("BlueGlow", &CopLights::BlueGlow)
        .field("RedGlow", &CopLights::RedGlow)
        .hidden("ChangeTime", &CopLights::ChangeTime)
        .hidden("RedOn", &CopLights::RedOn)
        .routine("LightChange", &CopLights::LightChange);
}

void CopLights::OnStart() { StartRoutine("LightChange", ChangeTime); }

Routine CopLights::LightChange(float changeTime) {
    co_await WaitSeconds{changeTime};
    // RedOn begins true, so the first switch, after 0.2 s by default, lights blue.
    RedOn = !RedOn;
    auto set = [](const Ref<GameObject>& o, bool on) {
        if (o) o->SetActive(on);
    };
    set(RedLight, RedOn);
    set(RedGlow, RedOn);
    set(BlueLight, !RedOn);
    set(BlueGlow, !RedOn);
    // The running delay is passed on; a later change to ChangeTime does not reach this chain.
    StartRoutine("LightChange", changeTime);
}

BL_REGISTER(CopLights)

}  // namespace bl
