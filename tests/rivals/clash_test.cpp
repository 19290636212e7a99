// A rival bus running into the player's bus: the emptier bus throws out every passenger (they
// are waiting passengers again 2 s later), equal loads both; the losing rival flashes and, while
// it flashes, neither picks up nor delivers and keeps its load in a further lost clash; 3 s of
// cool-down; every clash shakes the phone hard, shows a bash effect that removes itself, and
// sends the rival to a new route point, ending a drop-off run.
#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "rival_fixture.h"

namespace bl {
namespace {

using test::RivalTown;

struct ClashCase {
    const char* name;
    std::string player, rival;  // loads
    int playerAfter, rivalAfter;
    bool rivalFlashes;
    friend void PrintTo(const ClashCase& c, std::ostream* os) { *os << c.name; }
};

class Clash : public ::testing::TestWithParam<ClashCase> {};

TEST_P(Clash, TheEmptierBusLosesAllEqualLoadsBoth) {
    const ClashCase& c = GetParam();
    RivalTown t;
    t.release();
    t.load(t.playerRiders, c.player);
    t.load(t.rivalRiders, c.rival);
    const int before = t.waitingPassengers();
    t.collide();
    EXPECT_EQ(t.playerRiders->Collected, c.playerAfter);
    EXPECT_EQ(t.rivalRiders->Collected, c.rivalAfter);
    EXPECT_EQ(t.flash->HasBeenHit, c.rivalFlashes);
    EXPECT_EQ(t.heavyHaptics(), 1u);
    const int thrown = static_cast<int>(c.player.size() + c.rival.size()) - c.playerAfter - c.rivalAfter;
    EXPECT_EQ(t.waitingPassengers(), before) << "thrown-out figures are not waiting passengers yet";
    t.advance(2.1f);
    EXPECT_EQ(t.waitingPassengers(), before + thrown) << "2 s later every thrown-out figure waits again";
}

INSTANTIATE_TEST_SUITE_P(Loads, Clash,
                         ::testing::Values(ClashCase{"PlayerFiveRivalThree", "bbobo", "ppb", 5, 0, true},
                                           ClashCase{"PlayerThreeRivalFive", "ppb", "bbobo", 0, 5, false},
                                           ClashCase{"FourAgainstFour", "bbbb", "oooo", 0, 0, true},
                                           ClashCase{"NothingAgainstNothing", "", "", 0, 0, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Clash, IgnoredForThreeSecondsAfterAClash) {
    RivalTown t;
    t.release();
    t.load(t.rivalRiders, "bbb");
    t.collide();  // the player's empty bus loses nothing
    const size_t haptics = t.heavyHaptics();
    t.load(t.playerRiders, "ooooo");
    t.advance(2.0f);
    t.collide();
    EXPECT_EQ(t.heavyHaptics(), haptics) << "no haptic in the cool-down";
    EXPECT_EQ(t.rivalRiders->Collected, 3) << "no effect at all in the cool-down";
    EXPECT_EQ(t.playerRiders->Collected, 5);
    t.advance(1.1f);
    t.collide();
    EXPECT_EQ(t.heavyHaptics(), haptics + 1);
    EXPECT_EQ(t.rivalRiders->Collected, 0) << "after 3 s a clash counts again";
}

TEST(Clash, AFlashingRivalRefusesPassengersAndRingsAndKeepsItsLoadWhenItLosesAgain) {
    RivalTown t;
    t.release();
    t.load(t.playerRiders, "b");
    t.collide();  // 1 against 0: the rival loses and flashes
    ASSERT_TRUE(t.flash->HasBeenHit);
    t.load(t.rivalRiders, "bb");
    EXPECT_EQ(t.rivalRiders->Collected, 0) << "no pick-up while flashing";
    // Let it load once the flash has ended, then flash it again by hand and send it into a ring.
    while (t.flash->HasBeenHit) t.frames(10);
    t.load(t.rivalRiders, "bbb");
    ASSERT_EQ(t.rivalRiders->Collected, 3);
    t.flash->StartFlashingNow();
    t.rivalRiders->OnTriggerEnter(*t.rings[0]->GetComponent<Collider>());
    t.advance(1.0f);
    EXPECT_EQ(t.rivalRiders->Collected, 3) << "no delivery while flashing";
    t.load(t.playerRiders, "bbbbb");
    t.collide();  // the fuller player wins, but the flashing rival keeps its load
    EXPECT_EQ(t.rivalRiders->Collected, 3);
    EXPECT_EQ(t.playerRiders->Collected, 6);
}

TEST(Clash, EndsADropOffRunAndLeavesABashEffectThatRemovesItself) {
    RivalTown t;
    t.release();
    t.load(t.rivalRiders, std::string(20, 'o'));
    t.frames(1);
    ASSERT_TRUE(t.move->DroppingOff);
    const size_t objects = t.eng.allObjects().size();
    t.collide();
    EXPECT_FALSE(t.move->DroppingOff);
    EXPECT_LT(t.move->RandomNum, 4) << "a route point again";
    GameObject* fx = t.eng.Find("BashFx(Clone)");
    if (!fx) fx = t.eng.Find("BashFx");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->parent(), nullptr);
    EXPECT_NEAR(Distance(fx->position(), t.rival->position()), 0, 1e-4f);
    t.advance(1.0f);
    EXPECT_EQ(t.eng.Find("BashFx(Clone)"), nullptr);
    EXPECT_EQ(t.eng.Find("BashFx"), nullptr);
    EXPECT_LE(t.eng.allObjects().size(), objects + 20) << "only the thrown-out figures stay";
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

TEST(Clash, ABusWithoutPassengerLogicCountsAsEmptyAndNothingBreaks) {
    test::RivalTown t;
    t.release();
    t.load(t.rivalRiders, "bb");
    GameObject* bare = t.eng.CreateObject("Bare");
    bare->setTag("bus");
    Collision c;
    c.gameObject = bare;
    t.clash->OnCollision(c);
    EXPECT_EQ(t.rivalRiders->Collected, 2) << "the fuller rival keeps its load";
    EXPECT_FALSE(t.flash->HasBeenHit);
    EXPECT_EQ(t.clash->WhiteMenPopOnce, 1) << "it still counts as a clash";
}

}  // namespace
}  // namespace bl
