// Passenger pick-up, capacity and its label, the ring visit (spacing, compaction, leaving
// early), the cash and delivery counters, and the haptic cool-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "bus_fixture.h"
#include "level/GameManager.h"
#include "people/DropOffRing.h"
#include "people/ManWaiting.h"
#include "people/RunToDestination.h"

namespace bl::test {
namespace {

// Twenty seats leave slots 1 to 19, more than the default capacity of 16. The limit met here is
// therefore the capacity and not the number of seats.
TEST(PickUp, CapacityOnAnEmptyStoreAndTheLabelUpToMax) {
    BusRig rig(20);
    rig.frames(1);
    EXPECT_EQ(rig.eng.prefs().GetFloat("Capacity"), 16.0f) << "the first start writes the default";
    EXPECT_FALSE(rig.label->activeSelf()) << "the label waits for the level start";

    GameManager::GameStarted = true;
    rig.frames(1);
    EXPECT_TRUE(rig.label->activeSelf());
    EXPECT_EQ(rig.labelText(), "0/16");
    for (int i = 0; i < 15; ++i) rig.load("b");
    rig.frames(1);
    EXPECT_EQ(rig.labelText(), "15/16");
    // The sixteenth passenger fills the bus, and the label changes from figures to a word at that
    // point, never showing "16/16".
    rig.load("b");
    rig.frames(1);
    EXPECT_EQ(rig.labelText(), "MAX");

    // The seventeenth is refused without being marked as collected, so another bus could still
    // take this passenger.
    GameObject* left = rig.passenger(rig.col.blue);
    rig.touch(left);
    EXPECT_EQ(rig.riders->Collected, 16);
    EXPECT_TRUE(left->activeSelf()) << "a full bus leaves the passenger standing";
    EXPECT_FALSE(left->GetComponent<ManWaiting>()->WasCollected);

    GameManager::LevelPassed = true;
    rig.frames(1);
    EXPECT_EQ(rig.labelText(), "");
}

// The capacity is read twice: in the first frame, where 16.9 becomes 16, and again when the level
// starts. Without the second read, an upgrade bought before the start tap would count only from
// the next level. Thirty seats keep the seat limit out of the way.
TEST(PickUp, StoredCapacityIsTruncatedAndReadAgainAtTheLevelStart) {
    BusRig rig(30);
    rig.eng.prefs().SetFloat("Capacity", 16.9f);
    rig.frames(1);
    EXPECT_EQ(rig.riders->maxPassengers(), 16);
    rig.eng.prefs().SetFloat("Capacity", 21.0f);  // bought before the start tap
    GameManager::GameStarted = true;
    rig.frames(1);
    EXPECT_EQ(rig.labelText(), "0/21");
}

// No seat (NaN, below 1) is mended to the default at the start; a capacity of billions plays
// with the seats the bus has.
TEST(PickUp, AHandEditedCapacityNeverHangsOrOverflows) {
    // Each value breaks a simple check in its own way. NaN fails every comparison, so a plain
    // "below 1" test lets it through. -3e9 and 1e12 lie outside the range of a 32-bit int, where a
    // cast is undefined, so the range must be tested on the float. 0.5 would be truncated to no
    // seats at all.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float stored;
        int used;
    } cases[] = {{nan, 16}, {-5.0f, 16}, {-3e9f, 16}, {0.5f, 16}, {1e12f, CollectRiders::kMaxStoredCapacity}};
    for (const Case& c : cases) {
        BusRig rig(20);
        rig.eng.prefs().SetFloat("Capacity", c.stored);
        rig.frames(2);  // the level start inflates by the capacity: bounded, no undefined cast
        EXPECT_EQ(CollectRiders::StoredCapacity(rig.eng), c.used) << c.stored;
    }
}

// Passengers take the slots in the order of pick-up, starting at 1. The seat figure and
// PickedUpColor describe the same slot and must agree, since the ring picks by colour and the
// player sees the figure.
TEST(PickUp, SeatsAndColoursFollowTheSlots) {
    BusRig rig(10);
    rig.frames(1);
    rig.load("bop");
    EXPECT_EQ(rig.riders->Collected, 3);
    EXPECT_TRUE(CollectRiders::firstCollected);
    EXPECT_FALSE(rig.seats[0]->activeSelf()) << "slot 0 is never a passenger";
    const Color want[] = {rig.col.blue->color, rig.col.orange->color, rig.col.purple->color};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(rig.seats[static_cast<size_t>(i)]->activeSelf());
        EXPECT_TRUE(ColorEquals(rig.seatColour(i), want[i - 1]));
        EXPECT_TRUE(ColorEquals(rig.riders->PickedUpColor[static_cast<size_t>(i)], want[i - 1]));
    }
    EXPECT_FALSE(rig.seats[4]->activeSelf());
}

