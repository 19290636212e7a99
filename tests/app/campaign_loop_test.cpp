#include <gtest/gtest.h>

#include <cmath>

#include "autopilot/Autopilot.h"
#include "platform/Scenario.h"

namespace bl {
namespace {

// The last stage of the last world, played by the autopilot from the boot scene on the real
// content: the win wraps the progress to world 1 with the loop started, and the next level
// loads "Stage1Loop" and starts there with no error logged on the way.
TEST(Campaign, WinningTheLastStageLoopsToStage1Loop) {
    Json script = {{"scene", 0}, {"seed", 3}, {"frameTime", 1.0 / 60.0}};
    script["prefs"] = {{"ints", {{"Progress", 24}, {"SubProgress", 4}, {"WorldProgress", 6}}}};
    script["steps"] = Json::array({{{"until", "GameManager.LevelPassed"}, {"maxFrames", 60 * 60 * 10}},
                                   {{"frames", 150}},
                                   {{"press", "NextButton"}},
                                   {{"frames", 180}}});
    Autopilot pilot;
    ScenarioResult r = RunScenario(script, BUSLOAD_ASSETS_DIR, pilot.hooks());
    ASSERT_TRUE(r.ok) << r.error;
    const Json& ints = r.dump["prefs"]["ints"];
    // From level 8 on a level needs 100 deliveries, 10 each at earnings 1. Rivals from level 3
    // on change the loads the bus brings, and the ring visit that reaches the target lets out
    // every passenger of its colour, so the count may end a few above 100.
    const float cash = r.dump["prefs"]["floats"].value("Cash", 0.0f);
    EXPECT_GE(cash, 1000.0f);
    EXPECT_LE(cash, 1000.0f + 10 * 104) << "at most one load (104 at the largest capacity) above";
    EXPECT_FLOAT_EQ(std::fmod(cash, 10.0f), 0.0f) << "whole deliveries of 10 each";
    EXPECT_EQ(ints.value("Progress", 0), 25);
    EXPECT_EQ(ints.value("SubProgress", 0), 1);
    EXPECT_EQ(ints.value("WorldProgress", 0), 1);
    EXPECT_EQ(ints.value("LoopStarted", 0), 1);
    EXPECT_EQ(r.dump["scene"]["name"], "Stage1Loop");
    std::vector<std::string> scenes, errors;
    for (const Json& ev : r.dump["events"]) {
        if (ev["kind"] == "scene") scenes.push_back(ev["data"]["name"].get<std::string>());
        if (ev["kind"] == "error") errors.push_back(ev["data"].dump());
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"Boot", "World6", "Stage1Loop"}));
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::printf("%s\n", pilot.SummaryLine().c_str());
}

// A fresh install played through the four stages of world 1 into world 2: each win advances the
// stage, the fourth moves to the next world's scene, and nothing logs an error.
TEST(Campaign, AFreshInstallPlaysThroughWorldOneIntoWorldTwo) {
    Json script = {{"scene", 0}, {"seed", 11}, {"frameTime", 1.0 / 60.0}};
    Json steps = Json::array();
    for (int level = 1; level <= 4; ++level) {
        steps.push_back({{"until", "GameManager.LevelPassed"}, {"maxFrames", 60 * 60 * 10}});
        steps.push_back({{"frames", 150}});
        steps.push_back({{"press", "NextButton"}});
        steps.push_back({{"frames", 180}});
    }
    script["steps"] = steps;
    Autopilot pilot;
    ScenarioResult r = RunScenario(script, BUSLOAD_ASSETS_DIR, pilot.hooks());
    ASSERT_TRUE(r.ok) << r.error;
    const Json& ints = r.dump["prefs"]["ints"];
    EXPECT_EQ(ints.value("Progress", 0), 5);
    EXPECT_EQ(ints.value("SubProgress", 0), 1);
    EXPECT_EQ(ints.value("WorldProgress", 0), 2);
    EXPECT_EQ(ints.value("LoopStarted", 0), 0);
    std::vector<std::string> scenes, errors;
    for (const Json& ev : r.dump["events"]) {
        if (ev["kind"] == "scene") scenes.push_back(ev["data"]["name"].get<std::string>());
        if (ev["kind"] == "error") errors.push_back(ev["data"].dump());
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"Boot", "World1", "World1", "World1", "World1", "World2"}));
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(r.dump["notes"].size(), 0u) << r.dump["notes"].dump();
}

}  // namespace
}  // namespace bl
