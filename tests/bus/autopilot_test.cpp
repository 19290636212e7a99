// The autopilot plays level 1 of world 1 from a fresh save in the scenario runner and wins it:
// every delivery paid, the progress advanced, and the same seed plays the same game.
#include <gtest/gtest.h>

#include <set>

#include "autopilot/Autopilot.h"
#include "platform/Scenario.h"

namespace bl {
namespace {

struct Played {
    Autopilot::Summary summary;
    Json dump;
    std::string line;
};

Played PlayLevelOne(uint64_t seed) {
    Json script = {{"scene", 0}, {"seed", seed}, {"frameTime", 1.0 / 60.0}};
    script["steps"] = Json::array({{{"until", "GameManager.LevelPassed"}, {"maxFrames", 60 * 60 * 10}}, {{"frames", 150}}});
    Autopilot pilot;
    ScenarioResult r = RunScenario(script, BUSLOAD_ASSETS_DIR, pilot.hooks());
    EXPECT_TRUE(r.ok) << r.error;
    return {pilot.summary(), r.dump, pilot.SummaryLine()};
}

TEST(Autopilot, WinsLevelOneFromAFreshSave) {
    Played p = PlayLevelOne(1);
    const Json& prefs = p.dump["prefs"];
    EXPECT_EQ(p.summary.result, "won") << p.line;
    EXPECT_EQ(p.summary.level, 1);
    EXPECT_EQ(p.summary.attempts, 1);
    EXPECT_EQ(p.summary.deliveries, 16) << "level 1 needs 16 deliveries";
    EXPECT_EQ(prefs["ints"].value("Progress", 0), 2) << "the win panel advanced the saved progress";
    EXPECT_EQ(prefs["ints"].value("SubProgress", 0), 2);
    EXPECT_EQ(prefs["ints"].value("WorldProgress", 0), 1);
    const float earnings = prefs["floats"].value("Earnings", 0.0f);
    EXPECT_EQ(earnings, 1.0f);
    EXPECT_FLOAT_EQ(prefs["floats"].value("Cash", -1.0f), 10 * earnings * static_cast<float>(p.summary.deliveries));
    std::printf("%s\n", p.line.c_str());
}

TEST(Autopilot, SameSeedSameGame) {
    Played a = PlayLevelOne(7), b = PlayLevelOne(7);
    EXPECT_EQ(a.line, b.line);
    EXPECT_EQ(a.summary.result, "won");
    EXPECT_EQ(a.dump["frame"], b.dump["frame"]);
    EXPECT_EQ(a.dump["objects"], b.dump["objects"]) << "every object ends in the same state";
}

// The summary says what it was doing at each step (the soak prints it with a stall): the
// passenger it drove to, the ring it delivered to with its load, standing still at the ring.
TEST(Autopilot, SummaryNamesTheGoalOfTheLastStep) {
    Json script = {{"scene", 0}, {"seed", 1}, {"frameTime", 1.0 / 60.0}};
    script["steps"] = Json::array({{{"until", "GameManager.LevelPassed"}, {"maxFrames", 60 * 60 * 10}}});
    Autopilot pilot;
    std::set<std::string> seen;
    int mostCarriedToRing = 0;
    ScenarioHooks h = pilot.hooks();
    const auto step = h.beforeFrame;
    h.beforeFrame = [&](Engine& e) {
        step(e);
        const Autopilot::Summary& s = pilot.summary();
        seen.insert(s.goal + " " + s.goalObject);
        if (s.goal == "ring") {
            mostCarriedToRing = std::max(mostCarriedToRing, s.carried);
            EXPECT_GT(s.carried, 0) << "drives to a ring with an empty bus";
        }
    };
    ScenarioResult r = RunScenario(script, BUSLOAD_ASSETS_DIR, h);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(seen.count("passenger WaitingPassenger")) << "seen: " << ::testing::PrintToString(seen);
    EXPECT_TRUE(seen.count("ring DropCircleBlue")) << "seen: " << ::testing::PrintToString(seen);
    EXPECT_TRUE(seen.count("waiting ")) << "standing still in the ring";
    EXPECT_GE(mostCarriedToRing, 1);
}

}  // namespace
}  // namespace bl