// Capacity and seats are separate limits and the smaller one wins. Of six passengers the first
// four sit down and the last two are refused, although the stored capacity would allow 50.
TEST(PickUp, NeverRunsPastTheSeatsWhateverTheCapacity) {
    BusRig rig(5);  // slots 1 to 4
    rig.eng.prefs().SetFloat("Capacity", 50);
    rig.frames(1);
    rig.load("bbbbbb");
    EXPECT_EQ(rig.riders->Collected, 4);
}

// Follows one visit in time. Slot 1 leaves at 0 s, the orange in slot 2 is passed over without a
// wait, slot 3 leaves at about 0.15 s, and the visit closes after one more wait at about 0.30 s.
TEST(DropOff, BlueOrangeBlueAtABlueRing) {
    BusRig rig(10);
    rig.frames(1);
    rig.load("bob");
    GameObject* ring = rig.ring("blue");
    rig.touch(ring);
    // Slot 1 is let out within the contact.
    EXPECT_FALSE(rig.seats[1]->activeSelf());
    EXPECT_EQ(rig.runners(), 1);
    EXPECT_EQ(GameManager::TotalMenCollectedIO, 1);
    EXPECT_TRUE(rig.riders->inDropArea);

    // Frames of 0.01 s are fine enough to check just before and just after the spacing. A wait
    // spent on the orange passenger would put slot 3 at 0.30 s and fail the check at 0.16 s.
    rig.frames(14, 0.01f);
    EXPECT_TRUE(rig.seats[3]->activeSelf()) << "0.14 s: the second blue still waits";
    rig.frames(2, 0.01f);
    EXPECT_FALSE(rig.seats[3]->activeSelf()) << "0.16 s: slot 3 let out";
    // Deliveries are counted as each passenger leaves, while Collected keeps its old value until
    // the visit ends.
    EXPECT_EQ(GameManager::TotalMenCollectedIO, 2);
    EXPECT_EQ(rig.riders->Collected, 3) << "no tidy-up before the scan has waited after the last one";

    // Now at 0.32 s, past the last wait. The tidy-up moves the orange passenger from slot 2 to
    // slot 1 and sets Collected to the one who is left.
    rig.frames(16, 0.01f);
    EXPECT_EQ(rig.riders->Collected, 1);
    EXPECT_FALSE(rig.riders->inDropArea);
    EXPECT_TRUE(ColorEquals(rig.riders->PickedUpColor[1], rig.col.orange->color));
    EXPECT_TRUE(ColorEquals(rig.riders->PickedUpColor[0], Color::clear())) << "slot 0 keeps its place";
    EXPECT_TRUE(ColorEquals(rig.riders->PickedUpColor[2], Color::clear()));
    EXPECT_TRUE(rig.seats[1]->activeSelf());
    EXPECT_TRUE(ColorEquals(rig.seatColour(1), rig.col.orange->color));
    // Slots above the new count must be hidden and put back to the off colour, or passengers
    // already delivered would still appear on board.
    for (int i : {2, 3}) {
        EXPECT_FALSE(rig.seats[static_cast<size_t>(i)]->activeSelf());
        EXPECT_TRUE(ColorEquals(rig.seatColour(i), rig.col.off));
    }
    EXPECT_EQ(GameManager::TotalMenCollectedIO, 2);
}

// With no match the scan never waits, so the visit opens and closes inside the one contact and the
// load stays as it was.
TEST(DropOff, ARingNobodyMatchesIsDoneWithinTheContact) {
    BusRig rig(10);
    rig.frames(1);
    rig.load("oo");
    GameObject* ring = rig.ring("blue");
    rig.touch(ring);
    EXPECT_FALSE(rig.riders->inDropArea);
    EXPECT_EQ(rig.riders->Collected, 2);
    rig.load("b");
    // The bus never left the ring in between. The second contact still works because the first
    // visit had already ended.
    rig.touch(ring);  // a new contact starts a new visit
    EXPECT_EQ(GameManager::TotalMenCollectedIO, 1);
}

