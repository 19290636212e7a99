// The window's delivery and win effects: the "+$N" counter's N is the stored cash minus what the
// cash label shows; coins fly to it and land once; confetti falls and is gone.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/ui/TextLabel.h"
#include "render/draw/Juice.h"

namespace bl::test {
namespace {

TEST(JuiceTest, TheCounterShowsWhatALossWouldTakeBack) {
    Engine e(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true});
    GameObject* o = e.CreateObject("MoneyTotal");
    auto* label = static_cast<TextLabel*>(e.AddComponent(o, TextLabel::StaticType()));
    struct Case {
        const char* shown;
        float cash;
        bool known;
        float n;
    };
    for (Case c : {Case{"100", 150, true, 50}, Case{"0", 30, true, 30}, Case{"250", 250, true, 0},
                   Case{"1200", 1100, true, -100}, Case{"", 10, false, 0}, Case{"12 coins", 10, false, 0}}) {
        label->text = c.shown;
        e.prefs().SetFloat("Cash", c.cash);
        float n = -1;
        EXPECT_EQ(Juice::CounterValue(e, n), c.known) << c.shown;
        if (c.known) {
            EXPECT_EQ(n, c.n) << c.shown;
        }
    }
    o->SetActive(false);
    Rect r;
    EXPECT_FALSE(Juice::CounterRect(e, 540, 960, r)) << "no counter without a cash label on screen";
}

TEST(JuiceTest, CoinsLandOnceEachAndConfettiFallsAway) {
    Engine e(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true});
    Juice j;
    j.deliveries(3, e, 540, 960, Rect{0, 0, 540, 960});
    EXPECT_EQ(j.coinsInFlight(), 3u);
    int landed = 0;
    for (int i = 0; i < 60; ++i) landed += j.update(1.0f / 60);
    EXPECT_EQ(landed, 3);
    EXPECT_EQ(j.coinsInFlight(), 0u);
    j.win(540, 960);
    EXPECT_EQ(j.confettiPieces(), static_cast<size_t>(Juice::kConfettiPieces));
    for (int i = 0; i < 60 * 4; ++i) j.update(1.0f / 60);
    EXPECT_EQ(j.confettiPieces(), 0u);
}

}  // namespace
}  // namespace bl::test
