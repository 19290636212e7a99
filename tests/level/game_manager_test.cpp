#include <gtest/gtest.h>

#include <cmath>

#include "level_fixture.h"
#include "platform/anim/Animator.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"

namespace bl::test {
namespace {

bool Press(World& w, const std::string& button) { return UISystem::PressByName(w.eng, button); }

TEST(GameManagerTest, FreshInstallStartsLevelOneWithItsDefaults) {
    World w;
    GameManager& gm = w.gm();
    // The template wires every scene reference.
    for (const FieldDesc& f : GameManager::StaticType().fields) {
        if (!f.isPublic || f.name == "MapPolice") continue;
        DumpCtx ctx{[](const GameObject* o) -> Json { return o ? Json(o->name()) : Json(); }};
        EXPECT_FALSE(f.write(gm, ctx).is_null()) << f.name;
    }
    w.frames(1);
    PrefsStore& p = w.eng.prefs();
    EXPECT_EQ(p.GetInt("Progress"), 1);
    EXPECT_EQ(p.GetInt("SubProgress"), 1);
    EXPECT_EQ(p.GetInt("WorldProgress"), 1);
    EXPECT_EQ(p.GetFloat("Capacity"), 16);
    EXPECT_EQ(p.GetFloat("BusSpeed"), 10);
    EXPECT_EQ(p.GetFloat("Earnings"), 1);
    EXPECT_EQ(gm.IORequiredAmount, 16);
    EXPECT_EQ(gm.StartingPassengers, 16);
    EXPECT_EQ(GameManager::wantedIncreaseAmount, 0.04f);
    EXPECT_FLOAT_EQ(w.eng.audioVolume(), 0.7f);
    EXPECT_EQ(w.label("LevelNumberProg").text, "LEVEL 1");
    EXPECT_EQ(w.label("MoneyTotal").text, "0");
    EXPECT_EQ(w.label("CapacityOnButton").text, "MAX: 16");
    EXPECT_FALSE(w.active("BottomPanel"));
    EXPECT_FALSE(w.active("TutUpgradePanel"));
    EXPECT_TRUE(w.active("Stage1"));
    w.frames(6);  // past the 0.1 s of "DelayGetStarting"
    EXPECT_EQ(w.label("MenToGet").text, "0/16");

    // A finger taps the start control: play begins when it lifts, and the steering hint then
    // shows until the next press (the finger of the start tap is not that press).
    Input& in = w.eng.input();
    in.pointerPress(in.screenWidth / 2, in.screenHeight / 3);
    w.frames(2);
    EXPECT_FALSE(GameManager::GameStarted);
    EXPECT_FALSE(w.active("TutPanel"));
    in.pointerRelease();
    w.frames(1);
    EXPECT_TRUE(GameManager::GameStarted);
    EXPECT_FALSE(w.active("StartGameButton"));
    EXPECT_FALSE(w.active("TapStartPanel"));
    EXPECT_TRUE(w.active("TutPanel"));
    w.frames(2);
    EXPECT_TRUE(w.active("TutPanel"));
    in.pointerPress(in.screenWidth / 2, in.screenHeight / 3);
    w.frames(1);
    EXPECT_FALSE(w.active("TutPanel"));
}

TEST(GameManagerTest, LevelTwoShowsTheUpgradeTutorialUntilDismissed) {
    World w("World1", {{"Progress", 2}, {"SubProgress", 2}}, {{"Cash", 250.4f}});
    w.frames(1);
    EXPECT_TRUE(w.active("TutUpgradePanel"));
    EXPECT_TRUE(w.active("TutHand"));
    EXPECT_TRUE(w.active("BottomPanel"));
    EXPECT_EQ(w.label("LevelNumberProg").text, "LEVEL 2");
    EXPECT_EQ(w.label("MoneyTotal").text, "250");
    EXPECT_EQ(w.gm().StartingPassengers, 32);
    ASSERT_TRUE(Press(w, "TutUpgradeOkButton"));
    EXPECT_FALSE(w.active("TutUpgradePanel"));
    EXPECT_FALSE(w.active("TutHand"));
}

// A finger down and up at a screen point, through the user interface's hit testing.
void Tap(World& w, float x, float y) {
    Input& in = w.eng.input();
    in.pointerPress(x, y);
    w.frames(1);
    in.pointerRelease();
    w.frames(1);
}
void TapOn(World& w, const std::string& name) {
    Rect r;
    ASSERT_TRUE(w.obj(name)->GetComponent<UIRect>()->screenRect(r)) << name;
    Tap(w, r.x + r.width / 2, r.y + r.height / 2);
}

TEST(GameManagerTest, TheUpgradeHintKeepsEveryTapButItsOwnAndTheUpgrades) {
    const std::string away = "a tap away from GOT IT";
    {
        World w("World1", {{"Progress", 2}, {"SubProgress", 2}});
        w.frames(2);
        Input& in = w.eng.input();
        // Over the start control, the hint's box beside GOT IT, and the missions button.
        for (auto [x, y] : {std::pair{in.screenWidth / 2, in.screenHeight / 3}, {in.screenWidth * 0.1f, in.screenHeight * 0.5f}})
            Tap(w, x, y);
        Rect box;
        ASSERT_TRUE(w.obj("TutUpgradeBox")->GetComponent<UIRect>()->screenRect(box));
        Tap(w, box.x + 4, box.y + box.height / 2);
        TapOn(w, "MissionAccessButton");
        EXPECT_TRUE(w.active("TutUpgradePanel")) << away;
        EXPECT_FALSE(w.active("MissionPanel")) << away;
        EXPECT_FALSE(GameManager::GameStarted) << away;
        TapOn(w, "TutUpgradeOkButton");
        EXPECT_FALSE(w.active("TutUpgradePanel"));
        EXPECT_FALSE(w.active("TutHand"));
        EXPECT_FALSE(GameManager::GameStarted) << "GOT IT only dismisses the hint";
        w.frames(30);
        Tap(w, in.screenWidth / 2, in.screenHeight / 3);
        EXPECT_TRUE(GameManager::GameStarted) << "with the hint gone a tap starts the level";
    }
    {
        World w("World1", {{"Progress", 2}, {"SubProgress", 2}});
        w.frames(2);
        TapOn(w, "UpgradesButton");
        w.frames(1);
        EXPECT_TRUE(w.active("UpgradesPanel"));
        EXPECT_FALSE(w.active("TutUpgradePanel")) << "opening the upgrades dismisses the hint";
        EXPECT_FALSE(w.active("TutHand"));
        EXPECT_FALSE(GameManager::GameStarted);
        TapOn(w, "CloseUpgradesButton");
        w.frames(30);
        Input& in = w.eng.input();
        Tap(w, in.screenWidth / 2, in.screenHeight / 3);
        EXPECT_TRUE(GameManager::GameStarted) << "with the hint gone a tap starts the level";
    }
}

TEST(GameManagerTest, TargetTableByLevelNumber) {
    const std::pair<int, float> table[] = {{1, 16}, {2, 32}, {3, 40}, {4, 50}, {5, 60},
                                           {6, 70}, {7, 80}, {8, 100}, {9, 100}, {250, 100}};
    for (auto [level, want] : table) EXPECT_EQ(GameManager::RequiredForLevel(level), want) << level;
    // A level number of 0 or below keeps the scene's value (a stored 0 is first replaced by 1).
    World w("World1", {{"Progress", -3}});
    w.gm().IORequiredAmount = 77;
    w.frames(1);
    EXPECT_EQ(w.gm().StartingPassengers, 77);
    EXPECT_EQ(w.label("LevelNumberProg").text, "LEVEL -3");
}

TEST(GameManagerTest, StarsArriveAtTheFifthTenthSixteenthTwentiethAndTwentyFifthOffence) {
    World w("World1", {{"WantedTutSeen", 1}});
    w.frames(1);
    std::vector<int> starAt;
    std::vector<std::string> policeOn;
    bool on[4] = {};
    for (int offence = 1; offence <= 30; ++offence) {
        GameManager::WantedLevel += GameManager::wantedIncreaseAmount;  // single precision, as offences add it
        int before = w.gm().WantedCount;
        w.frames(1);
        if (w.gm().WantedCount != before) starAt.push_back(offence);
        for (int i = 1; i <= 3; ++i) {
            std::string n = "MapPolice" + std::to_string(i);
            if (w.active(n) && !on[i]) policeOn.push_back(n + "@" + std::to_string(offence));
            on[i] = w.active(n);
        }
        if (offence == 15) {
            EXPECT_LT(static_cast<double>(GameManager::WantedLevel), 0.6);  // just below
        }
    }
    EXPECT_EQ(starAt, (std::vector<int>{5, 10, 16, 20, 25}));
    EXPECT_EQ(policeOn, (std::vector<std::string>{"MapPolice1@5", "MapPolice2@16", "MapPolice3@20"}));
    // The fifth star loses the level, hides the display, and plays no sound.
    EXPECT_TRUE(GameManager::LevelFailed);
    EXPECT_FALSE(w.active("WantedPanel"));
    EXPECT_FALSE(w.active("TopLeftPanel"));
    EXPECT_EQ(w.eng.events().count("sound"), 4u);
    EXPECT_EQ(w.eng.timeScale(), 1);  // the tutorial was seen before
    // Past 1 the bar is full and the stored value is not clamped.
    EXPECT_GT(GameManager::WantedLevel, 1.1f);
    EXPECT_EQ(w.image("WantedLevelBar").fillAmount, 1);
}

// Stars 2 to 4 compare the wanted level widened to double against double constants, 1 and 5
// in single precision: the float nearest 0.385 lies below it and shows no second star.
TEST(GameManagerTest, StarThresholdsInTheirOwnPrecision) {
    struct Case {
        int star;
        float level;
        bool due;
    };
    auto below = [](float v) { return std::nextafter(v, 0.0f); };
    const Case cases[] = {
        {1, 0.185f, true}, {1, below(0.185f), false},
        {2, 0.385f, false}, {2, std::nextafter(0.385f, 1.0f), true},
        {3, 0.6f, true}, {3, below(0.6f), false},
        {4, 0.8f, true}, {4, below(0.8f), false},
        {5, 1.0f, true}, {5, below(1.0f), false},
    };
    World w("World1", {{"WantedTutSeen", 1}});
    w.frames(1);
    for (const Case& c : cases) {
        w.gm().WantedCount = c.star - 1;
        GameManager::WantedLevel = c.level;
        w.gm().WantedFlash();
        EXPECT_EQ(w.gm().WantedCount, c.due ? c.star : c.star - 1) << "star " << c.star << " at " << c.level;
    }
    w.gm().WantedCount = 5;  // all shown: nothing more happens
    GameManager::WantedLevel = 3;
    w.gm().WantedFlash();
    EXPECT_EQ(w.gm().WantedCount, 5);
}

TEST(GameManagerTest, TestModeShowsFourStarsInFourFramesAndHonoursStop5StarPolice) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop5StarPolice" : "fifth star loses");
        World w;
        w.gm().isTest = true;
        w.gm().stop5StarPolice = stop;
        std::vector<std::string> seen;
        for (int f = 1; f <= 4; ++f) {
            w.frames(1);
            std::string s = std::to_string(w.gm().WantedCount);
            for (int i = 1; i <= 3; ++i)
                if (w.active("MapPolice" + std::to_string(i))) s += " P" + std::to_string(i);
            seen.push_back(s);
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"1 P1", "2 P1", "3 P1 P2", "4 P1 P2 P3"}));
        // The first star of an installation froze the game behind the wanted tutorial.
        EXPECT_TRUE(w.active("WantedPanelTut"));
        EXPECT_EQ(w.eng.timeScale(), 0);
        EXPECT_EQ(w.eng.prefs().GetInt("WantedTutSeen"), 1);
        GameManager::WantedLevel = 1.0f;
        w.frames(1);
        EXPECT_EQ(w.gm().WantedCount, 5);
        EXPECT_EQ(GameManager::LevelFailed, !stop);
        EXPECT_EQ(w.active("WantedPanel"), stop);
        EXPECT_EQ(w.obj("WantedPanel")->GetComponent<Animator>()->currentState(), "StarsFlash");
    }
    // Outside test mode the scene's stop5StarPolice is cleared at level start.
    World w("World1", {{"WantedTutSeen", 1}});
    w.gm().stop5StarPolice = true;
    w.frames(1);
    EXPECT_FALSE(w.gm().stop5StarPolice);
}

