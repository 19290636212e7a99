// Hits, the wreck, the throw-out and the car-wash paint of the player's bus.
#include <gtest/gtest.h>

#include "bus/ColorChange.h"
#include "bus_fixture.h"
#include "level/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "police/CPICops.h"

namespace bl::test {
namespace {

// AddComponent is given the type at run time and its result is cast without a check. The cast
// holds because T::StaticType() and the cast name the same T, so a failed or mistyped add would
// not be noticed here.
template <class T>
T* Add(Engine& e, GameObject* o) {
    return static_cast<T*>(e.AddComponent(o, T::StaticType()));
}

// The bus rig with the damage pieces: a health bar, a health display with its animation, an
// explosion effect and the dead and pop-out figure templates (live originals far away).
struct DamageRig : BusRig {
    // Raw pointers to objects owned by the rig's engine; they are valid only as long as the rig
    // lives.
    GameObject* canvas = nullptr;
    GameObject* fx = nullptr;
    GameObject* dead = nullptr;
    GameObject* white = nullptr;
    Image* bar = nullptr;
    Animator* anim = nullptr;

    // Twelve seats mean slots 1 to 11 for passengers, since slot 0 stays empty. The fields of the
    // riders component are filled before the closing frame, so the first update already sees the
    // bar, the effect and the templates. A field set after that frame would be missed by anything
    // read at the start.
    DamageRig() : BusRig(12) {
        canvas = eng.CreateObject("HealthCanvas");
        bar = Add<Image>(eng, eng.CreateObject("HealthBar", canvas));
        anim = Add<Animator>(eng, canvas);
        // The clip of "BusHealth" lasts one second, so its normalized time reads directly as
        // seconds since the last hit.
        anim->controller = AnimatorController::FromJson(Json::parse(R"({"states": [
            {"name": "Idle", "default": true, "clip": {"length": 1}},
            {"name": "BusHealth", "clip": {"length": 1}}]})"));
        fx = eng.CreateObject("ExplodeBusFX", bus);
        // Switched off at first, so that finding it active later proves the wreck turned it on.
        fx->SetActive(false);
        dead = eng.CreateObject("DeadMan");
        dead->localPosition = {-80, 0, -80};
        white = eng.CreateObject("WhiteMan");
        white->localPosition = {-90, 0, -90};
        riders->HealthImage = bar;
        riders->HealthCanvas = canvas;
        riders->ExplodeBusFX = fx;
        riders->DeadMan = dead;
        riders->WhiteMan = white;
        // These flags are static and outlive a rig. Without the reset a wreck in one test would
        // make the next one begin with a failed level.
        GameManager::ExplodedFail = GameManager::LevelFailed = false;
        frames(1);
    }

