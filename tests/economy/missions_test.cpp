// The four standing missions on the real level flow of a world scene: the texts of a fresh
// install, a completion announced once, collecting, the raised requirements, counts and flags
// that outlive a scene reload and a restart of the program, the panel opening by itself, the
// access buttons, and the panel keeping taps from the start control and the joystick.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "../platform_services/TempDir.h"
#include "economy/MissionsManager.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/PrefsStore.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UISystem.h"

namespace bl {
namespace {

// World1 with its level flow, optionally on a store file (a restart is a new Town on the same file).
struct Town {
    Engine eng{EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}};

    // The store is opened before Progress is set, so the given level replaces a stored one on a
    // restart too. The scene is loaded last and so starts with the loaded values in place.
    explicit Town(const std::string& save = "", int progress = 1) {
        if (!save.empty()) eng.prefs().open(save, &eng.log());
        eng.prefs().SetInt("Progress", progress);
        eng.loadBuildList();
        eng.LoadSceneNow("World1");
    }
    // The search takes in switched-off objects, since many checks concern a closed panel or a
    // hidden icon. A missing name is recorded as a failure and gives null; the helpers below use
    // the result at once, so their names must exist in the scene.
    GameObject* obj(const std::string& n) {
        GameObject* o = eng.Find(n, true);
        if (!o) ADD_FAILURE() << "no object named " << n;
        return o;
    }
    std::string text(const std::string& n) { return obj(n)->GetComponent<TextLabel>()->text; }
    float fill(int k) { return obj("ProgBar" + std::to_string(k))->GetComponent<Image>()->fillAmount; }
    // This answer also depends on the parents, while activeSelf reads the object's own switch. The
    // collect buttons are checked through activeSelf, so that a closed panel does not decide the
    // result.
    bool active(const std::string& n) { return obj(n)->activeInHierarchy(); }
    bool activeSelf(const std::string& n) { return obj(n)->activeSelf(); }
    // Steps of a sixtieth of a second: 200 frames make about 3.3 seconds of game time.
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.Frame(1.0f / 60);
    }
    bool press(const std::string& n) { return UISystem::PressByName(eng, n); }
    // Loads the scene again in the same engine, so the class-wide counts and the open store carry
    // over. A restart needs a new Town instead.
    void reload() {
        eng.LoadSceneNow("World1");
    }
    float cash() { return eng.prefs().GetFloat("Cash"); }
};

// Counts without running a frame in between. Tests run a frame afterwards before they read labels,
// bars and icons.
void CountTrees(Town& t, int n) {
    for (int i = 0; i < n; ++i) MissionsManager::CountTree(t.eng);
}

TEST(Missions, AFreshInstallShowsTheFirstRequirementsAndRewardsWithNothingToCollect) {
    Town t;
    // The first frame lets the mission objects fill in their labels and write the missing
    // requirements to the store.
    t.frames(1);
    const std::array<std::string, 4> texts = {"DESTROY 10 TREES", "EXPLODE 5 COP CARS", "USE CAR WASH 20 TIMES",
                                              "FIND 20 BANANAS"};
    // A reward is the requirement times a fixed amount per unit: 10 trees at 40 give 400, 5 cars
    // at 60 give 300, 20 washes at 20 give 400 and 20 bananas at 15 give 300.
    const std::array<std::string, 4> rewards = {"$400", "$300", "$400", "$300"};
    const std::array<const char*, 4> keys = {"RequiredTrees", "RequiredCops", "RequiredWash", "RequiredBanana"};
    const std::array<int, 4> first = {10, 5, 20, 20};
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const std::string n = std::to_string(k);
        EXPECT_EQ(t.text("MissionTextMission" + n), texts[k - 1]);
        EXPECT_EQ(t.text("CashTextMission" + n), rewards[k - 1]);
        EXPECT_EQ(t.text("RewardTextMission" + n), "REWARD");
        EXPECT_FALSE(t.activeSelf("MissionCollectBUtton" + n));
        EXPECT_EQ(t.fill(k), 0.0f);
        EXPECT_EQ(t.eng.prefs().GetInt(keys[k - 1]), first[k - 1]) << "written on the first run";
    }
    EXPECT_FALSE(t.active("MissionPanel"));
    EXPECT_FALSE(t.active("MissionAlertIcon"));
    EXPECT_FALSE(t.active("MissionSlideIn"));
    EXPECT_TRUE(t.active("MissionAccessButton"));
    // The animator marks a waiting reward, so it must be off while nothing can be collected.
    EXPECT_FALSE(t.obj("MissionAccessButton")->GetComponent<Animator>()->enabled());
    EXPECT_FALSE(t.active("MissionAccessButtonInGame"));
}