TEST(GameManagerTest, WantedTutorialFreezesRoutinesWhileFrameHooksRun) {
    World w;
    w.frames(1);
    GameManager::WantedLevel = 0.2f;
    w.frames(1);
    ASSERT_TRUE(w.active("WantedPanelTut"));
    ASSERT_EQ(w.eng.timeScale(), 0);
    E3Panels::ShowLosePanel(0.5f);
    GameManager::WantedLevel = 0.4f;
    w.frames(120);  // two seconds of real time, no game time
    EXPECT_FALSE(w.active("LosePanel"));
    EXPECT_EQ(w.gm().WantedCount, 2);  // frame hooks kept adding stars
    ASSERT_TRUE(Press(w, "WantedTutOkButton"));
    EXPECT_EQ(w.eng.timeScale(), 1);
    EXPECT_FALSE(w.active("WantedPanelTut"));
    w.frames(35);
    EXPECT_TRUE(w.active("LosePanel"));

    // Seen once per installation: the next level's first star does not freeze.
    World next("World1", {{"WantedTutSeen", w.eng.prefs().GetInt("WantedTutSeen")}});
    next.frames(1);
    GameManager::WantedLevel = 0.2f;
    next.frames(1);
    EXPECT_EQ(next.gm().WantedCount, 1);
    EXPECT_FALSE(next.active("WantedPanelTut"));
    EXPECT_EQ(next.eng.timeScale(), 1);
}

