#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/physics/PhysicsWorldImpl.h"

namespace bl::test {
namespace {

bool SameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A body's place is its object's place plus its centre offset turned by the object's rotation.
// The zero offset is not turned, and must give the same bits as turning it would, for objects
// anywhere (on -0 too) and turned any way; a -0 offset is turned as any other.
TEST(PhysicsOffsets, AZeroOffsetIsPlacedWithTheBitsOfATurnedOne) {
    const float n0 = -0.0f;
    const Quat rotations[] = {Quat::identity(),
                              Euler({0, 180, 0}),
                              Euler({-90, 45, 0}),
                              Euler({33, -147, 271}),
                              Quat{-0.5f, -0.5f, -0.5f, 0.5f},
                              Quat{n0, -1.0f, n0, n0},
                              Quat{1e-20f, -3e-19f, 0.7071068f, -0.7071068f}};
    const Vec3 places[] = {{0, 0, 0}, {n0, n0, n0}, {n0, 2.5f, -1e-30f}, {1e30f, -7, 0.1f}};
    const Vec3 offsets[] = {{0, 0, 0}, {n0, n0, n0}, {n0, 0, 0}, {0, 0.5f, 0}, {-1, 2, -3}};
    for (const Quat& r : rotations)
        for (const Vec3& p : places)
            for (const Vec3& off : offsets) {
                SCOPED_TRACE(testing::Message() << "rotation " << r.x << " " << r.y << " " << r.z << " " << r.w
                                                << ", place " << p.x << " " << p.y << " " << p.z << ", offset "
                                                << off.x << " " << off.y << " " << off.z);
                EXPECT_TRUE(SameBits(p + Turned(r, off), p + r * off));
                EXPECT_TRUE(SameBits(p - Turned(r, off), p - r * off));
            }
}

}  // namespace
}  // namespace bl::test