TEST(Missions, ACompletionIsAnnouncedOnceAndTheRewardCollectedFromThePanel) {
    Town t;
    t.eng.prefs().SetFloat("Cash", 50);
    t.frames(1);
    // One short of the requirement: the bar stands at 9/10 and nothing may be announced yet.
    CountTrees(t, 9);
    t.frames(1);
    EXPECT_FALSE(t.active("MissionSlideIn"));
    EXPECT_NEAR(t.fill(1), 0.9f, 1e-6f);

    CountTrees(t, 1);  // the tenth
    t.frames(1);
    EXPECT_TRUE(t.active("MissionSlideIn"));
    EXPECT_EQ(t.text("SlideInMessage"), "DESTROY 10 TREES");
    EXPECT_EQ(t.text("RewardTextMission1"), "COLLECT");
    EXPECT_TRUE(t.activeSelf("MissionCollectBUtton1"));
    EXPECT_EQ(t.fill(1), 1.0f);
    EXPECT_TRUE(t.active("MissionAlertIcon"));
    EXPECT_TRUE(t.obj("MissionAccessButton")->GetComponent<Animator>()->enabled());
    // The announcement is remembered in the store as 1. This keeps a later scene from sliding the
    // same message in again.
    EXPECT_EQ(t.eng.prefs().GetInt("MissionPopUpShow1"), 1);
    EXPECT_FALSE(t.active("MissionPanel")) << "completing during play does not open the panel";

    // The slide-in runs out and switches itself off; an eleventh tree brings it back no more.
    t.frames(200);
    EXPECT_FALSE(t.active("MissionSlideIn"));
    CountTrees(t, 3);  // 13 of 10
    t.frames(2);
    EXPECT_FALSE(t.active("MissionSlideIn"));
    // The bar is limited to full: 13 of 10 still shows 1 and not 1.3.
    EXPECT_EQ(t.fill(1), 1.0f);

    // The access button opens the panel; the reward is paid, the surplus dropped.
    ASSERT_TRUE(t.press("MissionAccessButton"));
    EXPECT_TRUE(t.active("MissionPanel"));
    ASSERT_TRUE(t.press("MissionCollectBUtton1"));
    // The 50 from the start of the test plus the reward of 10 times 40.
    EXPECT_FLOAT_EQ(t.cash(), 450);
    EXPECT_EQ(t.text("MoneyTotal"), "450") << "the collection refreshes the cash label";
    t.press("MissionCollectBUtton1");  // again, before the next frame hides the button
    EXPECT_FLOAT_EQ(t.cash(), 450) << "a second press in the frame pays nothing";
    t.frames(1);
    // The count restarts at zero; the three trees beyond the tenth are not carried into the next
    // round.
    EXPECT_EQ(MissionsManager::TreesMissionCount, 0);
    EXPECT_EQ(t.text("MissionTextMission1"), "DESTROY 30 TREES");
    EXPECT_EQ(t.text("CashTextMission1"), "$1200");
    EXPECT_EQ(t.text("RewardTextMission1"), "REWARD");
    EXPECT_EQ(t.fill(1), 0.0f);
    EXPECT_FALSE(t.activeSelf("MissionCollectBUtton1"));
    EXPECT_FALSE(t.active("MissionAlertIcon"));
    EXPECT_FALSE(t.obj("MissionAccessButton")->GetComponent<Animator>()->enabled());
    // A disabled animator no longer writes the scale, so a size left over from its animation would
    // stay on the button unless it is put back to one.
    EXPECT_EQ(t.obj("MissionAccessButton")->localScale, Vec3(1, 1, 1));
    EXPECT_EQ(t.eng.prefs().GetInt("RequiredTrees"), 30);
    EXPECT_EQ(t.eng.prefs().GetInt("MissionCountTrees"), 0);
    EXPECT_EQ(t.eng.prefs().GetInt("MissionPopUpShow1"), 0);
    CountTrees(t, 1);
    t.frames(1);
    // The bar now measures against the raised requirement: one tree is 1/30, where it was 1/10
    // before the collection.
    EXPECT_NEAR(t.fill(1), 1.0f / 30, 1e-6f);

    ASSERT_TRUE(t.press("CloseMissionsButton"));
    EXPECT_FALSE(t.active("MissionPanel"));
}