    // Copies carry the plain name of their template, so the two originals are told apart by
    // pointer. Only root objects are searched: a figure left hanging under the bus would not be
    // counted.
    int copiesNamed(const std::string& n) const {
        int c = 0;
        for (GameObject* o : eng.roots())
            if (o->name() == n && o != dead && o != white) ++c;
        return c;
    }
};

// A hit wrecks the bus only when it finds no health left. Hits 1 to 25 bring the value from 1 to
// just below 0 without a wreck, hit 26 finds it there and fails the level, and hit 27 is stopped
// by EndOnce.
TEST(Damage, TwentyFiveHitsEmptyTheBarTheTwentySixthWrecksTheTwentySeventhIsIgnored) {
    DamageRig rig;
    for (int i = 0; i < 25; ++i) rig.riders->TakeHeathOff();
    EXPECT_FALSE(GameManager::LevelFailed) << "25 hits leave the bus intact";
    // Twenty-five single-precision steps of 0.04f from 1 end at exactly -1.5 * 2^-23; steps taken
    // in double precision (or with a double 0.04) end elsewhere.
    EXPECT_EQ(rig.riders->BusHealthValue, -0x1.8p-23f) << "single-precision steps of 0.04 end just below 0";
    // Exactly 0 although the health itself is slightly negative, so the bar never shows a value
    // below empty.
    EXPECT_EQ(rig.bar->fillAmount, 0.0f);
    EXPECT_EQ(rig.riders->EndOnce, 0);

    rig.riders->TakeHeathOff();
    EXPECT_TRUE(GameManager::ExplodedFail);
    EXPECT_TRUE(GameManager::LevelFailed);
    // The wreck also puts the tiny negative remainder back to exactly 0.
    EXPECT_EQ(rig.riders->BusHealthValue, 0.0f);
    EXPECT_EQ(rig.riders->EndOnce, 1);
    EXPECT_TRUE(rig.fx->activeSelf());

    GameManager::LevelFailed = false;  // so a second wreck would show
    rig.riders->TakeHeathOff();
    EXPECT_FALSE(GameManager::LevelFailed) << "hits after the wreck do nothing";
}

TEST(Damage, EachHitRestartsTheHealthAnimation) {
    DamageRig rig;
    // The bar drops by 0.04 with each hit, so the two hits of this test leave 0.92.
    rig.riders->TakeHeathOff();
    rig.advance(0.5f);
    EXPECT_EQ(rig.anim->currentState(), "BusHealth");
    EXPECT_NEAR(rig.anim->normalizedTime(), 0.5f, 0.05f);
    rig.riders->TakeHeathOff();
    // One frame of 0.01 s puts a restarted clip at about 0.01. A clip that simply ran on would
    // stand near 0.51 and miss the bound below.
    rig.frames(1, 0.01f);
    EXPECT_EQ(rig.anim->currentState(), "BusHealth");
    EXPECT_LT(rig.anim->normalizedTime(), 0.05f) << "the second hit plays the state from its beginning";
    EXPECT_FLOAT_EQ(rig.bar->fillAmount, 1.0f - 0.04f - 0.04f);
}

TEST(Damage, AWreckWithFourOnBoardLeavesFourDeadFiguresWhereTheySat) {
    DamageRig rig;
    rig.load("bobp");
    // The bus is moved before the seat positions are noted, so figures placed at the origin or at
    // the old position would be caught.
    rig.bus->setPosition({5, 2, 7});
    std::vector<Vec3> seatsAt;
    for (int s = 1; s <= 4; ++s) seatsAt.push_back(rig.seats[static_cast<size_t>(s)]->position());
    // With the health at 0 the next hit is the wreck, which spares the 25 hits before it.
    rig.riders->BusHealthValue = 0;
    rig.riders->TakeHeathOff();
    EXPECT_EQ(rig.riders->Collected, 4) << "the wreck keeps the load";
    EXPECT_TRUE(GameManager::LevelFailed);
    std::vector<GameObject*> deadCopies;
    // The loop relies on roots() listing the copies in the order they were made, because figure k
    // is compared with seat k + 1 below.
    for (GameObject* o : rig.eng.roots())
        if (o->name() == "DeadMan" && o != rig.dead) deadCopies.push_back(o);
    ASSERT_EQ(deadCopies.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_FALSE(rig.seats[k + 1]->activeSelf());
        EXPECT_NEAR(Distance(deadCopies[k]->position(), seatsAt[k]), 0.0f, 1e-4f) << "figure " << k;
        EXPECT_EQ(deadCopies[k]->parent(), nullptr) << "left free in the world";
    }
    rig.bus->setPosition({50, 2, 50});
    EXPECT_NEAR(Distance(deadCopies[0]->position(), seatsAt[0]), 0.0f, 1e-4f) << "it does not ride with the bus";
}

TEST(Damage, AWreckScansSlotZeroToo) {
    // Slot 0 is kept empty by the content; a figure left active there is still treated as seated.
    DamageRig rig;
    rig.load("b");
    rig.seats[0]->SetActive(true);
    // Noted before the wreck, while the seat figure is still active in its place.
    Vec3 slot0 = rig.seats[0]->position();
    rig.riders->BusHealthValue = 0;
    rig.riders->TakeHeathOff();
    std::vector<GameObject*> deadCopies;
    for (GameObject* o : rig.eng.roots())
        if (o->name() == "DeadMan" && o != rig.dead) deadCopies.push_back(o);
    // Two figures although only one passenger was loaded: the wreck goes by which seat figures are
    // active, not by the Collected count.
    ASSERT_EQ(deadCopies.size(), 2u);
    EXPECT_NEAR(Distance(deadCopies[0]->position(), slot0), 0.0f, 1e-4f) << "slot 0 comes first";
    EXPECT_FALSE(rig.seats[0]->activeSelf());
}

// Unlike a wreck, which keeps the load, the throw-out sets the counts to 0, hides each seat figure
// and removes the colours, so a later ring has nobody to let out.
TEST(Damage, ThrowOutEmptiesTheBusIntoPopOutFigures) {
    DamageRig rig;
    rig.load("bobp");
    rig.riders->PopOutWhites();
    EXPECT_EQ(rig.copiesNamed("WhiteMan"), 4);
    EXPECT_EQ(rig.riders->Collected, 0);
    EXPECT_EQ(rig.riders->DropCount, 0);
    for (GameObject* s : rig.seats) EXPECT_FALSE(s->activeSelf());
    for (const Color& c : rig.riders->PickedUpColor)
        EXPECT_FALSE(ColorEquals(c, rig.col.blue->color) || ColorEquals(c, rig.col.orange->color) ||
                     ColorEquals(c, rig.col.purple->color))
            << "no thrown-out colour stays on board";

    // No frame runs between the two calls, so the four figures of the first are still there and a
    // total of 4 means the second added none.
    rig.riders->PopOutWhites();
    EXPECT_EQ(rig.copiesNamed("WhiteMan"), 4) << "an empty bus throws nobody out";
    EXPECT_EQ(rig.riders->Collected, 0);
}

// Adds the paint component to the damage rig. Each paint is a separate Material object, and the
// tests compare the shared pointers, so two paints of equal colour would still count as different.
struct WashRig : DamageRig {
    ColorChange* paint = nullptr;
    MeshRenderer* bodyRenderer = nullptr;
    std::vector<std::shared_ptr<Material>> paints;

