// The damage operations of a bus: hits, the wreck and the throw-out.
#include "bus/CollectRiders.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Image.h"

namespace bl {

namespace {
constexpr float kHitDamage = 0.04f;
}

GameObject* CollectRiders::PlaceFigureWhereSeated(GameObject* seated, GameObject* templ) {
    if (!seated || !templ) return nullptr;
    // The copy is made under the seat's parent with the seat's local placement given as its
    // world placement, then put at the seat's local position, so it stands exactly where the
    // seated figure is; detached, it no longer rides with the bus.
    GameObject* copy = engine().Instantiate(templ, seated->localPosition, seated->localRotation, seated->parent());
    copy->localPosition = seated->localPosition;
    seated->SetActive(false);
    copy->SetParent(nullptr, true);
    return copy;
}

void CollectRiders::TakeHeathOff() {
    if (BusHealthValue > 0) {
        BusHealthValue -= kHitDamage;
        if (GameObject* canvas = HealthCanvas.get()) {
            if (Animator* anim = canvas->GetComponent<Animator>()) {
                // Restart the health animation from its beginning on every hit.
                anim->setEnabled(false);
                anim->setEnabled(true);
                anim->Play("BusHealth", 0, 0.0f);
            }
        }
        if (Image* bar = HealthImage.get()) bar->setFillAmount(BusHealthValue);
        return;
    }
    if (EndOnce != 0) return;  // hits on a wreck are ignored
    BusHealthValue = 0;
    EndOnce = 1;
    GameManager::ExplodedFail = true;
    if (GameObject* fx = ExplodeBusFX.get()) fx->SetActive(true);
    for (size_t i = 0; i < InsidePeople.size(); ++i) {
        GameObject* seated = InsidePeople[i].get();
        if (seated && seated->activeInHierarchy()) PlaceFigureWhereSeated(seated, DeadMan.get());
    }
    GameManager::LevelFailed = true;
}

void CollectRiders::PopOutWhites() {
    for (size_t i = 0; i < InsidePeople.size(); ++i) {
        GameObject* seated = InsidePeople[i].get();
        if (!seated || !seated->activeInHierarchy()) continue;
        ++DropCount;
        if (i < PickedUpColor.size()) PickedUpColor[i] = OffColor;
        PlaceFigureWhereSeated(seated, WhiteMan.get());
    }
    TidyBusUp();
}

}  // namespace bl