// Leaving does the tidy-up at once instead of after the wait: the first blue is out, and the other
// two move down to slots 1 and 2.
TEST(DropOff, LeavingTheRingEarlyEndsTheVisit) {
    BusRig rig(10);
    rig.frames(1);
    rig.load("bbb");
    GameObject* ring = rig.ring("blue");
    rig.touch(ring);
    rig.leave(ring);
    EXPECT_EQ(rig.riders->Collected, 2);
    EXPECT_FALSE(rig.riders->inDropArea);
    // Long enough for both remaining passengers to get out at 0.15 s spacing, had the routine kept
    // running.
    rig.advance(0.5f);
    EXPECT_EQ(rig.riders->Collected, 2) << "the stopped routine lets nobody else out";
    EXPECT_EQ(GameManager::TotalMenCollectedIO, 1);
    EXPECT_TRUE(rig.seats[1]->activeSelf());
    EXPECT_TRUE(rig.seats[2]->activeSelf());
    EXPECT_FALSE(rig.seats[3]->activeSelf());
}

// WasCollected on the passenger settles which bus gets it when two touch it. The bus that comes
// second must change nothing, neither its count and seats nor firstCollected.
TEST(PickUp, APassengerAlreadyTakenIsRefused) {
    BusRig rig(10);
    rig.frames(1);
    GameObject* taken = rig.passenger(rig.col.blue);
    taken->GetComponent<ManWaiting>()->WasCollected = true;  // another bus's contact came first
    rig.touch(taken);
    EXPECT_EQ(rig.riders->Collected, 0);
    EXPECT_TRUE(taken->activeSelf());
    EXPECT_FALSE(rig.seats[1]->activeSelf());
    EXPECT_FALSE(CollectRiders::firstCollected);
}

TEST(PickUp, FirstCollectedIsClearedAtTheLevelStart) {
    BusRig rig(10);
    // The flag is static, so it survives from one level to the next. It is set before the first
    // frame because that frame is where the start clears it.
    CollectRiders::firstCollected = true;  // a pick-up of the level before, on the same engine
    rig.frames(1);
    EXPECT_FALSE(CollectRiders::firstCollected);
    rig.load("b");
    EXPECT_TRUE(CollectRiders::firstCollected);
}

TEST(DropOff, ASecondContactDuringAVisitStartsNoSecondVisit) {
    BusRig rig(10);
    rig.frames(1);
    rig.load("bbb");
    GameObject* ring = rig.ring("blue");
    rig.touch(ring);
    rig.touch(ring);  // a second trigger of the same ring (another collider) while letting out
    // A second visit beside the first would have let another passenger out within this contact,
    // giving two runners here.
    EXPECT_EQ(rig.runners(), 1) << "one passenger per spacing, not one per contact";
    EXPECT_EQ(GameManager::TotalMenCollectedIO, 1);
    // The three leave at about 0, 0.15 and 0.30 s and the visit closes near 0.45 s, so 0.6 s
    // covers it all.
    rig.advance(0.6f);
    EXPECT_EQ(GameManager::TotalMenCollectedIO, 3);
    EXPECT_EQ(rig.riders->Collected, 0);
    EXPECT_FALSE(rig.riders->inDropArea);
}

// A runner gets its target when it is let out. The first one heads for the first ring; the second
// contact changes the target while the visit goes on, so the passenger let out at about 0.15 s
// runs to the second ring.
TEST(DropOff, EveryRingContactRedirectsTheRunners) {
    BusRig rig(10);
    rig.frames(1);
    rig.load("bb");
    GameObject* first = rig.ring("blue");
    GameObject* second = rig.ring("blue");
    rig.touch(first);
    rig.touch(second);  // during the visit: no new visit, but the next runner heads here
    rig.advance(0.2f);
    ASSERT_EQ(rig.runners(), 2);
    std::vector<GameObject*> targets;
    // The runner template carries the same component and is left out by pointer.
    for (RunToDestination* run : rig.eng.FindObjectsOfType<RunToDestination>())
        if (run->gameObject() != rig.runner) targets.push_back(run->RunHere.get());
    ASSERT_EQ(targets.size(), 2u);
    // RunToDestination is here a field of the ring, the point to run to, and not the component
    // type of the same name. Counting each point once makes the test independent of the order in
    // which the runners are found.
    const GameObject* firstPoint = first->GetComponent<DropOffRing>()->RunToDestination.get();
    const GameObject* secondPoint = second->GetComponent<DropOffRing>()->RunToDestination.get();
    EXPECT_EQ(std::count(targets.begin(), targets.end(), firstPoint), 1);
    EXPECT_EQ(std::count(targets.begin(), targets.end(), secondPoint), 1);
}

