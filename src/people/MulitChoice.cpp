/*
 * Gives a passenger a random material, either at once or after a throw. A figure with isPopOutMan
 * set is thrown in OnStart; ReTag later stops it, sets it at waiting height, colours it and tags
 * it as waiting.
 */
#include "people/MulitChoice.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace bl {

void MulitChoice::Describe(TypeBuilder<MulitChoice>& t) {
    t.field("ManMaterials", &MulitChoice::ManMaterials)
        .field("ManMesh", &MulitChoice::ManMesh)
        .field("isPopOutMan", &MulitChoice::isPopOutMan)
        .field("MyBody", &MulitChoice::MyBody)
        .op("AssignColorFast", &MulitChoice::AssignColorFast)
        .routine("ReTag", &MulitChoice::ReTag);
}

void MulitChoice::OnStart() {
    if (!isPopOutMan) {
        AssignColorFast();
        return;
    }
    // Thrown up, then pushed 2.5 in a random direction that never points down. The figure keeps
    // its template's look until it settles.
    if (RigidBody* body = MyBody.get()) {
        body->AddImpulse(Vec3(0, kUpwardImpulse, 0));
        const Vec3 v = engine().random().onUnitSphere();
        // For a direction of (0.6, -0.8, 0) the push is (1.5, 2.0, 0): the downward part is turned
        // upward.
        body->AddImpulse(Vec3(kScatterImpulse * v.x, kScatterImpulse * std::fabs(v.y), kScatterImpulse * v.z));
    } else {
        engine().log().error("MulitChoice on \"" + name() + "\": field \"MyBody\" is not set; the figure is not thrown.");
    }
    // Started even when no body was set, so the figure still becomes a waiting passenger.
    StartRoutine("ReTag");
}

void MulitChoice::AssignColorFast() {
    SkinnedMeshRenderer* mesh = ManMesh.get();
    if (!mesh || ManMaterials.empty()) {
        engine().log().error("MulitChoice on \"" + name() + "\": " +
                             (mesh ? "field \"ManMaterials\" is empty" : "field \"ManMesh\" is not set") +
                             "; the passenger keeps its colour.");
        return;
    }
    // The size is passed as an exclusive upper bound: three materials give index 0, 1 or 2. The
    // empty list has to be ruled out first.
    const int i = engine().random().Range(0, static_cast<int>(ManMaterials.size()));
    mesh->setMaterial(ManMaterials[static_cast<size_t>(i)]);
}

Routine MulitChoice::ReTag() {
    co_await WaitSeconds{kSettleDelay};
    GameObject* self = gameObject();
    // The body is made kinematic before its box is switched off; otherwise gravity could pull the
    // figure through the ground.
    if (RigidBody* body = self->GetComponent<RigidBody>()) body->setKinematic(true);
    // Only the first solid box stops colliding; trigger volumes and further boxes stay as they are.
    for (BoxCollider* box : self->GetComponents<BoxCollider>()) {
        if (box->isTrigger) continue;
        box->setEnabled(false);
        break;
    }
    self->layer = 0;
    const Vec3 p = self->position();
    // The figure waits where it landed; only its height is replaced.
    self->setPosition(Vec3(p.x, kWaitingHeight, p.z));
    AssignColorFast();
    // From here on the figure is included when GameManager counts "WaitingMan" objects.
    self->setTag("WaitingMan");
}

BL_REGISTER(MulitChoice)

}  // namespace bl
