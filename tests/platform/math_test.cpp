#include <gtest/gtest.h>

#include <cstring>

#include "platform/Math.h"

namespace bl {
namespace {

float nextBelow(float f) { return std::nextafter(f, 0.0f); }

TEST(ColourEquality, BoundaryIsTheFloatBelowOneTenBillionth) {
    const float limit = 9.99999944e-11f;
    EXPECT_EQ(limit, nextBelow(1e-10f));
    // A red difference d against black gives a sum of d*d: equal just below the limit, unequal at it.
    float d = std::sqrt(limit);
    while (d * d >= limit) d = nextBelow(d);
    float up = std::nextafter(d, 1.0f);
    while (up * up < limit) up = std::nextafter(up, 1.0f);
    EXPECT_TRUE(ColorEquals({0, 0, 0, 0}, {d, 0, 0, 0}));
    EXPECT_FALSE(ColorEquals({0, 0, 0, 0}, {up, 0, 0, 0}));
    Color a{0.2f, 0.4f, 0.6f, 1.0f};
    EXPECT_TRUE(ColorEquals(a, a));
    EXPECT_TRUE(ColorEquals(a, {0.2f + 5e-6f, 0.4f, 0.6f, 1.0f}));   // 2.5e-11 summed
    EXPECT_FALSE(ColorEquals(a, {0.2f + 2e-5f, 0.4f, 0.6f, 1.0f}));  // 4e-10 summed
    EXPECT_FALSE(ColorEquals(a, {0.2f, 0.4f, 0.6f, 0.0f}));          // alpha counts
}

TEST(Rotations, EulerLookRotationAndInterpolation) {
    // +90 about Y turns forward (+Z) toward +X.
    Vec3 f = Euler(0, 90, 0) * Vec3::forward();
    EXPECT_NEAR(f.x, 1, 1e-6);
    EXPECT_NEAR(f.z, 0, 1e-6);
    // Euler order: Z, then X, then Y; eulerAngles gives it back in [0, 360).
    Vec3 e = Euler(10, 200, 30).eulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 200, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
    Quat l = LookRotation({1, 0, 1});
    EXPECT_NEAR(l.eulerAngles().y, 45, 1e-3);
    EXPECT_EQ(LookRotation(Vec3::zero()), Quat::identity());
    Quat half = Slerp(Quat::identity(), Euler(0, 90, 0), 0.5f);
    EXPECT_NEAR(half.eulerAngles().y, 45, 1e-3);
    EXPECT_TRUE(IsUnit(Lerp(Euler(0, 10, 0), Euler(0, 170, 0), 0.3f)));
    EXPECT_NEAR(Angle(Euler(0, 10, 0), Euler(0, 40, 0)), 30, 1e-3);
}

TEST(Scalars, RoundingAndMoveTowards) {
    EXPECT_EQ(RoundToInt(2.5f), 2);
    EXPECT_EQ(RoundToInt(3.5f), 4);
    EXPECT_EQ(RoundToInt(-0.5f), 0);
    EXPECT_EQ(MoveTowards(Vec3{0, 0, 0}, Vec3{0, 0, 1}, 5.0f), (Vec3{0, 0, 1}));  // lands exactly
    EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

// A Vec3 passed by value to a call in tail position, its result returned as it is: a code
// generator that gets such sibling calls wrong (seen with WebAssembly tail calls) scrambles
// the vector, and everything that steers by it goes the wrong way.
[[gnu::noinline]] Vec3 ScaledAndShifted(Vec3 v, float k, Vec3 shift) { return {v.x * k + shift.x, v.y * k + shift.y, v.z * k + shift.z}; }
[[gnu::noinline]] Vec3 Forwarded(Vec3 v, float k, Vec3 shift) { return ScaledAndShifted(v, k, shift); }
[[gnu::noinline]] float ForwardedLength(Vec3 v) { return Forwarded(v, 2.0f, {0.5f, -1.0f, 3.0f}).magnitude(); }
// The shape the steering has: a rotation applied to a Vec3 argument, returned directly (clang
// makes this a tail call when the target allows them).
[[gnu::noinline]] Vec3 Turned(const Quat& q, Vec3 v) { return q * v; }

TEST(SiblingCalls, Vec3ByValueArrivesIntact) {
    volatile float x = 1.0f, y = -2.0f, z = 4.0f;  // not folded at compile time
    Vec3 r = Forwarded({x, y, z}, 2.0f, {0.5f, -1.0f, 3.0f});
    EXPECT_EQ(r.x, 2.5f);
    EXPECT_EQ(r.y, -5.0f);
    EXPECT_EQ(r.z, 11.0f);
    EXPECT_FLOAT_EQ(ForwardedLength({x, y, z}), std::sqrt(2.5f * 2.5f + 25.0f + 121.0f));
    const Quat quarter = Euler(0, 90, 0);
    Vec3 t = Turned(quarter, {x, y, z});  // (1, -2, 4) a quarter turn about Y: (4, -2, -1)
    EXPECT_NEAR(t.x, 4.0f, 1e-5);
    EXPECT_NEAR(t.y, -2.0f, 1e-5);
    EXPECT_NEAR(t.z, -1.0f, 1e-5);
}

}  // namespace
}  // namespace bl