TEST(DropOff, ARingWithTwoFlagsTakesTheFirstColourOnly) {
    BusRig rig(10);
    rig.frames(1);
    rig.load("bo");
    rig.touch(rig.ring("blue+orange"));
    // Time enough for the orange passenger to leave as well, if the ring took both of its colours.
    rig.advance(0.5f);
    EXPECT_EQ(rig.riders->Collected, 1);
    EXPECT_TRUE(ColorEquals(rig.riders->PickedUpColor[1], rig.col.orange->color));

    // With nobody of the first colour on board nothing else is let out in that contact.
    rig.touch(rig.ring("blue+orange"));
    EXPECT_EQ(rig.riders->Collected, 1);
}

// Three deliveries are paid on top of the 100 already stored: 130 with earnings of 1 and 145 with
// 1.5. The half second covers the last of them at about 0.30 s.
TEST(DropOff, CashPerDeliveryIsTenTimesEarnings) {
    for (float earnings : {1.0f, 1.5f}) {
        BusRig rig(10);
        rig.eng.prefs().SetFloat("Earnings", earnings);
        rig.eng.prefs().SetFloat("Cash", 100);
        rig.frames(1);
        rig.load("bbb");
        rig.touch(rig.ring("blue"));
        rig.advance(0.5f);
        EXPECT_FLOAT_EQ(rig.eng.prefs().GetFloat("Cash"), 100 + 3 * 10 * earnings) << "earnings " << earnings;
    }
}

// The player's deliveries go to one of two counters, chosen by IOMode, and are paid either way:
// two at 10 each make 20. A rival's deliveries empty its bus but touch neither counter, the cash
// nor the haptics.
TEST(DropOff, WhoCountsTheDeliveries) {
    struct Case {
        bool rival;
        bool ioMode;
        int totalIO, safe;
        float cash;
        size_t haptics;
    };
    for (Case c : {Case{false, true, 2, 0, 20, 1}, Case{false, false, 0, 2, 20, 1}, Case{true, true, 0, 0, 0, 0}}) {
        BusRig rig(10, c.rival);
        GameManager::IOMode = c.ioMode;
        rig.eng.prefs().SetFloat("Earnings", 1);
        rig.frames(1);
        rig.load("bb");
        const size_t pulsesBefore = rig.eng.events().count("haptic");
        // Twenty frames of 0.02 s are 0.4 s, so a pulse from the loading cannot hold back the one
        // at the ring.
        rig.frames(20);  // past the cool-down
        rig.touch(rig.ring("blue"));
        rig.advance(0.5f);
        EXPECT_EQ(GameManager::TotalMenCollectedIO, c.totalIO) << "rival " << c.rival << " IOMode " << c.ioMode;
        EXPECT_EQ(GameManager::MenWeGotSafe, c.safe);
        EXPECT_FLOAT_EQ(rig.eng.prefs().GetFloat("Cash"), c.cash);
        // A lower bound only, because the cool-down decides whether the second delivery pulses
        // too.
        EXPECT_GE(rig.eng.events().count("haptic") - pulsesBefore, c.haptics);
        if (c.rival) {
            EXPECT_EQ(rig.eng.events().count("haptic"), 0u) << "rival buses never pulse";
        }
        EXPECT_EQ(rig.riders->Collected, 0);
        // IOMode is static, so the value of this case must not reach later tests. A failed EXPECT
        // does not end the test, so this line is reached even then.
        GameManager::IOMode = true;
    }
}

// The two gaps bracket the cool-down: a second pulse after 0.05 s is dropped and one after 0.15 s
// goes through. The first call pulses right after the start, so the cool-down runs from the last
// pulse and not from the level start.
TEST(Haptics, PulsesWithinTheCoolDownAreDropped) {
    struct Case {
        float gap;
        size_t pulses;
    };
    for (Case c : {Case{0.05f, 1}, Case{0.15f, 2}}) {
        BusRig rig(4);
        rig.frames(1);
        rig.riders->VibrateTime();
        rig.advance(c.gap);
        rig.riders->VibrateTime();
        EXPECT_EQ(rig.eng.events().count("haptic"), c.pulses) << "gap " << c.gap;
    }
}

}  // namespace
}  // namespace bl::test