TEST(Missions, TheSlideInShowsTheMissionAnnouncedLast) {
    Town t;
    t.frames(1);
    // Trees and bananas complete in the same frame: the higher-numbered text stays.
    CountTrees(t, 10);
    for (int i = 0; i < 20; ++i) MissionsManager::CountBanana(t.eng);
    t.frames(1);
    EXPECT_TRUE(t.active("MissionSlideIn"));
    EXPECT_EQ(t.text("SlideInMessage"), "FIND 20 BANANAS");
    // A later completion, while the first slide-in is still showing, brings its own text.
    for (int i = 0; i < 5; ++i) MissionsManager::CountCopCar(t.eng);
    t.frames(1);
    EXPECT_TRUE(t.active("MissionSlideIn"));
    EXPECT_EQ(t.text("SlideInMessage"), "EXPLODE 5 COP CARS");
    t.frames(3);
    EXPECT_EQ(t.text("SlideInMessage"), "EXPLODE 5 COP CARS") << "announced missions are not announced again";
}

// A requirement key that reads 0 means the mission was never set up: a count stored without it
// is ignored; with its requirement stored, the count is taken.
TEST(Missions, AStoredCountCountsOnlyWithItsRequirement) {
    struct Case {
        int mission;
        const char* countKey;
        const char* requiredKey;
        int storedRequired;  // 0: not written
        int expectedCount;
        const char* text;
    };
    const Case cases[] = {
        {1, "MissionCountTrees", "RequiredTrees", 0, 0, "DESTROY 10 TREES"},
        {2, "MissionCountCops", "RequiredCops", 0, 0, "EXPLODE 5 COP CARS"},
        {3, "MissionCountWash", "RequiredWash", 0, 0, "USE CAR WASH 20 TIMES"},
        {4, "MissionCountBanana", "RequiredBanana", 0, 0, "FIND 20 BANANAS"},
        {1, "MissionCountTrees", "RequiredTrees", 30, 7, "DESTROY 30 TREES"},
        {4, "MissionCountBanana", "RequiredBanana", 40, 7, "FIND 40 BANANAS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.countKey) + " with " + std::to_string(c.storedRequired));
        TempDir dir;
        const std::string save = (dir.path / "prefs.json").string();
        {
            PrefsStore before;
            ASSERT_TRUE(before.open(save));
            before.SetInt(c.countKey, 7);
            if (c.storedRequired != 0) before.SetInt(c.requiredKey, c.storedRequired);
            ASSERT_TRUE(before.save());
        }
        Town t(save);
        t.frames(1);
        const int counts[] = {MissionsManager::TreesMissionCount, MissionsManager::CopsMissionCount,
                              MissionsManager::WashMissionCount, MissionsManager::BananaMissionCount};
        EXPECT_EQ(counts[c.mission - 1], c.expectedCount);
        const std::string n = std::to_string(c.mission);
        EXPECT_EQ(t.text("MissionTextMission" + n), c.text);
        EXPECT_EQ(t.fill(c.mission) > 0.0f, c.expectedCount > 0);
    }
}

// Runs the same rounds for the four missions from a table. Two rewards are collected per mission,
// and the third round reads just the texts that the second collection left behind.
TEST(Missions, EachCollectionRaisesTheRequirementAndTheReward) {
    struct Case {
        int mission;
        // A pointer to the mission's static counter, so that one loop can drive the different
        // missions.
        void (*count)(Engine&);
        std::array<int, 3> required;   // before the first, second and third collection
        std::string textBefore, textAfter;
        int rewardPer;
    };
    // Trees rise by 20 per collection, cop cars by 5, washes and bananas by 20. With the amount
    // per unit this gives, for trees, rewards of 400, 1200 and 2000.
    const Case cases[] = {
        {1, &MissionsManager::CountTree, {10, 30, 50}, "DESTROY ", " TREES", 40},
        {2, &MissionsManager::CountCopCar, {5, 10, 15}, "EXPLODE ", " COP CARS", 60},
        {3, &MissionsManager::CountWash, {20, 40, 60}, "USE CAR WASH ", " TIMES", 20},
        {4, &MissionsManager::CountBanana, {20, 40, 60}, "FIND ", " BANANAS", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        // A new program for each mission, so counts and cash from the previous case do not leak in
        // and the sum in paid starts from zero.
        Town t;
        const std::string n = std::to_string(c.mission);
        t.frames(1);
        float paid = 0;
        for (int round = 0; round < 3; ++round) {
            const int req = c.required[static_cast<size_t>(round)];
            EXPECT_EQ(t.text("MissionTextMission" + n), c.textBefore + std::to_string(req) + c.textAfter);
            EXPECT_EQ(t.text("CashTextMission" + n), "$" + std::to_string(req * c.rewardPer));
            if (round == 2) break;
            for (int i = 0; i < req; ++i) c.count(t.eng);
            t.frames(1);
            // The panel is not closed between the rounds, so in the second one this press happens
            // with the panel already open and must still succeed.
            ASSERT_TRUE(t.press("MissionAccessButton"));
            ASSERT_TRUE(t.press("MissionCollectBUtton" + n));
            paid += static_cast<float>(req * c.rewardPer);
            EXPECT_FLOAT_EQ(t.cash(), paid);
            // The new requirement reaches the labels in this frame; the next round reads them
            // first thing.
            t.frames(1);
        }
        // The others are untouched.
        for (int other = 1; other <= 4; ++other)
            if (other != c.mission) {
                EXPECT_EQ(t.text("RewardTextMission" + std::to_string(other)), "REWARD");
            }
    }
}

// A hand-edited store at the top of the int range: the reward shown, the count and the raise at
// collection all stop at the largest int instead of wrapping.
TEST(Missions, RequirementsCountsAndRewardsSaturateAtTheIntRange) {
    Town t;
    t.eng.prefs().SetInt("RequiredBanana", 2147483647 - 10);
    t.eng.prefs().SetInt("MissionCountBanana", 2147483647);
    t.reload();
    t.frames(1);
    EXPECT_EQ(t.text("MissionTextMission4"), "FIND 2147483637 BANANAS");
    EXPECT_EQ(t.text("CashTextMission4"), "$2147483647");
    MissionsManager::CountBanana(t.eng);
    EXPECT_EQ(t.eng.prefs().GetInt("MissionCountBanana"), 2147483647);
    EXPECT_EQ(MissionsManager::BananaMissionCount, 2147483647);
    t.frames(1);
    ASSERT_TRUE(t.press("MissionAccessButton"));
    ASSERT_TRUE(t.press("MissionCollectBUtton4"));
    EXPECT_EQ(t.cash(), 2147483647.0f);
    EXPECT_EQ(t.eng.prefs().GetInt("RequiredBanana"), 2147483647);
}

// A requirement or count below 0 never completes: read as its default, written back, one line.
TEST(Missions, ASavedRequirementOrCountBelowZeroIsMendedWithOneLine) {
    Town t;
    t.eng.prefs().SetInt("RequiredCops", -5);
    t.eng.prefs().SetInt("RequiredTrees", 12);
    t.eng.prefs().SetInt("MissionCountTrees", -2147483647 - 1);
    t.reload();
    t.frames(1);
    EXPECT_EQ(t.eng.prefs().GetInt("RequiredCops"), 5);
    EXPECT_EQ(t.eng.prefs().GetInt("MissionCountTrees"), 0);
    EXPECT_EQ(MissionsManager::TreesMissionCount, 0);
    EXPECT_EQ(t.text("MissionTextMission2"), "EXPLODE 5 COP CARS");
    ASSERT_EQ(t.eng.log().errors().size(), 2u);
    EXPECT_NE(t.eng.log().errors()[1].find("\"RequiredCops\" -5"), std::string::npos) << t.eng.log().errors()[1];
    t.reload();
    t.frames(1);
    EXPECT_EQ(t.eng.log().errors().size(), 2u) << "mended once";
}

// Three programs run one after another on the same file. The inner blocks end the life of one Town
// before the next opens the store.
TEST(Missions, CountsAndAWaitingRewardOutliveAReloadAndARestartAndOpenThePanel) {
    TempDir dir;
    const std::string save = (dir.path / "prefs.json").string();
    {
        Town t(save);
        t.frames(1);
        CountTrees(t, 10);  // complete, announced, not collected
        // An unfinished count beside the finished one: 7 of 20 must survive as well as the waiting
        // reward.
        for (int i = 0; i < 7; ++i) MissionsManager::CountBanana(t.eng);
        t.frames(1);
        EXPECT_TRUE(t.active("MissionSlideIn"));
        EXPECT_FALSE(t.active("MissionPanel"));

        // The next scene: the panel opens at its start, with no new slide-in.
        t.reload();
        t.frames(1);
        EXPECT_TRUE(t.active("MissionPanel"));
        EXPECT_FALSE(t.active("MissionSlideIn"));
        EXPECT_EQ(t.text("RewardTextMission1"), "COLLECT");
        EXPECT_NEAR(t.fill(4), 7.0f / 20, 1e-6f);
        t.frames(1);  // saved at the end of the frame
    }
    // Read after the Town is gone: the static member keeps its value, so the restart below has to
    // show that the count comes from the store and not from here.
    EXPECT_EQ(MissionsManager::TreesMissionCount, 10) << "class-wide until the program ends";
    {
        Town t(save);  // a restart: class-wide state starts at zero, the store holds the rest
        t.frames(1);
        EXPECT_EQ(MissionsManager::TreesMissionCount, 10);
        EXPECT_EQ(MissionsManager::BananaMissionCount, 7);
        EXPECT_TRUE(MissionsManager::MissionPopUpShow1);
        EXPECT_TRUE(t.active("MissionPanel"));
        // The stored flag says that the completion was already announced, so the waiting reward
        // opens the panel without repeating the message.
        EXPECT_FALSE(t.active("MissionSlideIn"));
        EXPECT_TRUE(t.active("MissionAlertIcon"));
        ASSERT_TRUE(t.press("MissionCollectBUtton1"));
        // Leaves time for the collection to be saved at the end of a frame before the program
        // ends.
        t.frames(2);
    }
    {
        Town t(save);
        t.frames(1);
        EXPECT_EQ(t.text("MissionTextMission1"), "DESTROY 30 TREES") << "the raised requirement is kept";
        EXPECT_EQ(MissionsManager::TreesMissionCount, 0);
        EXPECT_EQ(MissionsManager::BananaMissionCount, 7);
        EXPECT_FALSE(t.active("MissionPanel"));
        // The one reward of 400 was paid once and saved; the restart neither loses nor repeats it.
        EXPECT_FLOAT_EQ(t.cash(), 400);
    }
}

TEST(Missions, TheInGameButtonShowsOnlyWhileALevelIsPlayed) {
    // Winning and losing set different flags, and either of them must hide the button, so both are
    // played from a new start.
    for (const char* end : {"won", "lost"}) {
        SCOPED_TRACE(end);
        Town t;
        t.frames(5);
        EXPECT_FALSE(t.active("MissionAccessButtonInGame")) << "before the first tap";
        ASSERT_TRUE(t.press("StartGameButton"));
        t.frames(1);
        EXPECT_TRUE(t.active("MissionAccessButtonInGame"));
        ASSERT_TRUE(t.press("MissionAccessButtonInGame"));
        EXPECT_TRUE(t.active("MissionPanel"));
        ASSERT_TRUE(t.press("CloseMissionsButton"));
        (std::string(end) == "won" ? GameManager::LevelPassed : GameManager::LevelFailed) = true;
        t.frames(1);
        EXPECT_FALSE(t.active("MissionAccessButtonInGame"));
    }
}

TEST(Missions, AnOpenPanelKeepsTapsFromTheStartControlAndTheJoystick) {
    Town t;
    // No frame has run since the scene was loaded, so the count and the flag are in place when the
    // mission objects first look. They then find a reward announced earlier and open the panel.
    CountTrees(t, 10);
    MissionsManager::MissionPopUpShow1 = true;  // waiting from an earlier level: the panel opens
    t.frames(2);
    ASSERT_TRUE(t.active("MissionPanel"));
    Input& in = t.eng.input();
    // Presses, moves and releases with a frame after each, and returns how far the joystick was
    // pushed. The axes are read before the release, while the pointer still holds the stick. Equal
    // start and end points make a tap.
    auto drag = [&](float x0, float y0, float x1, float y1) {
        in.pointerPress(x0, y0);
        t.frames(1);
        in.pointerMove(x1, y1);
        t.frames(1);
        const float h = in.GetAxis("Horizontal"), v = in.GetAxis("Vertical");
        in.pointerRelease();
        t.frames(1);
        return std::abs(h) + std::abs(v);
    };
    // A tap in the middle of the screen, over the panel's dimmed backdrop.
    drag(30, 480, 30, 480);
    EXPECT_FALSE(GameManager::GameStarted);
    ASSERT_TRUE(t.press("CloseMissionsButton"));
    // The same coordinates as before, so the closed panel alone makes the difference.
    drag(30, 480, 30, 480);
    EXPECT_TRUE(GameManager::GameStarted) << "closed, the same tap starts the level";

    t.frames(2);
    EXPECT_GT(drag(270, 300, 270, 420), 0.5f) << "during play a drag steers";
    ASSERT_TRUE(t.press("MissionAccessButtonInGame"));
    // The sum of both absolute axis values must be exactly zero: the open panel has to stop the
    // drag entirely, not weaken it.
    EXPECT_EQ(drag(270, 300, 270, 420), 0.0f) << "but not over the open panel";
}

}  // namespace
}  // namespace bl
