/*
 * Checks the random generator's raw 32-bit stream, the integer and float ranges drawn from it, the
 * two sphere samplers and the clock that supplies seeds. Generators here start from fixed seeds,
 * so even the statistical checks see the same draws on each run and cannot fail by chance. Where a
 * result is fully determined it is compared exactly; distributions are judged by counts and means
 * within a tolerance.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace bl {
namespace {

TEST(Random, MatchesThePublishedPcg32Sequence) {
    // Reference output of PCG32 seeded with state 42 on stream 54.
    Random r(42);
    const uint32_t expected[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (uint32_t e : expected) EXPECT_EQ(r.next(), e);
}

TEST(Random, SameSeedRepeatsAndReseedingRestarts) {
    Random a(7), b(7), c(8);
    std::vector<uint32_t> first;
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint32_t x = a.next();
        first.push_back(x);
        EXPECT_EQ(x, b.next());
        // Two streams may agree on a single draw, so one difference within the 100 draws is
        // enough.
        differs |= x != c.next();
    }
    EXPECT_TRUE(differs);
    a.setSeed(7);
    // a has already advanced by 100 draws, so this replay matches only if setSeed restarts the
    // whole state.
    for (uint32_t x : first) EXPECT_EQ(a.next(), x);
}

TEST(RandomIntRange, UpperBoundExcludedLowerBoundReachedUnbiased) {
    Random r(3);
    int counts[6] = {};
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) {
        int v = r.Range(10, 16);
        ASSERT_GE(v, 10);
        ASSERT_LT(v, 16);
        ++counts[v - 10];
    }
    // Six values share 60000 draws, so 10000 are expected for each, with a tolerance of 10000 / 20
    // = 500, or 5%.
    for (int c : counts) EXPECT_NEAR(c, draws / 6, draws / 6 / 20) << "a value is over- or under-drawn";

    bool low = false;
    for (int i = 0; i < 1000; ++i) {
        int v = r.Range(-3, -1);
        ASSERT_TRUE(v == -3 || v == -2);
        low |= v == -3;
    }
    EXPECT_TRUE(low);
}

TEST(RandomIntRange, EmptyOrReversedRangeGivesMinAndWideRangeStaysInside) {
    Random r(5);
    EXPECT_EQ(r.Range(4, 4), 4);
    EXPECT_EQ(r.Range(9, 2), 9);
    EXPECT_EQ(r.Range(0, 1), 0);
    for (int i = 0; i < 1000; ++i) {
        // The width of this range is 2^32 - 1, more than a signed int can hold.
        int v = r.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
    }
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(r.Range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
}

TEST(RandomFloatRange, StaysWithinBoundsInEitherOrder) {
    Random r(11);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        float v = r.Range(2.0f, 5.0f);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 5.0f);
        float w = r.Range(5.0f, 2.0f);
        ASSERT_GE(w, 2.0f);
        ASSERT_LE(w, 5.0f);
        float u = r.Range(-1e-30f, 1e30f);  // very different magnitudes must not round outside
        ASSERT_GE(u, -1e-30f);
        ASSERT_LE(u, 1e30f);
        sum += r.value();
    }
    EXPECT_NEAR(sum / 20000, 0.5, 0.01);
    EXPECT_EQ(r.Range(1.25f, 1.25f), 1.25f);
}

TEST(RandomFloatRange, BothEndsAreReachable) {
    // Seeds whose first 24 random bits are all zeros and all ones (found by a search over
    // seeds): the first draw lands exactly on the lower and on the upper bound.
    EXPECT_EQ(Random(7926344).value(), 0.0f);
    // Unlike the integer range, the float draw includes its upper end.
    EXPECT_EQ(Random(72881006).value(), 1.0f);
    EXPECT_EQ(Random(7926344).Range(-3.0f, 7.0f), -3.0f);
    EXPECT_EQ(Random(72881006).Range(-3.0f, 7.0f), 7.0f);
    EXPECT_EQ(Random(72881006).Range(7.0f, -3.0f), -3.0f);  // reversed bounds: the draw runs from min to max
}

TEST(RandomSphere, OnUnitSphereIsUnitLengthAndUniform) {
    Random r(21);
    const int n = 40000;
    double mx = 0, my = 0, mz = 0, zz = 0;
    for (int i = 0; i < n; ++i) {
        Vec3 p = r.onUnitSphere();
        ASSERT_NEAR(p.magnitude(), 1.0f, 1e-6f);
        mx += p.x;
        my += p.y;
        mz += p.z;
        // The means alone would also be zero for points crowded at both poles; the mean of z
        // squared tells these apart, since the three squares sum to 1 and share it equally.
        zz += static_cast<double>(p.z) * p.z;
    }
    EXPECT_NEAR(mx / n, 0, 0.01);
    EXPECT_NEAR(my / n, 0, 0.01);
    EXPECT_NEAR(mz / n, 0, 0.01);
    EXPECT_NEAR(zz / n, 1.0 / 3.0, 0.01);  // uniform on the sphere: E[z^2] = 1/3
}

TEST(RandomSphere, InsideUnitSphereFillsTheBallUniformly) {
    Random r(22);
    const int n = 40000;
    int inner = 0;
    double mx = 0;
    for (int i = 0; i < n; ++i) {
        Vec3 p = r.insideUnitSphere();
        ASSERT_LE(p.sqrMagnitude(), 1.0f + 1e-6f);
        // A ball of half the radius holds 0.5^3 = 1/8 of the volume, whereas a uniformly drawn
        // radius would put half the points there.
        inner += p.magnitude() < 0.5f;
        mx += p.x;
    }
    EXPECT_NEAR(static_cast<double>(inner) / n, 1.0 / 8.0, 0.01);  // volume share of the inner half radius
    EXPECT_NEAR(mx / n, 0, 0.01);
}

TEST(ClockSeed, UsesTheInjectedClockUntilReset) {
    ClockSeed::setClock([] { return uint64_t{12345}; });
    EXPECT_EQ(ClockSeed::now(), 12345u);
    // The clock is shared by the whole process, so the empty function must put the default back
    // before other tests run.
    ClockSeed::setClock({});
    EXPECT_NE(ClockSeed::now(), 12345u);
}

}  // namespace
}  // namespace bl
