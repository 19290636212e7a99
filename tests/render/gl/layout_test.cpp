// Where the interface goes on screens of every shape, without a display: the play area inside a
// safe margin and never wider than 9:16, the default window fitted to a small screen, and the
// field of view that keeps the sidewalks in view on tall phones.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "platform/Math.h"
#include "render/gl/Layout.h"

namespace bl::test {
namespace {

bool inside(const Rect& in, const Rect& out) {
    return in.x >= out.x - 1e-3f && in.y >= out.y - 1e-3f && in.xMax() <= out.xMax() + 1e-3f &&
           in.yMax() <= out.yMax() + 1e-3f;
}

TEST(LayoutTest, ThePlayAreaFitsEveryScreenShapeInsideTheSafeArea) {
    enum Kind { Upright, Tall, Landscape };
    struct Case {
        int w, h;
        Kind kind;
    };
    for (Case c : {Case{540, 960, Upright}, Case{720, 720, Upright}, Case{1080, 2340, Tall}, Case{1280, 720, Landscape},
                   Case{1920, 1080, Landscape}, Case{960, 540, Landscape}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const ScreenLayout l = LayoutScreen(c.w, c.h);
        const float shortSide = static_cast<float>(std::min(c.w, c.h));
        EXPECT_NEAR(l.margin, 0.04f * shortSide, 0.5f);
        EXPECT_NEAR(l.safe.x, l.margin, 1e-3f);
        EXPECT_NEAR(l.safe.xMax(), static_cast<float>(c.w) - l.margin, 1e-3f);
        EXPECT_NEAR(l.safe.yMax(), static_cast<float>(c.h) - l.margin, 1e-3f);
        EXPECT_TRUE(inside(l.play, l.safe));
        // A point is the short side / 360; the smallest control 44 points, the smallest label 11.
        EXPECT_FLOAT_EQ(l.point, shortSide / 360);
        EXPECT_FLOAT_EQ(l.minTouch, 44 * shortSide / 360);
        EXPECT_FLOAT_EQ(l.minText, 11 * shortSide / 360);
        if (c.kind == Landscape) {
            // The counters reach the window's corners; a modal panel gets the centred square.
            EXPECT_FLOAT_EQ(l.play.width, l.safe.width);
            EXPECT_FLOAT_EQ(l.play.height, l.safe.height);
            const ScreenLayout m = LayoutScreen(c.w, c.h, true);
            EXPECT_FLOAT_EQ(m.play.width, m.safe.height);
            EXPECT_FLOAT_EQ(m.play.height, m.safe.height);
            EXPECT_NEAR(m.play.center().x, static_cast<float>(c.w) * 0.5f, 1.0f);
            continue;
        }
        EXPECT_NEAR(l.play.width / l.play.height, 9.0f / 16.0f, 0.005f);
        EXPECT_TRUE(std::fabs(l.play.width - l.safe.width) <= 1 || std::fabs(l.play.height - l.safe.height) <= 1);
        EXPECT_NEAR(l.play.center().x, static_cast<float>(c.w) * 0.5f, 1.0f);
        if (c.kind == Tall) EXPECT_NEAR(l.play.yMax(), l.safe.yMax(), 1.0f);  // under the top edge
        else EXPECT_NEAR(l.play.center().y, static_cast<float>(c.h) * 0.5f, 1.0f);
        const Rect m = LayoutScreen(c.w, c.h, true).play;  // upright: panels lay out as the rest
        EXPECT_TRUE(m.x == l.play.x && m.y == l.play.y && m.width == l.play.width && m.height == l.play.height);
    }
    EXPECT_FLOAT_EQ(LayoutScreen(1080, 2340).minTouch, 132);  // 3 pixels a point
    EXPECT_FLOAT_EQ(LayoutScreen(0, 0).play.width, 0);        // a window not yet sized
}

TEST(LayoutTest, AWindowTallerThanTheScreenShrinksKeepingItsShape) {
    struct Case {
        int w, h, usableW, usableH, frameW, frameH, wantW, wantH;
    };
    for (Case c : {Case{540, 960, 1280, 770, 0, 30, 416, 740},     // a 1280 x 800 screen less its bar
                   Case{540, 960, 1920, 1050, 2, 32, 540, 960},    // fits: unchanged
                   Case{540, 960, 0, 0, 0, 30, 540, 960},          // usable area unknown: unchanged
                   Case{1600, 900, 1280, 770, 0, 30, 1280, 720}}) {  // too wide
        int w = c.w, h = c.h;
        FitWindow(w, h, c.usableW, c.usableH, c.frameW, c.frameH);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h << " in " << c.usableW << "x" << c.usableH;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h << " in " << c.usableW << "x" << c.usableH;
        EXPECT_LE(h + c.frameH, std::max(c.usableH, c.h + c.frameH));
    }
}

TEST(LayoutTest, TallScreensWidenTheVerticalViewToKeepTheHorizontalOne) {
    auto horizontal = [](float vfov, float aspect) {
        return 2 * std::atan(std::tan(vfov * 0.5f * kDeg2Rad) * aspect) / kDeg2Rad;
    };
    const float portrait = horizontal(60, 9.0f / 16.0f);
    EXPECT_FLOAT_EQ(VerticalFieldOfView(60, 9.0f / 16.0f), 60);
    EXPECT_FLOAT_EQ(VerticalFieldOfView(60, 16.0f / 9.0f), 60);  // landscape: as given
    const float tall = 1080.0f / 2340.0f;
    EXPECT_GT(VerticalFieldOfView(60, tall), 60);
    EXPECT_NEAR(horizontal(VerticalFieldOfView(60, tall), tall), portrait, 0.01f);
    EXPECT_LE(VerticalFieldOfView(170, 0.05f), 179);
}

}  // namespace
}  // namespace bl::test
