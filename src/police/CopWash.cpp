/*
 * Turns a trigger contact with the player's bus into one wash: water on, repaint, mission count,
 * then a timed reset. ColorNow is the lock between OnTriggerEnter, which sets it, and WaitReset,
 * which releases it. The message object is driven separately, from the police counter, in every
 * frame.
 */
#include "police/CopWash.h"

#include "bus/ColorChange.h"
#include "economy/MissionsManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/Collider.h"
#include "police/CPICops.h"

namespace bl {

void CopWash::Describe(TypeBuilder<CopWash>& t) {
    t.hidden("ColorNow", &CopWash::ColorNow)
        .field("SplashWaterFx", &CopWash::SplashWaterFx)
        .field("LoseCopsMessage", &CopWash::LoseCopsMessage)
        .routine("WaitReset", &CopWash::WaitReset);
}

void CopWash::OnFrame() {
    if (LoseCopsMessage) LoseCopsMessage->SetActive(CPICops::WantedProgress > 0);
}

void CopWash::OnTriggerEnter(Collider& other) {
    GameObject* bus = other.gameObject();
    // The lock makes further contacts during a wash do nothing, so a second collider of the bus
    // cannot repaint or count twice.
    if (!bus || bus->name() != "PlayerBus" || ColorNow != 0) return;
    ColorNow = 1;
    if (SplashWaterFx) SplashWaterFx->SetActive(true);
    if (ColorChange* paint = bus->GetComponent<ColorChange>()) {
        paint->SwitchColors();
    } else if (!loggedNoPaint_) {
        // A bus without its paint behaviour cannot be washed clean; the content is at fault.
        loggedNoPaint_ = true;
        engine().log().error("CopWash on \"" + name() + "\": \"PlayerBus\" has no ColorChange; the police stay");
    }
    // Counted even when the bus has no ColorChange, since only the repaint depends on it.
    MissionsManager::CountWash(engine());
    StartRoutine("WaitReset");
}

Routine CopWash::WaitReset() {
    co_await WaitSeconds{kWashSeconds};
    if (SplashWaterFx) SplashWaterFx->SetActive(false);
    // Releasing the lock last means the next contact can start a wash only once the water is off.
    ColorNow = 0;
}

BL_REGISTER(CopWash)

}  // namespace bl
