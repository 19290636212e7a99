/*
 * Checks the two tutorial hint behaviours by building bare objects in a fresh Engine, changing
 * flags by hand and stepping single frames. One behaviour picks its hint from GameManager's static
 * state and the bus's first-collected flag; the other switches hint pairs off according to lists
 * of passengers. Inputs are changed between frames and the hints' own active flags are read
 * afterwards, because the behaviours act during Engine::Frame. The game flags are statics rather
 * than members of the test's objects.
 */
#include <gtest/gtest.h>

#include "bus/CollectRiders.h"
#include "level/GameManager.h"
#include "level/TutLevel.h"
#include "level/TutTwoLevel.h"
#include "platform/Engine.h"

namespace bl::test {
namespace {

// TutLevel reads the bus's flag by its registered name; the test writes the real one.
void SetFirstCollected(bool v) { CollectRiders::firstCollected = v; }

EngineConfig Quiet() {
    EngineConfig c;
    c.quietErrors = true;
    return c;
}

// Sets the active state explicitly both ways, so a test's starting picture does not depend on how
// CreateObject leaves an object.
GameObject* Hint(Engine& e, const std::string& name, bool on) {
    GameObject* o = e.CreateObject(name);
    o->SetActive(on);
    return o;
}

// Each step changes one input, runs one frame and records a two-character picture: P for the
// pick-up hint, D for the drop-off hint, a dash for hidden. Steps with an empty change show that a
// state holds while nothing new happens.
TEST(TutorialTest, TutLevelLeadsFromPickUpToDropOffToNothing) {
    Engine e(Quiet());
    GameObject* pick = Hint(e, "PickUp", false);
    GameObject* drop = Hint(e, "DropOff", false);
    auto* tut = static_cast<TutLevel*>(e.AddComponent(e.CreateObject("Tut"), TutLevel::StaticType()));
    tut->PickUp = pick;
    tut->DropOff = drop;
    auto state = [&] { return std::string(pick->activeSelf() ? "P" : "-") + (drop->activeSelf() ? "D" : "-"); };
    std::vector<std::string> seen;
    auto step = [&](auto change) {
        change();
        e.Frame(0.02f);
        seen.push_back(state());
    };
    // The first picture needs GameStarted and firstCollected to be false on entry; a leftover
    // firstCollected would show D here.
    step([] {});
    step([] { GameManager::GameStarted = true; });
    step([] { SetFirstCollected(true); });
    step([] {});
    step([] { GameManager::MenWeGotSafe = 1; });
    step([] {});
    EXPECT_EQ(seen, (std::vector<std::string>{"--", "P-", "-D", "-D", "--", "--"}));
}

TEST(TutorialTest, APickUpBeforeTheStartTapShowsTheDropOffAtOnce) {
    Engine e(Quiet());
    GameObject* pick = Hint(e, "PickUp", false);
    GameObject* drop = Hint(e, "DropOff", false);
    auto* tut = static_cast<TutLevel*>(e.AddComponent(e.CreateObject("Tut"), TutLevel::StaticType()));
    tut->PickUp = pick;
    tut->DropOff = drop;
    SetFirstCollected(true);
    for (int i = 0; i < 3; ++i) {
        e.Frame(0.02f);
        EXPECT_FALSE(pick->activeSelf());
        EXPECT_TRUE(drop->activeSelf());
        GameManager::GameStarted = true;
    }
    // In rival mode MenWeGotSafe never counts, so the drop-off hint stays for the level.
    GameManager::TotalMenCollectedIO = 5;
    e.Frame(0.02f);
    EXPECT_TRUE(drop->activeSelf());
}

TEST(TutorialTest, CheckObjectsInactiveLooksAtTheOwnFlagOnly) {
    Engine e(Quiet());
    GameObject* parent = Hint(e, "Parent", false);
    GameObject* underOff = e.CreateObject("UnderOff", parent);  // own flag set, inactive in the hierarchy
    GameObject* off = Hint(e, "Off", false);
    GameObject* on = Hint(e, "On", true);
    GameObject* gone = Hint(e, "Gone", true);
    // The Ref is taken before the destroy, so the list below can hold a reference whose object has
    // gone; such an entry counts as inactive.
    Ref<GameObject> goneRef = gone;
    e.Destroy(gone);
    e.Frame(0.02f);
    using V = std::vector<Ref<GameObject>>;
    const std::pair<V, bool> cases[] = {
        {V{}, true},
        {V{off}, true},
        {V{off, goneRef}, true},
        {V{off, on}, false},
        {V{underOff}, false},
    };
    for (auto& [objs, want] : cases) EXPECT_EQ(TutTwoLevel::CheckObjectsInactive(objs), want) << objs.size();
}

// An area's pick-up and drop-off hints go off together, and only when the whole passenger list is
// inactive: with two men, hiding one leaves 1100.
TEST(TutorialTest, TutTwoLevelSwitchesEachAreaOffOnceItsPassengersAreGone) {
    Engine e(Quiet());
    auto* tut = static_cast<TutTwoLevel*>(e.AddComponent(e.CreateObject("Tut"), TutTwoLevel::StaticType()));
    tut->PickUp1 = Hint(e, "PickUp1", true);
    tut->DropOff1 = Hint(e, "DropOff1", true);
    tut->PickUp2 = Hint(e, "PickUp2", true);
    tut->DropOff2 = Hint(e, "DropOff2", true);
    GameObject* a = Hint(e, "ManA", true);
    GameObject* b = Hint(e, "ManB", true);
    // The empty list counts as all inactive, which is why the second pair is already off after one
    // frame.
    tut->PickUpMenArea1 = {a, b};  // area 2 has no passengers: cleared from the first frame
    auto state = [&] {
        std::string s;
        for (auto* o : {tut->PickUp1.get(), tut->DropOff1.get(), tut->PickUp2.get(), tut->DropOff2.get()})
            s += o->activeSelf() ? "1" : "0";
        return s;
    };
    e.Frame(0.02f);
    EXPECT_EQ(state(), "1100");
    a->SetActive(false);  // picked up
    e.Frame(0.02f);
    EXPECT_EQ(state(), "1100");
    b->SetActive(false);  // switched off for another reason: gone just the same
    e.Frame(0.02f);
    EXPECT_EQ(state(), "0000");
    b->SetActive(true);  // the hints never come back
    e.Frame(0.02f);
    EXPECT_EQ(state(), "0000");
}

}  // namespace
}  // namespace bl::test
