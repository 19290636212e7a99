/*
 * Turns an animated figure into a physics ragdoll. AssignBodyPartNames builds three parallel
 * arrays in which one index stands for one body part, and LocateBobyParts fills them by searching
 * the hierarchy by name. Found parts are held kinematic with trigger colliders until GoRag
 * releases them and pushes the spine. GoRag works once per figure, so the parts have to be located
 * before it is called.
 */
#include "police/RagdollController.h"

#include <cmath>

#include "level/E3Panels.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace bl {

void RagdollController::Describe(TypeBuilder<RagdollController>& t) {
    t.field("HipsName", &RagdollController::HipsName)
        .field("LeftUpperLegName", &RagdollController::LeftUpperLegName)
        .field("LeftLegName", &RagdollController::LeftLegName)
        .field("RightUpperLegName", &RagdollController::RightUpperLegName)
        .field("RightLegName", &RagdollController::RightLegName)
        .field("SpineName", &RagdollController::SpineName)
        .field("LeftArmName", &RagdollController::LeftArmName)
        .field("LeftForearmName", &RagdollController::LeftForearmName)
        .field("HeadName", &RagdollController::HeadName)
        .field("RightArmName", &RagdollController::RightArmName)
        .field("RightForearmName", &RagdollController::RightForearmName)
        .hidden("RagBodies", &RagdollController::RagBodies)
        .hidden("RagColliders", &RagdollController::RagColliders)
        .hidden("BodyPartNames", &RagdollController::BodyPartNames)
        .hidden("alreadyReportedHit", &RagdollController::alreadyReportedHit)
        .field("isPlayer", &RagdollController::isPlayer)
        .field("StartDead", &RagdollController::StartDead)
        .op("AssignBodyPartNames", &RagdollController::AssignBodyPartNames)
        .op("LocateBobyParts", &RagdollController::LocateBobyParts)
        .op("GoRag", &RagdollController::GoRag);
}

void RagdollController::OnStart() { AssignBodyPartNames(); }

void RagdollController::AssignBodyPartNames() {
    // The order fixes the slots: SpineName sits at index 5, and kSpineSlot must agree with it or
    // the push lands on another part. A name added here needs kParts raised too.
    BodyPartNames = {HipsName,  LeftUpperLegName, LeftLegName,     RightUpperLegName, RightLegName,    SpineName,
                     LeftArmName, LeftForearmName, HeadName,       RightArmName,      RightForearmName};
    RagBodies.assign(kParts, nullptr);
    RagColliders.assign(kParts, nullptr);
    LocateBobyParts();
}

void RagdollController::Visit(GameObject* o, size_t slot) {
    if (o->name() == BodyPartNames[slot]) {
        // Every object of that name is held; the last one found fills the slot.
        RigidBody* body = o->GetComponent<RigidBody>();
        Collider* col = o->GetComponent<Collider>();
        // Kinematic bodies follow the animation instead of gravity, and trigger colliders do not
        // push against the bus or the ground.
        if (body) body->setKinematic(true);
        if (col) col->setTrigger(true);
        // Written even when null, so a later namesake without a body empties the slot. Only what
        // the slots hold is released by GoRag; earlier namesakes stay kinematic.
        RagBodies[slot] = body;
        RagColliders[slot] = col;
    }
    // An inactive child is skipped with everything below it, so parts that are switched off during
    // the search are not found.
    for (const auto& c : o->children())
        if (c->activeInHierarchy()) Visit(c.get(), slot);
}

void RagdollController::LocateBobyParts() {
    // Called by name, the arrays may not be built yet: build them first rather than index past them.
    if (BodyPartNames.size() != kParts || RagBodies.size() != kParts || RagColliders.size() != kParts) {
        // That call comes back here with arrays of the right size and does the search, hence the
        // return. The recursion ends only while the name list has exactly kParts entries.
        AssignBodyPartNames();
        return;
    }
    for (size_t i = 0; i < kParts; ++i) Visit(gameObject(), i);
    // Has to follow the search: GoRag uses up its single run even when the slots are still empty.
    if (StartDead) GoRag();
}

void RagdollController::GoRag() {
    if (alreadyReportedHit != 0) return;
    alreadyReportedHit = 1;
    gameObject()->layer = kCollapsedLayer;
    if (!StartDead)
        if (Animator* a = GetComponent<Animator>()) a->setEnabled(false);
    // Bodies are released before the pushes below, because a kinematic body does not respond to
    // forces.
    for (const auto& b : RagBodies)
        if (RigidBody* r = b.get()) r->setKinematic(false);
    for (const auto& c : RagColliders)
        if (Collider* col = c.get()) col->setTrigger(false);
    // Only a player's figure that falls during play brings up the panel; one placed dead from the
    // start does not.
    if (isPlayer && !StartDead) E3Panels::ShowLosePanel(kLosePanelDelay);
    RigidBody* spine = RagBodies.size() > kSpineSlot ? RagBodies[kSpineSlot].get() : nullptr;
    if (!spine) return;  // a figure whose parts were never found (or are not built yet) just changes layer
    if (StartDead) {
        spine->AddForce({0, 140, 0}, ForceMode::Impulse);
        const Vec3 u = engine().random().onUnitSphere();
        // The absolute value keeps the random kick from pointing down: a direction of (0.6, -0.8,
        // 0) gives (60, 80, 0), which with the fixed 140 makes 220 upward.
        spine->AddForce({100 * u.x, 100 * std::fabs(u.y), 100 * u.z}, ForceMode::Impulse);
    } else {
        spine->AddForce({0, 100, 0}, ForceMode::Impulse);
        spine->AddForce({0, 0, -100}, ForceMode::Impulse);
    }
}

BL_REGISTER(RagdollController)

}  // namespace bl
