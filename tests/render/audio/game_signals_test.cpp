// What the window's hit, shot and escape cues react to, read from the game's state after each
// frame: every hit on the bus (its health falling), each officer's line coming on, and the
// wanted level going back to 0 during play (the car wash), never a new level.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Engine.h"
#include "platform/Scenario.h"
#include "platform/render/LineRenderer.h"
#include "render/audio/GameSignals.h"

namespace bl::test {
namespace {

// Level loads this generated scene, so each test asks here first and skips when the file is
// absent.
bool haveWorlds() { return std::filesystem::exists(std::string(BUSLOAD_ASSETS_DIR) + "/scenes/World1.json"); }

// A started World1 with one GameSignals polling it. The signals live as long as the level, so what
// one run leaves behind is what the next run's first poll is compared with.
struct Level {
    Engine e{EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}};
    GameSignals signals;
    Level() {
        e.prefs().SetInt("Progress", 1);
        e.loadBuildList();
        e.LoadSceneNow("World1");
        // The sum is dropped on purpose: changes seen while the level loads and starts don't count
        // towards a test's first run.
        run(R"([{"frames": 3}, {"call": "GameManager.StartTheGame"}, {"frames": 1}])");
    }
    // Runs steps and polls after every frame, adding up what changed.
    GameSignals::Changes run(const std::string& steps) {
        GameSignals::Changes sum;
        ScenarioHooks hooks;
        // The hook comes before a frame, so a poll there reads the result of the frame before it.
        // The first call has no frame of this run behind it and is skipped. With 3 frames, the
        // polls come before the second, before the third and once after the runner returns.
        bool first = true;
        auto take = [&] {
            const GameSignals::Changes c = signals.poll(e, e.deltaTime());
            // Counts and shots add up over the frames, while the flags stay set once a frame has
            // raised them.
            sum.hits += c.hits;
            sum.shots.insert(sum.shots.end(), c.shots.begin(), c.shots.end());
            sum.policeLost = sum.policeLost || c.policeLost;
            sum.lost = sum.lost || c.lost;
        };
        hooks.beforeFrame = [&](Engine&) {
            if (!first) take();
            first = false;
        };
        Json notes = Json::array();
        RunSteps(e, Json::parse(steps), 1.0f / 60, hooks, notes);
        // The last frame has no later hook to poll it. If no frame ran, first is still true and
        // nothing is polled.
        if (!first) take();
        // Anything the runner notes fails the test here with its text, though the run still
        // returns its sum.
        EXPECT_TRUE(notes.empty()) << notes.dump();
        return sum;
    }
};

TEST(GameSignalsTest, EveryHitOnTheBusCountsAndTheWreckIsTheLossNotAHit) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    Level l;
    const std::string hit = R"([{"call": "CollectRiders.TakeHeathOff"}, {"frames": 1}])";
    EXPECT_EQ(l.run(hit).hits, 1);
    EXPECT_EQ(l.run(R"([{"call": "CollectRiders.TakeHeathOff"}, {"call": "CollectRiders.TakeHeathOff"}, {"frames": 1}])").hits, 2)
        << "two hits in one frame";
    // One hit and then two in a single frame make three, each worth kHit of a bar that starts at
    // 1.
    EXPECT_NEAR(l.signals.state().health, 1 - 3 * GameSignals::kHit, 1e-5f);
    EXPECT_EQ(l.run(R"([{"frames": 10}])").hits, 0) << "no hit while nothing happens";
    // Counts on from the 3 hits already taken: 22 more runs of one hit each make 25.
    int hits = 3;
    for (int i = 0; i < 22; ++i) hits += l.run(hit).hits;
    EXPECT_EQ(hits, 25) << "the 25th hit empties the bar";
    const GameSignals::Changes wreck = l.run(hit);
    EXPECT_EQ(wreck.hits, 0) << "the 26th hit is the wreck, whose health goes back up to 0";
    EXPECT_TRUE(wreck.lost);
}

TEST(GameSignalsTest, AnOfficersLineComingOnIsOneShot) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    Level l;
    GameObject* officer = l.e.CreateObject("Officer");
    officer->setTag("copMan");
    auto* line = static_cast<LineRenderer*>(l.e.AddComponent(officer, LineRenderer::StaticType()));
    line->points = {{1, 2, 3}, {4, 2, 9}};
    // Off for the first polls, so that switching it on below is a change the signals can see.
    line->setEnabled(false);
    EXPECT_TRUE(l.run(R"([{"frames": 2}])").shots.empty());
    line->setEnabled(true);
    const GameSignals::Changes shot = l.run(R"([{"frames": 3}])");
    ASSERT_EQ(shot.shots.size(), 1u) << "one shot however long its line shows";
    EXPECT_EQ(shot.shots[0].from.z, 3);
    EXPECT_EQ(shot.shots[0].to.z, 9);
    // The line has to be polled while off before it can count again; switched off and on between
    // two polls, it would look as if it had stayed on.
    line->setEnabled(false);
    l.run(R"([{"frames": 1}])");
    line->setEnabled(true);
    EXPECT_EQ(l.run(R"([{"frames": 1}])").shots.size(), 1u) << "the next shot";
    // The same off and on as before, with only the tag changed, so the tag alone decides that no
    // shot is reported.
    officer->setTag("Untagged");
    line->setEnabled(false);
    l.run(R"([{"frames": 1}])");
    line->setEnabled(true);
    EXPECT_TRUE(l.run(R"([{"frames": 1}])").shots.empty()) << "a line that is no officer's";
}

TEST(GameSignalsTest, ThePoliceAreLostWhenTheWantedLevelGoesBackToZeroInPlayNotAtANewLevel) {
    if (!haveWorlds()) GTEST_SKIP() << "no town scene generated yet";
    Level l;
    EXPECT_FALSE(l.run(R"([{"set": "GameManager.WantedLevel", "value": 0.2}, {"frames": 2}])").policeLost);
    EXPECT_GT(l.signals.state().wanted, 0);
    EXPECT_TRUE(l.run(R"([{"call": "ColorChange.SwitchColors"}, {"frames": 2}])").policeLost) << "the wash's repaint";
    EXPECT_FALSE(l.run(R"([{"call": "ColorChange.SwitchColors"}, {"frames": 2}])").policeLost) << "nobody was after the bus";
    // Wanted again before the restart. From a level of 0 the check below would pass for the same
    // reason as the second repaint.
    l.run(R"([{"set": "GameManager.WantedLevel", "value": 0.2}, {"frames": 2}])");
    EXPECT_FALSE(l.run(R"([{"call": "GameManager.RestartGame"}, {"frames": 3}])").policeLost) << "a new level";
}

}  // namespace
}  // namespace bl::test