TEST(GameManagerTest, CarWashResetKeepsTheStarsShown) {
    World w("World1", {{"WantedTutSeen", 1}});
    w.frames(1);
    GameManager::WantedLevel = 0.6f;
    w.frames(3);
    ASSERT_EQ(w.gm().WantedCount, 3);
    GameManager::WantedLevel = 0;  // the car wash
    w.frames(5);
    EXPECT_EQ(w.gm().WantedCount, 3);
    EXPECT_TRUE(w.active("WantedPanel"));
    EXPECT_TRUE(w.active("MapPolice2"));
    EXPECT_EQ(w.image("WantedLevelBar").fillAmount, 0);
    size_t sounds = w.eng.events().count("sound");
    GameManager::WantedLevel = 0.79f;
    w.frames(2);
    EXPECT_EQ(w.gm().WantedCount, 3);
    GameManager::WantedLevel = 0.8f;
    w.frames(5);
    EXPECT_EQ(w.gm().WantedCount, 4);
    EXPECT_EQ(w.eng.events().count("sound"), sounds + 1);
}

TEST(GameManagerTest, WinIsHandledOnceAndNextLevelLoadsTheNextWorld) {
    World w("World1", {{"Progress", 4}, {"SubProgress", 4}, {"WorldProgress", 1}}, {{"Cash", 400}});
    w.sdkReady();
    w.frames(1);
    ASSERT_TRUE(Press(w, "StartGameButton"));
    w.eng.prefs().SetFloat("Cash", 900);  // earned while delivering
    GameManager::TotalMenCollectedIO = 49;
    w.frames(1);
    EXPECT_FALSE(GameManager::LevelPassed);
    EXPECT_FLOAT_EQ(w.image("ProgressBar").fillAmount, 0.98f);
    GameManager::TotalMenCollectedIO = 50;
    w.frames(1);
    EXPECT_TRUE(GameManager::LevelPassed);
    EXPECT_EQ(w.gm().EndOnce, 1);
    EXPECT_TRUE(w.active("Confetti"));
    EXPECT_FALSE(w.active("TopLeftPanel"));
    EXPECT_EQ(w.label("AmountToGetTextWin").text, "+$500");
    GameManager::TotalMenCollectedIO = 60;  // deliveries go on
    w.frames(100);
    EXPECT_TRUE(w.active("WinPanel"));
    EXPECT_TRUE(w.active("WinPanelBottom"));
    EXPECT_EQ(w.eng.prefs().GetInt("Progress"), 5);
    EXPECT_EQ(w.eng.prefs().GetInt("SubProgress"), 1);
    EXPECT_EQ(w.eng.prefs().GetInt("WorldProgress"), 2);
    EXPECT_EQ(w.sdkNotices(), (std::vector<std::string>{"level_started:4", "level_completed:4"}));

    ASSERT_TRUE(Press(w, "NextButton"));
    w.frames(100);  // 1.67 s: the cash label is refreshed, the load not yet made
    EXPECT_EQ(w.label("MoneyTotal").text, "900");
    EXPECT_EQ(w.eng.sceneName(), "World1");
    w.frames(12);
    EXPECT_EQ(w.eng.sceneName(), "World2");
}

