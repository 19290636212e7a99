/*
 * Settles a collision between this rival and another bus by comparing their passengers.
 * OnCollision passes only while WhiteMenPopOnce is 0, and the routine it starts opens that gate
 * again. HasBeenHit is a second gate, inside LoseClash, which spares only the rival's own load.
 */
#include "rivals/AiPlayerController.h"

#include "bus/CollectRiders.h"
#include "effects/MaterialEmissionTransition.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "rivals/AiMovementConttroller.h"

namespace bl {

MaterialEmissionTransition* AiPlayerController::flash() const {
    GameObject* body = AnimatedChild.get();
    return body ? body->GetComponent<MaterialEmissionTransition>() : nullptr;
}

// A body without the flash component has nothing to mark as hit, so the load is thrown out on each
// lost clash.
bool AiPlayerController::LoseClash(CollectRiders* own) {
    MaterialEmissionTransition* f = flash();
    if (f && f->HasBeenHit) return false;
    if (f) {
        f->HasBeenHit = true;
        f->BeginFlash();
    }
    if (own) own->PopOutWhites();
    return true;
}

void AiPlayerController::OnCollision(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other || other->tag() != "bus" || WhiteMenPopOnce != 0) return;
    // Set before the effects, so that further contacts in the same clash return at the test above.
    WhiteMenPopOnce = 1;
    Engine& e = engine();
    GameObject* self = gameObject();
    e.haptics().Impact(HapticStyle::Heavy);
    if (GameObject* fx = BashFx.get()) e.Instantiate(fx, self->position(), fx->rotation());
    if (AiMovementConttroller* move = self->GetComponent<AiMovementConttroller>()) {
        move->DroppingOff = false;
        move->FindNav();
    }
    CollectRiders* theirs = other->GetComponent<CollectRiders>();
    CollectRiders* own = self->GetComponent<CollectRiders>();
    // Both loads are read before either bus is emptied, and a missing CollectRiders counts as 0.
    // With 12 on the other bus and 7 here, the rival loses.
    const int p = theirs ? theirs->Collected : 0;
    const int r = own ? own->Collected : 0;
    if (p > r) {
        LoseClash(own);
    } else if (p < r) {
        if (theirs) theirs->PopOutWhites();
    } else {
        LoseClash(own);
        if (theirs) theirs->PopOutWhites();
    }
    StartRoutine("CanHappenAgain");
}

Routine AiPlayerController::CanHappenAgain() {
    co_await WaitSeconds{kCoolDown};
    WhiteMenPopOnce = 0;
}

void AiPlayerController::Describe(TypeBuilder<AiPlayerController>& t) {
    t.field("AnimatedChild", &AiPlayerController::AnimatedChild)
        .hidden("WhiteMenPopOnce", &AiPlayerController::WhiteMenPopOnce)
        .field("BashFx", &AiPlayerController::BashFx)
        .routine("CanHappenAgain", &AiPlayerController::CanHappenAgain);
}

BL_REGISTER(AiPlayerController)

}  // namespace bl
