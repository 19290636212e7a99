/*
 * Exercises the win, loss and upgrade panels together with the saved values they change. A test
 * starts a world, triggers a panel by a direct call or a button press, and steps frames past its
 * delay before looking at the result. The win and loss tests then reload a scene, to show that the
 * next start follows what was stored.
 */
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "platform/Format.h"
#include "platform/anim/Animator.h"
#include "platform/ui/UISystem.h"

namespace bl::test {
namespace {

TEST(PanelsTest, WinAdvancesTheProgressAndTheNextLoadFollowsIt) {
    // The stage counts from 1 to 4 and then returns to 1 with the next world. Level 24, stage 4 of
    // world 6, leads to level 25, stage 1 of world 1 with LoopStarted set. With that flag world 1
    // loads Stage1Loop, while the other worlds keep their own scenes, as the last row shows.
    struct Case {
        int progress, sub, world, loop;
        int wantProgress, wantSub, wantWorld, wantLoop;
        std::string scene;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 2, 2, 1, 0, "World1"},
        {4, 4, 1, 0, 5, 1, 2, 0, "World2"},
        {11, 3, 3, 0, 12, 4, 3, 0, "World3"},
        {20, 4, 5, 0, 21, 1, 6, 0, "World6"},  // the last world is still played before the loop
        {24, 4, 6, 0, 25, 1, 1, 1, "Stage1Loop"},
        {28, 4, 1, 1, 29, 1, 2, 1, "World2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.progress));
        World w("World" + std::to_string(c.world),
                {{"Progress", c.progress}, {"SubProgress", c.sub}, {"WorldProgress", c.world}, {"LoopStarted", c.loop}},
                {{"Cash", 120}});
        w.sdkReady();
        w.frames(1);
        // The delay of 0.25 s is 15 frames: after 10 the panel is still hidden, after 20 it is
        // shown. The earnings label is filled by the call itself, without waiting for the delay.
        E3Panels::ShowWinPanel(0.25f);
        EXPECT_EQ(w.label("AmountToGetTextWin").text, "+$0");  // nothing earned
        w.frames(10);
        EXPECT_FALSE(w.active("WinPanel"));
        w.frames(10);
        EXPECT_TRUE(w.active("WinPanel"));
        PrefsStore& p = w.eng.prefs();
        EXPECT_EQ(p.GetInt("Progress"), c.wantProgress);
        EXPECT_EQ(p.GetInt("SubProgress"), c.wantSub);
        EXPECT_EQ(p.GetInt("WorldProgress"), c.wantWorld);
        EXPECT_EQ(p.GetInt("LoopStarted"), c.wantLoop);
        EXPECT_EQ(p.GetFloat("Cash"), 120);  // a win only reports the earnings
        // The notice carries the level just finished, although the stored level has already moved
        // on.
        EXPECT_EQ(w.sdkNotices(), std::vector<std::string>{"level_completed:" + std::to_string(c.progress)});
        w.gm().RestartGame();
        w.frames(1);
        EXPECT_EQ(w.eng.sceneName(), c.scene);
    }
}

// The cash label still shows the amount from the level start, which is how the earnings can be
// taken back. With 250 shown and 330 stored, the loss leaves 250 + 100 = 350, and a second run
// starts from the same label and gives 350 again. If the label cannot be read as a whole number,
// nothing is taken back: 330 + 100 = 430, with an error logged for that run.
TEST(PanelsTest, LossTakesBackTheEarningsAndPaysOneHundredHoweverOftenItRuns) {
    struct Case {
        const char* what;
        float cashAtStart, cashNow;
        int runs;
        std::string shownOverride;  // replaces the cash label's text before the loss
        float wantCash;
        size_t wantErrors;
    };
    const Case cases[] = {
        {"earned 80", 250, 330, 1, "", 350, 0},
        {"both callers", 250, 330, 2, "", 350, 0},
        {"nothing earned", 80, 80, 1, "", 180, 0},
        {"label not a whole number", 250, 330, 1, "12.5", 430, 1},
        {"label empty", 250, 330, 1, " ", 430, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w("World1", {{"Progress", 3}, {"WantedTutSeen", 1}}, {{"Cash", c.cashAtStart}});
        w.sdkReady();
        w.frames(1);
        // Changed after the first frame has filled the label, so the stored cash and the shown
        // cash now differ by the earnings.
        w.eng.prefs().SetFloat("Cash", c.cashNow);
        if (!c.shownOverride.empty()) w.label("MoneyTotal").text = c.shownOverride;
        size_t errorsBefore = w.eng.log().errors().size();
        GameManager::LevelFailed = true;
        // The two calls use different delays, as two separate callers would. The 190 frames
        // stepped below come to about 3.2 s, past the longer delay of 3 s, so the notices of both
        // runs are in by then.
        for (int i = 0; i < c.runs; ++i) E3Panels::ShowLosePanel(i == 0 ? 3.0f : 1.2f);
        EXPECT_EQ(w.eng.prefs().GetFloat("Cash"), c.wantCash);
        EXPECT_EQ(w.label("AmountToGetTextLose").text, "+$100");
        EXPECT_EQ(w.eng.log().errors().size() - errorsBefore, c.wantErrors * c.runs);
        w.frames(60);  // one second: before the earliest delay of 1.2 s
        EXPECT_FALSE(w.active("LosePanel"));
        w.frames(130);
        EXPECT_TRUE(w.active("LosePanel"));
        EXPECT_TRUE(w.active("LosePanelBottom"));
        EXPECT_EQ(w.sdkNotices(), std::vector<std::string>(c.runs, "level_failed:3"));
        EXPECT_EQ(w.eng.prefs().GetInt("Progress"), 3);
        // Retry reloads the same world.
        ASSERT_TRUE(UISystem::PressByName(w.eng, "RetryButton"));
        // This frame makes the load; the one after the scene check runs the new scene's start
        // hooks, which write the stored cash into the label.
        w.frames(1);
        EXPECT_EQ(w.eng.sceneName(), "World1");
        w.frames(1);
        EXPECT_EQ(w.label("MoneyTotal").text, FormatWhole(c.wantCash));
    }
}

TEST(PanelsTest, UpgradePanelOpensClosesAndOpensAgain) {
    World w("World1", {{"Progress", 3}});
    w.frames(1);
    ASSERT_TRUE(UISystem::PressByName(w.eng, "UpgradesButton"));
    EXPECT_FALSE(w.active("UpgradesPanel"));  // shown on a later frame
    w.frames(1);
    EXPECT_TRUE(w.active("UpgradesPanel"));
    // Stays valid through the whole test because the scene is not reloaded.
    Animator* anim = w.obj("UpgradesPanel")->GetComponent<Animator>();
    EXPECT_FALSE(anim->enabled());

    ASSERT_TRUE(UISystem::PressByName(w.eng, "CloseUpgradesButton"));
    w.frames(1);
    EXPECT_TRUE(anim->enabled());  // closing is enabling the animator
    // A third of a second lets the closing animation end. It must leave the panel hidden, its
    // animator off and the window back at full scale, or the next opening would begin from the
    // closing state.
    w.frames(20);
    EXPECT_FALSE(w.active("UpgradesPanel"));
    EXPECT_FALSE(anim->enabled());
    EXPECT_EQ(w.obj("Window")->localScale.x, 1);

    ASSERT_TRUE(UISystem::PressByName(w.eng, "UpgradesButton"));
    // A full second, so that anything left over from the earlier closing would have had time to
    // hide or shrink the reopened panel.
    w.frames(60);
    EXPECT_TRUE(w.active("UpgradesPanel"));
    EXPECT_EQ(w.obj("Window")->localScale.x, 1);
}

}  // namespace
}  // namespace bl::test