TEST(GameManagerTest, TargetReachedAfterALossStillWins) {
    World w("World1", {{"WantedTutSeen", 1}});
    w.frames(1);
    GameManager::LevelFailed = true;
    GameManager::TotalMenCollectedIO = 16;
    w.frames(100);
    EXPECT_TRUE(GameManager::LevelPassed);
    EXPECT_TRUE(w.active("WinPanel"));
    EXPECT_EQ(w.eng.prefs().GetInt("Progress"), 2);
}

TEST(GameManagerTest, StartIsRefusedWhileTheTargetIsZero) {
    // With the rival mode off the target is the number of waiting passengers; with none left
    // the target stays 0 and a start tap must not begin a level that is won at once.
    struct RestoreIOMode {
        ~RestoreIOMode() { GameManager::IOMode = true; }
    } restore;
    World w;
    GameManager::IOMode = false;  // after the engine set the class-wide fields to their defaults
    w.frames(1);  // the stages put their passengers out at the start
    for (GameObject* man : w.eng.FindGameObjectsWithTag("WaitingMan")) w.eng.Destroy(man);
    w.frames(10);  // past the 0.1 s of "DelayGetStarting"
    EXPECT_EQ(w.gm().StartingPassengers, 0);
    w.gm().StartTheGame();
    w.frames(1);
    EXPECT_FALSE(GameManager::GameStarted);
    EXPECT_TRUE(w.active("StartGameButton"));
    EXPECT_TRUE(w.active("TapStartPanel"));

    // Once there is a target the same tap starts the level.
    World io;
    io.frames(10);
    io.gm().StartTheGame();
    EXPECT_TRUE(GameManager::GameStarted);
    EXPECT_FALSE(io.active("StartGameButton"));
}

}  // namespace
}  // namespace bl::test