    // The base constructor has already run a frame. The paint component is added after it, so it
    // needs the frame at the end to begin with its body, paints and wreck paint in place.
    explicit WashRig(int nPaints) {
        bodyRenderer = Add<MeshRenderer>(eng, body);
        paint = Add<ColorChange>(eng, bus);
        paint->Bus = body;
        for (int i = 0; i < nPaints; ++i)
            paints.push_back(std::make_shared<Material>("standard", Color(0.1f * static_cast<float>(i), 0, 0, 1)));
        paint->MatCols = paints;
        paint->ExplodedMat = std::make_shared<Material>("standard", Color(0.05f, 0.05f, 0.05f, 1));
        frames(1);
    }
};

TEST(CarWash, PaintsCycleAndThePoliceIsShakenOff) {
    WashRig rig(3);
    // The cycle stands at paint 0 before the first wash and moves on before painting. With three
    // paints the washes therefore give 1, 2, back to 0, then 1 again.
    for (int expected : {1, 2, 0, 1}) {
        GameObject* chaser = rig.eng.CreateObject("Chaser");
        chaser->setTag("cop");
        // This officer is a child of the chaser and is tagged as well, so a wash reaches it twice,
        // through its parent and by its tag. The check of the error log at the end shows that this
        // passes without complaint.
        GameObject* officer = rig.eng.CreateObject("Officer", chaser);
        officer->setTag("copMan");
        GameObject* loose = rig.eng.CreateObject("LooseOfficer");
        loose->setTag("copMan");
        GameObject* patrol = rig.eng.CreateObject("PatrolCar");
        GameManager::WantedLevel = 0.5f;
        CPICops::WantedProgress = 2;
        CPICops::ActivePoliceNavs = 2;

        rig.paint->SwitchColors();
        EXPECT_EQ(rig.bodyRenderer->sharedMaterial, rig.paints[static_cast<size_t>(expected)]);
        EXPECT_EQ(GameManager::WantedLevel, 0.0f);
        EXPECT_EQ(CPICops::WantedProgress, 0);
        EXPECT_EQ(CPICops::ActivePoliceNavs, 0);
        // The tag searches come after a frame, so that destroyed objects are really gone by then.
        rig.frames(1);
        EXPECT_TRUE(rig.eng.FindGameObjectsWithTag("cop").empty());
        EXPECT_TRUE(rig.eng.FindGameObjectsWithTag("copMan").empty());
        EXPECT_FALSE(patrol->destroyed()) << "untagged police cars stay";
    }
    EXPECT_TRUE(rig.eng.log().errors().empty());
}

// An empty paint list has no index to move to, so the body keeps its material while the rest of
// the wash runs as usual. Two washes must log a single error between them.
TEST(CarWash, WithNoPaintsTheWashStillClearsThePoliceAndSaysSoOnce) {
    WashRig rig(0);
    std::shared_ptr<Material> before = rig.bodyRenderer->sharedMaterial;
    for (int i = 0; i < 2; ++i) {
        GameManager::WantedLevel = 0.3f;
        CPICops::WantedProgress = 1;
        rig.eng.CreateObject("Chaser")->setTag("cop");
        rig.paint->SwitchColors();
        rig.frames(1);
        EXPECT_EQ(rig.bodyRenderer->sharedMaterial, before);
        EXPECT_EQ(GameManager::WantedLevel, 0.0f);
        EXPECT_EQ(CPICops::WantedProgress, 0);
        EXPECT_TRUE(rig.eng.FindGameObjectsWithTag("cop").empty());
    }
    EXPECT_EQ(rig.eng.log().errors().size(), 1u);
}

TEST(CarWash, AWreckGetsTheWreckPaintOnce) {
    WashRig rig(2);
    rig.frames(1);
    EXPECT_NE(rig.bodyRenderer->sharedMaterial, rig.paint->ExplodedMat);
    rig.riders->BusHealthValue = 0;
    rig.riders->TakeHeathOff();
    // The wreck paint is put on by a frame after the wreck, not by the hit itself.
    rig.frames(1);
    EXPECT_EQ(rig.bodyRenderer->sharedMaterial, rig.paint->ExplodedMat);
    rig.paint->SwitchColors();
    // Nothing here clears the wreck flags, so these two frames would bring the wreck paint back if
    // it were applied in every frame. Paint 1 also shows that the wreck did not move the cycle on.
    rig.frames(2);
    EXPECT_EQ(rig.bodyRenderer->sharedMaterial, rig.paints[1]) << "the wreck paint is applied once";
}

}  // namespace
}  // namespace bl::test
