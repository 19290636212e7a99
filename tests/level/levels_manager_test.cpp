/*
 * Checks what the start of a world scene makes of the saved progress and of the developer
 * switches. The tests store values through World, change component fields if needed, and then run
 * one frame, in which the start hooks act; the results are read from the prefs, the pictures and
 * the active stage objects. Fields must therefore be set between loading and that first frame.
 */
#include <gtest/gtest.h>

#include "level/SettingAdjustDev.h"
#include "level_fixture.h"

namespace bl::test {
namespace {

TEST(LevelsManagerTest, StageAndProgressStrip) {
    // "world" and "sub" are stored before the start; "wantWorld" is what the store must hold
    // afterwards, which shows whether a bad world was written back.
    struct Case {
        int world, sub;
        int wantWorld, startPicture, endPicture;
        int dots;
        bool message;
    };
    const Case cases[] = {
        {1, 1, 1, 1, 2, 1, false},
        {2, 4, 2, 2, 3, 4, true},
        {3, 2, 3, 3, 4, 2, false},
        {6, 1, 6, 6, 1, 1, false},   // after the last world comes world 1
        {7, 3, 1, 1, 2, 3, false},   // no picture for world 7: back to world 1
        {9, 2, 1, 1, 2, 2, false},
        // A damaged store: world below 1 reads as world 1, a stage outside 1 to 4 as stage 1.
        {-1, 2, 1, 1, 2, 2, false},
        {2, 7, 2, 2, 3, 1, false},
        {2, -3, 2, 2, 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("world " + std::to_string(c.world) + " stage " + std::to_string(c.sub));
        World w("World1", {{"WorldProgress", c.world}, {"SubProgress", c.sub}});
        LevelsManager& lm = w.levels();
        // One picture for index 0 and one for each of the six worlds, so a world number indexes
        // the array directly.
        ASSERT_EQ(lm.WorldImages.size(), 7u);
        // Read before the first frame, while the dot still has its scene colour. Dots beyond the
        // reached stage must keep it: with stage 2, dots 1 and 2 take PassedSubColor, and 3 and 4
        // stay as they were.
        Color scene = w.image("SubStageDot4").color;
        w.frames(1);
        EXPECT_EQ(w.eng.prefs().GetInt("WorldProgress"), c.wantWorld);
        EXPECT_EQ(w.image("StartWorldImage").sprite, lm.WorldImages[c.startPicture]);
        EXPECT_EQ(w.image("EndWorldImage").sprite, lm.WorldImages[c.endPicture]);
        for (int d = 1; d <= 4; ++d) {
            Color col = w.image("SubStageDot" + std::to_string(d)).color;
            EXPECT_TRUE(ColorEquals(col, d <= c.dots ? lm.PassedSubColor : scene)) << "dot " << d;
        }
        EXPECT_EQ(w.active("NewWorldMessage"), c.message);
        // A stored stage outside 1 to 4 plays stage 1, so 7 and -3 both expect Stage1 and no other
        // stage active.
        const int played = c.sub >= 1 && c.sub <= 4 ? c.sub : 1;
        for (int s = 1; s <= 4; ++s) EXPECT_EQ(w.active("Stage" + std::to_string(s)), s == played) << "stage " << s;
    }
}

// The test worlds have four stages, so a forced stage 6 has no object. That must give one logged
// error and still let the start go on to the picture and message of world 2.
TEST(LevelsManagerTest, AForcedStageOutsideTheWorldIsReportedAndTheRestGoesOn) {
    World w("World1", {{"WorldProgress", 2}});
    w.levels().CheatLevelLoad = true;
    w.levels().StartOnWhichLevel = 6;
    w.frames(1);
    ASSERT_EQ(w.eng.log().errors().size(), 1u);
    EXPECT_NE(w.eng.log().errors()[0].find("no stage 6"), std::string::npos);
    EXPECT_EQ(w.image("StartWorldImage").sprite, w.levels().WorldImages[2]);
    EXPECT_TRUE(w.active("NewWorldMessage"));
}

// The developer switches are scene values: they act again at every start of a scene that has them.
TEST(LevelsManagerTest, DeveloperSwitchesAreReappliedAtEverySceneStart) {
    World w("World2", {{"Progress", 12}, {"SubProgress", 1}, {"WorldProgress", 2}}, {{"Cash", 40}});
    // Loading a scene brings new components with the scene's own field values, so this has to run
    // again after each load and before the next frame.
    auto arm = [](World& world) {
        LevelsManager& lm = world.levels();
        lm.CheatLevelLoad = true;
        lm.StartOnWhichLevel = 3;
        lm.AddCheatCoins = true;
        lm.CheatCoinsAmount = 50;
        lm.AdjustLevelNumber = true;
        lm.AdjustedLevelNumber = 7;
        auto* dev = world.obj("LevelFlow")->GetComponent<SettingAdjustDev>();
        dev->ManuallyChangeValues = true;
        dev->SetCapacity = 30;
        dev->BusSpeed = 14;
        dev->EarningsMultiplier = 2;
    };
    arm(w);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        w.frames(1);
        PrefsStore& p = w.eng.prefs();
        EXPECT_EQ(p.GetInt("Progress"), 7);
        EXPECT_EQ(p.GetInt("SubProgress"), 3);
        EXPECT_TRUE(w.active("Stage3"));
        // The coins are added to the stored cash at each start: 40 becomes 90, then 140. The win
        // in between adds nothing.
        EXPECT_EQ(p.GetFloat("Cash"), 40 + 50 * start);
        EXPECT_EQ(p.GetFloat("Capacity"), 30);
        EXPECT_EQ(p.GetFloat("BusSpeed"), 14);
        EXPECT_EQ(p.GetFloat("Earnings"), 2);
        // The stage selection starts before the level loop, so the forced level reaches it.
        EXPECT_EQ(w.label("LevelNumberProg").text, "LEVEL 7");
        // The forced level 7 has a target of 80 in the level table; the stored level 12 would give
        // 100.
        EXPECT_EQ(w.gm().StartingPassengers, 80);
        // A win and a purchase, then the same scene starts again.
        E3Panels::ShowWinPanel(0);
        // Moves the stored level to 8 and the capacity to 40, so the second pass shows that the
        // switches overwrite changed values with 7 and 30 again. The prefs belong to the engine
        // and outlast the scene load.
        w.frames(2);
        EXPECT_EQ(p.GetInt("Progress"), 8);
        p.SetFloat("Capacity", 40);
        w.eng.LoadSceneNow("World2");
        arm(w);
    }
}

// Only the capacity is stored beforehand. It must stay 22, while the two absent values are filled
// in with 10 and 1.
TEST(LevelsManagerTest, SettingAdjustDevWritesDefaultsOnlyWhereMissing) {
    World w("World1", {}, {{"Capacity", 22}});
    w.frames(1);
    EXPECT_EQ(w.eng.prefs().GetFloat("Capacity"), 22);
    EXPECT_EQ(w.eng.prefs().GetFloat("BusSpeed"), 10);
    EXPECT_EQ(w.eng.prefs().GetFloat("Earnings"), 1);
}

}  // namespace
}  // namespace bl::test
