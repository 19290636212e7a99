// Which draws a cut-away may touch: a box that rises above the floor, lies in part nearer to the
// camera than a cut's depth and overlaps its disc on screen. Draws judged untouched skip the
// per-pixel cut test, so a wrong "no" would let a building hide the bus again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/draw/Occlusion.h"

namespace bl::test {
namespace {

// A camera at the origin looking along +Z, 90 degrees of vertical view, on a 100 x 200 viewport:
// a point at depth d and height h shows at y = 100 + 100 h / d window pixels (origin bottom-left).
CutView view() {
    CutView v;
    v.viewProj = Mat4::Perspective(90, 0.5f, 0.1f, 500) * Mat4::RigidInverse({}, {});
    v.camPos = {};
    v.camFwd = {0, 0, 1};
    v.width = 100;
    v.height = 200;
    v.floorY = -5;
    return v;
}

TEST(BoxMayBeCutTest, OnlyBoxesAboveTheFloorInFrontOfTheCutsDepthAndOverItsDisc) {
    // One cut in the upper half of the screen (y 150 of 200), 20 pixels wide, depth 20.
    const std::vector<CutAway> upper{{50, 150, 10, 20}};
    const std::vector<CutAway> lower{{50, 50, 10, 20}};
    struct Case {
        const char* what;
        const std::vector<CutAway>* cuts;
        Vec3 mn, mx;
        bool mayBeCut;
    };
    const std::vector<CutAway> none;
    // A box at depth 9..11 around height 5 shows at about y 150.
    const Case cases[] = {
        {"over the disc, in front of its depth", &upper, {-1, 4, 9}, {1, 6, 11}, true},
        {"the same box with the disc in the lower half", &lower, {-1, 4, 9}, {1, 6, 11}, false},
        {"no cuts", &none, {-1, 4, 9}, {1, 6, 11}, false},
        {"wholly behind the cut's depth", &upper, {-1, 8, 20}, {1, 12, 30}, false},
        {"reaching in front of the depth from behind it", &upper, {-1, 4, 15}, {1, 12, 30}, true},
        {"below the floor", &upper, {-1, -9, 9}, {1, -5.5f, 11}, false},
        {"beside the disc on screen", &upper, {5, 4, 9}, {7, 6, 11}, false},
        {"touching the disc's edge", &upper, {1.0f, 4, 9}, {3, 6, 11}, true},
        {"reaching behind the camera", &upper, {-30, -4, -5}, {-25, -3, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BoxMayBeCut(*c.cuts, view(), c.mn, c.mx), c.mayBeCut);
    }
}

}  // namespace
}  // namespace bl::test
