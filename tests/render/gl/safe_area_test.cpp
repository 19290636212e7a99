// The system's edges (a notch, a home indicator) keep the interface clear of them: the safe area
// gives way to an inset larger than the margin, the play area stays centred inside it, and an
// inset smaller than the margin, or a nonsense one, changes nothing.
#include <gtest/gtest.h>

#include <limits>

#include "render/gl/Layout.h"
#include "render/gl/SafeArea.h"

namespace bl::test {
namespace {

struct InsetsGuard {
    ~InsetsGuard() { SetSafeAreaInsets({}); }
};

TEST(SafeAreaTest, InsetsPushTheSafeAndPlayAreasInOnTheirOwnEdges) {
    InsetsGuard guard;
    const ScreenLayout plain = LayoutScreen(1080, 2340);
    // 47 CSS pixels at the top (a notch) and 34 at the bottom (the home indicator), at a device
    // pixel ratio of 3.
    SetSafeAreaInsets({141, 0, 102, 0});
    const ScreenLayout l = LayoutScreen(1080, 2340);
    EXPECT_FLOAT_EQ(l.safe.yMax(), 2340 - 141);
    EXPECT_FLOAT_EQ(l.safe.y, 102);
    EXPECT_FLOAT_EQ(l.safe.x, plain.safe.x);  // the sides keep the margin
    EXPECT_FLOAT_EQ(l.safe.xMax(), plain.safe.xMax());
    EXPECT_GE(l.play.y, l.safe.y);
    EXPECT_LE(l.play.yMax(), l.safe.yMax());
    EXPECT_FLOAT_EQ(l.play.yMax(), l.safe.yMax()) << "a tall phone's play area sits under the notch";
    EXPECT_NEAR(l.play.width / l.play.height, 9.0f / 16.0f, 0.01f);

    // A landscape notch on the left: play fills what is left, a panel's square is centred in it.
    SetSafeAreaInsets({0, 0, 0, 60});
    const ScreenLayout side = LayoutScreen(2340, 1080);
    EXPECT_FLOAT_EQ(side.safe.x, 60);
    EXPECT_FLOAT_EQ(side.play.x, side.safe.x);
    const ScreenLayout panel = LayoutScreen(2340, 1080, true);
    EXPECT_NEAR(panel.play.x - panel.safe.x, panel.safe.xMax() - panel.play.xMax(), 1.0f);
}

TEST(SafeAreaTest, SmallOrNonsenseInsetsKeepTheMargin) {
    InsetsGuard guard;
    const ScreenLayout plain = LayoutScreen(540, 960);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const SafeAreaInsets& in : {SafeAreaInsets{1, 2, 3, 4}, SafeAreaInsets{-50, nan, inf, -inf}}) {
        SetSafeAreaInsets(in);
        const ScreenLayout l = LayoutScreen(540, 960);
        EXPECT_FLOAT_EQ(l.safe.x, plain.safe.x);
        EXPECT_FLOAT_EQ(l.safe.y, plain.safe.y);
        EXPECT_FLOAT_EQ(l.safe.width, plain.safe.width);
        EXPECT_FLOAT_EQ(l.safe.height, plain.safe.height);
        EXPECT_FLOAT_EQ(l.play.x, plain.play.x);
        EXPECT_FLOAT_EQ(l.play.y, plain.play.y);
    }
}

}  // namespace
}  // namespace bl::test
