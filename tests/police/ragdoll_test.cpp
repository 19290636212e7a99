// Ragdolls on the real figure rig: parts held until the collapse, a person-shaped fall held
// together by the joints, one collapse only, and the start-dead and player variants.
#include <gtest/gtest.h>

#include "level/E3Panels.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "officer_fixture.h"

namespace bl::test {
namespace {

// Takes a walking figure through its collapse and checks its parts before, just after and at the
// end of the fall. The fixture builds the figure, and the first frames fill its part slots and
// hold the bodies kinematic. GoRag, or StartDead without that call, then hands the bodies to the
// physics. The tests read the slots by index, so a slot must be known to be filled before it is
// followed.
struct Bone {
    GameObject* o;
    Vec3 restLocal;  // its place in its parent bone's frame, standing
};

// Call this while the figure still stands, since restLocal is whatever the pose is now. It follows
// each slot unchecked, so an empty slot must be ruled out first.
std::vector<Bone> Bones(RagdollController* r) {
    std::vector<Bone> out;
    for (const auto& b : r->RagBodies) out.push_back({b->gameObject(), b->gameObject()->localPosition});
    return out;
}

size_t LosePanelsOpening(PoliceTown& t, E3Panels* panels) {
    return t.eng.runningRoutines(panels, "DisplayLosePanel");
}

TEST(Ragdoll, HoldsItsElevenPartsThenFallsLikeAPersonHeldAtItsJoints) {
    PoliceTown t;
    RagdollController* r = t.ragdoll("Walker", {0, 0, 0});
    t.frames(2);
    ASSERT_EQ(r->RagBodies.size(), 11u);
    for (int i = 0; i < RagdollController::kParts; ++i) {
        ASSERT_TRUE(r->RagBodies[i]) << "slot " << i;
        ASSERT_TRUE(r->RagColliders[i]) << "slot " << i;
        EXPECT_EQ(r->RagBodies[i]->gameObject()->name(), r->BodyPartNames[i]);
        EXPECT_TRUE(r->RagBodies[i]->isKinematic);
        EXPECT_TRUE(r->RagColliders[i]->isTrigger);
    }
    EXPECT_EQ(r->BodyPartNames[5], "mixamorig:Spine");
    std::vector<Bone> bones = Bones(r);
    const float headStanding = bones[8].o->position().y;

    r->GoRag();
    EXPECT_EQ(r->gameObject()->layer, 8);
    EXPECT_FALSE(r->GetComponent<Animator>()->enabled());
    // One frame only, so that gravity and the joints have had little time to alter what the kick
    // gave.
    t.frames(1);
    const Vec3 kick = r->RagBodies[5]->velocity();
    EXPECT_GT(kick.y, 1.0f) << "kicked up";
    EXPECT_LT(kick.z, -1.0f) << "and back along the world's -z";

    t.frames(150);
    EXPECT_LT(bones[8].o->position().y, headStanding - 0.8f) << "the head comes down";
    for (const auto& b : r->RagColliders) EXPECT_FALSE(b->isTrigger);
    // A part that merely turns about its joint keeps its origin in the parent's frame, so a larger
    // shift means the joint gave way. Slot 0 is left out because the figure's fall moves it
    // freely.
    for (size_t i = 1; i < bones.size(); ++i)  // every part still hangs from its parent's joint
        EXPECT_LT(Distance(bones[i].o->localPosition, bones[i].restLocal), 0.1f) << bones[i].o->name();
    for (const Bone& b : bones) EXPECT_LT(b.o->position().y, 0.4f) << b.o->name() << " lies on the ground";
}

TEST(Ragdoll, ASecondCollapseDoesNothing) {
    // Two identical figures, the second collapsed twice: they fall exactly alike, and the
    // player's figure opens one lose panel.
    std::vector<Vec3> ends[2];
    for (int twice = 0; twice < 2; ++twice) {
        PoliceTown t;
        auto* panels = t.add<E3Panels>(t.eng.CreateObject("Panels"));
        RagdollController* r = t.ragdoll("Walker", {0, 0, 0});
        r->isPlayer = true;
        t.frames(2);
        r->GoRag();
        t.frames(3);
        // This comes three frames into the fall, so a second kick would show in the end positions
        // and a second panel in the count below.
        if (twice) r->GoRag();
        EXPECT_EQ(LosePanelsOpening(t, panels), 1u);
        t.frames(30);
        for (const auto& b : r->RagBodies) ends[twice].push_back(b->gameObject()->position());
    }
    EXPECT_EQ(ends[0], ends[1]);
}

TEST(Ragdoll, StartDeadCollapsesAtOnceKickedUpwardKeepingItsAnimatorAndNoPanel) {
    PoliceTown t;
    auto* panels = t.add<E3Panels>(t.eng.CreateObject("Panels"));
    RagdollController* r = t.ragdoll("Walker", {0, 0, 0});
    // Both flags are set before the first frame, and the test itself never calls GoRag. With
    // isPlayer on, the missing lose panel can only come from StartDead.
    r->StartDead = true;
    r->isPlayer = true;
    t.frames(2);
    EXPECT_EQ(r->alreadyReportedHit, 1);
    EXPECT_EQ(r->gameObject()->layer, 8);
    EXPECT_TRUE(r->GetComponent<Animator>()->enabled());
    EXPECT_FALSE(r->RagBodies[0]->isKinematic);
    EXPECT_GT(r->RagBodies[5]->velocity().y, 1.0f);
    EXPECT_EQ(LosePanelsOpening(t, panels), 0u);
}

TEST(Ragdoll, AnInactiveBoneOfTheSameNameIsPassedOver) {
    // A spare spine, switched off, last in the hierarchy: the search walks active objects only,
    // so it neither takes the slot nor is made a kinematic trigger.
    PoliceTown t;
    RagdollController* r = t.ragdoll("Walker", {0, 0, 0});
    GameObject* spare = t.eng.CreateObject("mixamorig:Spine", r->gameObject());
    RigidBody* spareBody = t.add<RigidBody>(spare);
    Collider* spareCollider = t.add<BoxCollider>(spare);
    spare->SetActive(false);
    t.frames(2);
    ASSERT_TRUE(r->RagBodies[5]);
    EXPECT_NE(r->RagBodies[5].get(), spareBody);
    EXPECT_NE(r->RagColliders[5].get(), spareCollider);
    EXPECT_FALSE(spareBody->isKinematic);
    EXPECT_FALSE(spareCollider->isTrigger);
}

TEST(Ragdoll, AnUnknownBoneNameLeavesItsSlotEmptyAndTheCollapseStillSafe) {
    PoliceTown t;
    RagdollController* r = t.ragdoll("Walker", {0, 0, 0});
    // The name has to change before the first frames, which look the bones up and fill the slots.
    r->SpineName = "mixamorig:Chest";
    t.frames(2);
    EXPECT_FALSE(r->RagBodies[5]);
    r->GoRag();  // no spine to kick
    t.frames(2);
    EXPECT_EQ(r->gameObject()->layer, 8);
    EXPECT_FALSE(r->RagBodies[0]->isKinematic);
}

}  // namespace
}  // namespace bl::test
