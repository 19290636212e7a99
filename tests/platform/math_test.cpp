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
