// The swelling of the body (start, pick-ups, drops, capacity upgrades, the asymmetric
// thresholds) and the length bands of the stretch section and the exhaust.
#include <gtest/gtest.h>

#include "bus_fixture.h"

namespace bl::test {
namespace {

// Drives the swelling of the bus body and the length bands on a small rig. Capacity is stored
// first, because the first frame reads it and derives P from it; loads, ring visits or upgrades
// then change the radius, and the tests compare it with kStartRadius plus the expected steps. A
// pick-up swells when the new load is at least P, while a drop shrinks only when the load left is
// still above P. The larger of load and P then picks a length band for the stretch section and the
// exhaust.
constexpr float kStartRadius = 10;  // the rig's modifier radius before anything swells

TEST(Inflation, LevelStartByCapacity) {
    struct Case {
        float capacity;
        int p, counts, steps;
    };
    // P = capacity - 15; the start swells one step per pass from the 16th on.
    for (Case c : {Case{16, 1, 1, 0}, Case{30, 15, 15, 0}, Case{31, 16, 16, 1}, Case{36, 21, 21, 6}}) {
        // A fresh rig for each case, since swelling adds up on the bus. Eight slots are enough
        // even for P = 21: the start swells by counting and needs nobody on board.
        BusRig rig(8);
        rig.eng.prefs().SetFloat("Capacity", c.capacity);
        rig.frames(1);
        EXPECT_EQ(rig.inflate->PlayerStartInflate, c.p) << "capacity " << c.capacity;
        EXPECT_EQ(rig.inflate->preInflateCounbt, c.counts) << "capacity " << c.capacity;
        EXPECT_EQ(rig.inflate->CurrentPassengersUpdated, c.p);
        // Capacity 36 gives P = 21, so passes 16 to 21 add six steps: radius 16, and a z scale of
        // 1 - 0.018 = 0.982. Capacity 30 stops at pass 15 and adds none.
        EXPECT_FLOAT_EQ(rig.inflate->Radius(), kStartRadius + static_cast<float>(c.steps)) << "capacity " << c.capacity;
        EXPECT_FLOAT_EQ(rig.body->localScale.z, 1 - 0.003f * static_cast<float>(c.steps));
    }
}

TEST(Inflation, PickUpsSwellFromTheThreshold) {
    BusRig rig(20);
    rig.eng.prefs().SetFloat("Capacity", 30);  // P = 15
    rig.frames(1);
    for (int i = 0; i < 14; ++i) rig.load("b");
    EXPECT_FLOAT_EQ(rig.inflate->Radius(), kStartRadius) << "pick-ups 1 to 14 do not swell";
    // The 15th pick-up brings the load to P = 15, the first load that swells. The start itself
    // added nothing, because its own threshold is the 16th pass.
    rig.load("b");
    EXPECT_FLOAT_EQ(rig.inflate->Radius(), kStartRadius + 1);
    rig.load("b");
    EXPECT_FLOAT_EQ(rig.inflate->Radius(), kStartRadius + 2);

    BusRig small(4);  // capacity 16, P = 1: the first pick-up swells
    small.eng.prefs().SetFloat("Capacity", 16);
    small.frames(1);
    small.load("b");
    EXPECT_FLOAT_EQ(small.inflate->Radius(), kStartRadius + 1);
}

TEST(Inflation, EachLoadAndUnloadLeavesTheBusTwoStepsLarger) {
    BusRig rig(10);  // capacity 16, P = 1
    rig.eng.prefs().SetFloat("Capacity", 16);
    rig.frames(1);
    rig.load("bbbbb");
    // With P = 1 all five loads, 1 to 5, are at or above P, so each adds a step.
    EXPECT_FLOAT_EQ(rig.inflate->Radius(), kStartRadius + 5);
    rig.touch(rig.ring("blue"));
    rig.advance(1.0f);
    ASSERT_EQ(rig.riders->Collected, 0);
    EXPECT_EQ(rig.inflate->CurrentPassengers, 0);
    // The drops leave 4, 3, 2, 1 and 0 on board. Only the first three are above P = 1 and shrink,
    // so 5 - 3 = 2 steps remain.
    EXPECT_FLOAT_EQ(rig.inflate->Radius(), kStartRadius + 2) << "drops to P and to P - 1 do not shrink";
    // A tolerance instead of float equality, because the scale gets here through several steps up
    // and down and rounding can add up. The wheel set must keep the same z scale as the body.
    EXPECT_NEAR(rig.body->localScale.z, 1 - 2 * 0.003f, 1e-6f);
    EXPECT_NEAR(rig.wheelSet->localScale.z, 1 - 2 * 0.003f, 1e-6f);
}

TEST(Inflation, ARivalSwellsAtEveryPickUpAndShrinksAtAllButTheLastDrop) {
    BusRig rig(10, /*rival=*/true);  // P = 0
    rig.frames(1);
    rig.load("bbbb");
    EXPECT_FLOAT_EQ(rig.inflate->Radius(), kStartRadius + 4);
    rig.touch(rig.ring("blue"));
    rig.advance(1.0f);
    // Four pick-ups add four steps. The drops to 3, 2 and 1 take three back, and the drop to 0
    // equals P and takes none, so one step stays.
    EXPECT_FLOAT_EQ(rig.inflate->Radius(), kStartRadius + 1);
}

TEST(Inflation, CapacityUpgradesCountTwiceAndSwellFromTheFifteenthCount) {
    BusRig rig(4);
    rig.eng.prefs().SetFloat("Capacity", 16);  // the level start wrote it before the bus starts
    rig.frames(1);
    EXPECT_EQ(rig.inflate->preInflateCounbt, 1);
    for (float cap : {21.0f, 26.0f}) {
        rig.eng.prefs().SetFloat("Capacity", cap);
        // Each call adds two counts: 1 from the start, then 3, then 5. The new capacity must be
        // stored before the call, since P is expected to follow it: 26 - 15 = 11.
        rig.inflate->IncreaseMyBus();
    }
    EXPECT_EQ(rig.inflate->preInflateCounbt, 5);
    EXPECT_FLOAT_EQ(rig.inflate->Radius(), kStartRadius);
    EXPECT_EQ(rig.inflate->CurrentPassengersUpdated, 11);
    // The stored capacity stays at 26 here, so the count grows by the calls alone. Five calls add
    // ten counts, and 15 is the first that swells, one earlier than at the level start.
    for (int i = 0; i < 5; ++i) rig.inflate->IncreaseMyBus();  // counts 6 to 15
    EXPECT_FLOAT_EQ(rig.inflate->Radius(), kStartRadius + 1) << "only the 15th count swells";
}

TEST(Inflation, BandKeyFollowsTheLargerOfLoadAndPOnceReached) {
    BusRig rig(30);
    rig.eng.prefs().SetFloat("Capacity", 21);  // P = 6
    rig.frames(1);
    rig.load("bbb");
    rig.frames(1);
    EXPECT_EQ(rig.inflate->CurrentPassengersUpdated, 6) << "stays at P until the load reaches it";
    // Brings the load to 3 + 17 = 20, past P = 6 and still under the capacity of 21, so the load
    // takes over as the band key.
    for (int i = 0; i < 17; ++i) rig.load("b");
    rig.frames(2);
    EXPECT_EQ(rig.inflate->CurrentPassengersUpdated, 20);
    EXPECT_FLOAT_EQ(rig.scaler->localScale.z, 0.6f) << "band 19 to 21";
    EXPECT_FLOAT_EQ(rig.exhaust->localPosition.z, -1.19f);
}

TEST(LengthBands, AtTheirBoundaries) {
    struct Band {
        int k;
        float scaleZ, posZ, exhaustZ;
    };
    // Both ends of each band, so a boundary moved by one fails. The three values change at
    // different keys: 17 moves only the section's place, 34 again only its place, 37 only its
    // scale, while 32 and 52 change all three. A key below zero falls in the first band.
    const Band bands[] = {
        {-3, 0.5f, 2.5f, -0.7f},   {16, 0.5f, 2.5f, -0.7f},   {17, 0.5f, 1.88f, -0.7f},  {18, 0.5f, 1.88f, -0.7f},
        {19, 0.6f, 1.88f, -1.19f}, {21, 0.6f, 1.88f, -1.19f}, {22, 0.7f, 1.88f, -1.83f}, {26, 0.7f, 1.88f, -1.83f},
        {27, 0.8f, 1.88f, -2.54f}, {31, 0.8f, 1.88f, -2.54f}, {32, 0.9f, 1.15f, -3.23f}, {33, 0.9f, 1.15f, -3.23f},
        {34, 0.9f, 0.49f, -3.23f}, {36, 0.9f, 0.49f, -3.23f}, {37, 0.8f, 0.49f, -3.23f}, {51, 0.8f, 0.49f, -3.23f},
        {52, 0.9f, 2.5f, -3.6f},   {56, 0.9f, 2.5f, -3.6f},
    };
    BusRig rig(4);
    for (const Band& b : bands) {
        rig.riders->ApplyLengthBand(b.k);
        EXPECT_TRUE(rig.scaler->activeSelf()) << b.k;
        EXPECT_EQ(rig.scaler->localScale, Vec3(1, 1, b.scaleZ)) << b.k;
        EXPECT_EQ(rig.scaler->localPosition, Vec3(0.02f, 2.14f, b.posZ)) << b.k;
        EXPECT_EQ(rig.exhaust->localPosition, Vec3(-0.62f, 0.7444f, b.exhaustZ)) << b.k;
    }
    // 57 and more: hidden, keeping the last band's scale and place; 56 shows it again.
    for (int k : {57, 200}) {
        // The values expected below are those of key 56, so the table must have been applied
        // first, with 56 as its last row.
        rig.riders->ApplyLengthBand(k);
        EXPECT_FALSE(rig.scaler->activeSelf()) << k;
        EXPECT_EQ(rig.scaler->localScale, Vec3(1, 1, 0.9f));
        EXPECT_EQ(rig.scaler->localPosition, Vec3(0.02f, 2.14f, 2.5f));
        EXPECT_EQ(rig.exhaust->localPosition, Vec3(-0.62f, 0.7444f, -3.6f));
    }
    rig.riders->ApplyLengthBand(56);
    EXPECT_TRUE(rig.scaler->activeSelf());
}

TEST(LengthBands, PlayerByCapacityRivalByLoad) {
    BusRig player(8);
    player.eng.prefs().SetFloat("Capacity", 40);  // P = 25
    player.frames(1);
    player.load("bbb");
    player.frames(2);
    // The key is P = 25 although only three are on board; a key of 3 would give a scale of 0.5.
    EXPECT_FLOAT_EQ(player.scaler->localScale.z, 0.7f) << "band 22 to 26 by the capacity";

    BusRig rival(20, /*rival=*/true);
    rival.frames(1);
    // A rival has P = 0, so its key is the load. 17 is the first key at which the section's place
    // changes, from 2.5 to 1.88, while scale and exhaust stay as they were.
    for (int i = 0; i < 17; ++i) rival.load("b");
    rival.frames(1);
    EXPECT_FLOAT_EQ(rival.scaler->localPosition.z, 1.88f);
    EXPECT_FLOAT_EQ(rival.scaler->localScale.z, 0.5f);
    EXPECT_FLOAT_EQ(rival.exhaust->localPosition.z, -0.7f);
}

}  // namespace
}  // namespace bl::test
