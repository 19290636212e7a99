// The autopilot's spending policies, which give the balance report its cash curve: it buys the
// cheapest upgrade it can afford by pressing its button, as often as it is allowed per level, and
// collects a waiting mission reward only when asked to. Played up to the start tap of level 2.
#include <gtest/gtest.h>

#include "autopilot/Autopilot.h"
#include "platform/Scenario.h"

namespace bl {
namespace {

Json PlayToTheStart(const Autopilot::Settings& s, const Json& prefs) {
    Json script = {{"scene", 0}, {"seed", 4}, {"frameTime", 1.0 / 60.0}, {"prefs", prefs}};
    script["steps"] = Json::array({{{"until", "GameManager.GameStarted"}, {"maxFrames", 60 * 30}}});
    Autopilot pilot(s);
    ScenarioResult r = RunScenario(script, BUSLOAD_ASSETS_DIR, pilot.hooks());
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.dump["classFields"]["GameManager"]["GameStarted"], true) << "the shopping kept the level from starting";
    return r.dump["prefs"];
}

Json LevelTwo(float cash) {
    return {{"ints", {{"Progress", 2}, {"WorldProgress", 1}, {"SubProgress", 2}}}, {"floats", {{"Cash", cash}}}};
}

TEST(AutopilotSpending, BuysTheCheapestAffordableUpgradesByTheirButtons) {
    // The content's first prices: capacity 150 (+75 a purchase), speed 200 (+100), earnings 250.
    struct Case {
        bool buy;
        int perLevel;
        float cash;
        float cashLeft;
        float capacityLevel, speedLevel, earningsLevel;
    };
    const Case cases[] = {
        {false, 1, 1000, 1000, 1, 1, 1},          // the default buys nothing
        {true, 1, 1000, 850, 2, 1, 1},            // one purchase: the cheapest, capacity
        {true, 3, 1000, 425, 3, 2, 1},            // capacity 150, then speed 200 (below 225), capacity 225
        {true, 3, 160, 10, 2, 1, 1},              // only as far as the cash goes
        {true, 1, 149, 149, 1, 1, 1},             // nothing affordable: the panel is closed again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("buy " + std::to_string(c.buy) + ", per level " + std::to_string(c.perLevel) + ", cash " +
                     std::to_string(c.cash));
        Autopilot::Settings s;
        s.buyUpgrades = c.buy;
        s.upgradesPerLevel = c.perLevel;
        const Json prefs = PlayToTheStart(s, LevelTwo(c.cash));
        EXPECT_EQ(prefs["floats"].value("Cash", -1.0f), c.cashLeft);
        // A panel never opened writes no levels; they read as level 1.
        auto level = [&](const char* k) { return std::max(1.0f, prefs["floats"].value(k, 0.0f)); };
        EXPECT_EQ(level("CapacityUpgradeLevel"), c.capacityLevel);
        EXPECT_EQ(level("BusSpeedUpgradeLevel"), c.speedLevel);
        EXPECT_EQ(level("EarningsUpgradeLevel"), c.earningsLevel);
    }
}

TEST(AutopilotSpending, CollectsAWaitingRewardOnlyWhenAskedTo) {
    // The trees mission is complete and its reward of 40 x 10 waits.
    Json prefs = LevelTwo(0);
    prefs["ints"]["RequiredTrees"] = 10;
    prefs["ints"]["MissionCountTrees"] = 10;
    prefs["ints"]["MissionPopUpShow1"] = 1;
    for (bool collect : {true, false}) {
        SCOPED_TRACE(collect ? "collecting" : "not collecting");
        Autopilot::Settings s;
        s.collectMissions = collect;
        const Json after = PlayToTheStart(s, prefs);
        EXPECT_EQ(after["floats"].value("Cash", -1.0f), collect ? 400.0f : 0.0f);
        EXPECT_EQ(after["ints"].value("MissionPopUpShow1", -1), collect ? 0 : 1);
    }
}

}  // namespace
}  // namespace bl
