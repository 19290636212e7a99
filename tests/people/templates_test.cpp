// The generated passenger, ring and effect templates meet what the behaviours rely on: the
// passenger colour on child 1's skinned-mesh renderer, one shared material per colour, rings
// named, tagged and flagged for their colour, a pop-out figure that is not yet pickable.
#include <gtest/gtest.h>

#include "effects/KillOff.h"
#include "people/DropOffRing.h"
#include "people/ManWaiting.h"
#include "people/MulitChoice.h"
#include "people/RunToDestination.h"
#include "platform/Engine.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace bl {
namespace {

// Loads the real assets, so these tests fail when the template files and the behaviours disagree.
// The order of mats (blue, orange, purple) is shared by the index checks below.
struct Content : testing::Test {
    Engine eng{EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 5, .quietErrors = true}};
    std::shared_ptr<Material> mats[3];
    void SetUp() override {
        const char* names[3] = {"PassengerBlue", "PassengerOrange", "PassengerPurple"};
        for (int i = 0; i < 3; ++i) {
            mats[i] = eng.resources().get<Material>(names[i]);
            // A missing material stops here; otherwise two null pointers could compare equal in
            // the later identity checks.
            ASSERT_TRUE(mats[i]) << names[i];
        }
    }
    // Instantiates at the template's own local pose, so that position checks see the height stored
    // in the template rather than one chosen by the test.
    GameObject* make(const std::string& path) {
        GameObject* t = eng.Template(path);
        return eng.Instantiate(t, t->localPosition, t->localRotation);
    }
    // Compares pointers, not colours: a copy of a material with the same colour gives -1.
    int colourIndex(const std::shared_ptr<Material>& m) const {
        for (int i = 0; i < 3; ++i)
            if (m == mats[i]) return i;
        return -1;
    }
};

TEST_F(Content, PassengerColoursAreClearlyDistinct) {
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            // Squared distance over red, green and blue, alpha left out; above 0.25 means the
            // colours are more than 0.5 apart.
            const Color d = mats[a]->color - mats[b]->color;
            EXPECT_GT(d.r * d.r + d.g * d.g + d.b * d.b, 0.25f) << a << " vs " << b;
        }
}

TEST_F(Content, WaitingPassengerWearsASharedColourOnChildOne) {
    GameObject* p = make("templates/people/WaitingPassenger.json");
    // The frame lets the behaviours start, so the material checked below is the one in place after
    // the colour has been chosen.
    eng.Frame(0.02f);
    EXPECT_EQ(p->tag(), "WaitingMan");
    EXPECT_FLOAT_EQ(p->position().y, 2.039f);
    // Child 1 is read next, so at least two children must exist; the assert stops the test before
    // an out-of-range access.
    ASSERT_GE(p->childCount(), 2u);
    auto* smr = p->child(1)->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(smr);
    EXPECT_GE(colourIndex(smr->sharedMaterial), 0);
    auto* man = p->GetComponent<ManWaiting>();
    ASSERT_TRUE(man);
    ASSERT_TRUE(man->animComponent);
    ASSERT_TRUE(man->animComponent->controller);
    // The waving code sets a trigger named Wave; this checks that layer 0 of the controller has a
    // state of that name, as a negative index would mean none.
    EXPECT_GE(man->animComponent->controller->findState("Wave", 0), 0);
    auto* mc = p->GetComponent<MulitChoice>();
    ASSERT_TRUE(mc);
    EXPECT_FALSE(mc->isPopOutMan);
    // The renderer that gets the colour must be the very one on child 1, or the passenger would be
    // painted in one place and read in another.
    EXPECT_EQ(mc->ManMesh.get(), smr);
    ASSERT_EQ(mc->ManMaterials.size(), 3u);
    auto* box = p->GetComponent<BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(eng.log().errors().empty());
}

// No frame is run here, so the checks see the figure as instantiated, before its throw begins or
// it settles into a waiting passenger.
TEST_F(Content, PopOutFigureFliesUntaggedOnAnotherLayer) {
    GameObject* p = make("templates/people/PopOutFigure.json");
    EXPECT_NE(p->tag(), "WaitingMan");
    EXPECT_NE(p->layer, 0);
    auto* mc = p->GetComponent<MulitChoice>();
    ASSERT_TRUE(mc);
    EXPECT_TRUE(mc->isPopOutMan);
    ASSERT_TRUE(mc->MyBody);
    EXPECT_FALSE(mc->MyBody->isKinematic);
    EXPECT_TRUE(p->GetComponent<ManWaiting>());
    // The kinds of the two boxes matter: settling disables the first solid box and leaves triggers
    // alone, so the solid one lands the figure and the trigger remains for pick-up.
    auto boxes = p->GetComponents<BoxCollider>();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(boxes[0]->isTrigger) << "the box that lands it, switched off when it settles";
    EXPECT_TRUE(boxes[1]->isTrigger) << "the volume a bus touches once it is a passenger";
    ASSERT_TRUE(p->child(1) && p->child(1)->GetComponent<SkinnedMeshRenderer>());
}

TEST_F(Content, RunnerAndCoin) {
    GameObject* r = make("templates/people/Runner.json");
    EXPECT_TRUE(r->GetComponent<RunToDestination>());
    ASSERT_TRUE(r->child(1) && r->child(1)->GetComponent<SkinnedMeshRenderer>());
    GameObject* c = make("templates/effects/Coin.json");
    EXPECT_TRUE(c->GetComponent<KillOff>());
}

// The loop index ties everything together: for i = 1 the orange ring must have only isOrange set
// and its sprite must show the colour of mats[1].
TEST_F(Content, RingsAreNamedTaggedFlaggedAndTinted) {
    const char* names[3] = {"DropCircleBlue", "DropCircleOrange", "DropCirclePurple"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        GameObject* ring = make(std::string("templates/people/") + names[i] + ".json");
        eng.Frame(0.02f);
        EXPECT_EQ(ring->name(), names[i]);
        EXPECT_EQ(ring->tag(), "DropOff");
        auto* d = ring->GetComponent<DropOffRing>();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->isBlue, i == 0);
        EXPECT_EQ(d->isOrange, i == 1);
        EXPECT_EQ(d->isPurple, i == 2);
        // Each ring carries all three materials whatever its own colour, and they must be the
        // shared instances, since shared_ptr equality compares the pointers.
        EXPECT_EQ(d->BlueManMat, mats[0]);
        EXPECT_EQ(d->OrangeManMat, mats[1]);
        EXPECT_EQ(d->PupleManMat, mats[2]);
        ASSERT_TRUE(d->RunToDestination);
        // The run target must be a direct child of this ring, so a runner sent to it ends up at
        // the ring it belongs to, also when several rings exist.
        EXPECT_EQ(d->RunToDestination->parent(), ring);
        ASSERT_TRUE(d->MyRend);
        EXPECT_TRUE(ColorEquals(d->MyRend->color, mats[i]->color));
        auto* vol = ring->GetComponent<Collider>();
        ASSERT_TRUE(vol);
        EXPECT_TRUE(vol->isTrigger);
    }
    // Checked once after the loop, so an error logged by any of the three rings fails the test.
    EXPECT_TRUE(eng.log().errors().empty());
}

}  // namespace
}  // namespace bl
