// A hit's flash and shake die away, a tracer shows for its time, and the health bar pulses only
// below a third.
#include <gtest/gtest.h>

#include <cmath>

#include "render/draw/HitEffects.h"

namespace bl::test {
namespace {

// Steps at 60 frames a second, rounded to the nearest whole frame so that a float product just
// under a whole number doesn't lose one.
void Advance(HitEffects& h, float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) h.update(1.0f / 60);
}

TEST(HitEffectsTest, AHitFlashesAndShakesThenBothDieAwayAndTheNextHitStartsAgain) {
    HitEffects h;
    EXPECT_EQ(h.flash(), 0);
    EXPECT_EQ(h.shake(540).x, 0);
    h.hit();
    h.update(1.0f / 60);
    EXPECT_GT(h.flash(), 0.9f);
    const Vec2 s = h.shake(540);
    EXPECT_GT(std::hypot(s.x, s.y), 1.0f) << "a shake of at least a pixel at 540 x 960";
    EXPECT_LE(std::hypot(s.x, s.y), HitEffects::kShakeShare * 540 * 1.5f);
    // One frame has already passed since the hit, so this ends a frame beyond the shake's time.
    Advance(h, HitEffects::kShake);
    EXPECT_EQ(h.shake(540).x, 0);
    EXPECT_EQ(h.shake(540).y, 0);
    Advance(h, HitEffects::kFlash);
    EXPECT_EQ(h.flash(), 0);
    h.hit();
    // Read before any update: the hit itself puts the flash back to full.
    EXPECT_EQ(h.flash(), 1);
    EXPECT_EQ(h.hits(), 2);
}

TEST(HitEffectsTest, ATracerShowsForItsTimeAndTheBarPulsesOnlyBelowAThird) {
    HitEffects h;
    h.shot({0, 1, 0}, {0, 1, 10});
    Advance(h, HitEffects::kTracer * 0.5f);
    ASSERT_EQ(h.tracers().size(), 1u);
    // Adds up to one and a half times the tracer's time, well past its end.
    Advance(h, HitEffects::kTracer);
    EXPECT_TRUE(h.tracers().empty());
    float most = 0;
    for (int i = 0; i < 60; ++i) {
        h.update(1.0f / 60);
        EXPECT_EQ(h.pulse(1), 0);
        EXPECT_EQ(h.pulse(0.34f), 0);
        // The pulse rises and falls, so its highest value over a second is kept. 0.34 and 0.32 lie
        // on either side of a third.
        most = std::max(most, h.pulse(0.32f));
    }
    EXPECT_GT(most, 0.9f) << "below a third it beats";
}

}  // namespace
}  // namespace bl::test
