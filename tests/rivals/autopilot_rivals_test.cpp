// The autopilot and the rivals: it bends its heading away from a near rival that would win a
// clash (fuller, or as full when the bus carries anything) and ignores the others.
#include <gtest/gtest.h>

#include <algorithm>

#include "autopilot/Autopilot.h"
#include "platform/Engine.h"
#include "platform/Scenario.h"

namespace bl {
namespace {

TEST(AutopilotRivals, SteersClearOfARivalThatWouldWinTheClash) {
    struct Case {
        const char* what;
        int carried, rivalLoad;
        Vec3 rivalAt;
        bool bends;
    };
    const Case cases[] = {
        {"fuller rival ahead", 5, 8, {0, 0, 6}, true},
        {"as full, bus loaded", 4, 4, {0, 0, 6}, true},
        {"both empty: nothing to lose", 0, 0, {0, 0, 6}, false},
        {"emptier rival", 8, 5, {0, 0, 6}, false},
        {"fuller but far", 5, 8, {0, 0, 30}, false},
    };
    const Vec3 ahead{0, 0, 1};
    for (const Case& c : cases) {
        Vec3 d = Autopilot::SteerClearOfRivals({0, 0, 0}, ahead, c.carried, {{c.rivalAt, c.rivalLoad}}, 12);
        EXPECT_NEAR(d.magnitude(), 1.0f, 1e-4f) << c.what;
        if (c.bends) EXPECT_LT(d.z, 0.5f) << c.what << ": turned away from the rival";
        else EXPECT_EQ(d, ahead) << c.what;
    }
    // A rival off to the right pushes the heading left, the nearer the more.
    Vec3 nearer = Autopilot::SteerClearOfRivals({0, 0, 0}, ahead, 1, {{{3, 0, 3}, 9}}, 12);
    Vec3 farther = Autopilot::SteerClearOfRivals({0, 0, 0}, ahead, 1, {{{6, 0, 6}, 9}}, 12);
    EXPECT_LT(nearer.x, farther.x);
    EXPECT_LT(farther.x, 0);
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

TEST(AutopilotRivals, WinsLevelThreeAgainstTheRivals) {
    Json script = {{"scene", 0}, {"seed", 4}, {"frameTime", 1.0 / 60.0}};
    script["prefs"] = {{"ints", {{"Progress", 3}, {"SubProgress", 3}, {"WorldProgress", 1}}}};
    script["steps"] = Json::array({{{"until", "GameManager.LevelPassed"}, {"maxFrames", 60 * 60 * 10}}, {{"frames", 5}}});
    Autopilot pilot;
    size_t rivalsOut = 0;
    ScenarioHooks h = pilot.hooks();
    auto step = h.beforeFrame;
    h.beforeFrame = [&](Engine& e) {
        rivalsOut = std::max(rivalsOut, e.CountWithTag("AiBus"));
        step(e);
    };
    ScenarioResult r = RunScenario(script, BUSLOAD_ASSETS_DIR, h);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(rivalsOut, 3u);
    EXPECT_EQ(pilot.summary().result, "won") << pilot.SummaryLine();
    EXPECT_EQ(pilot.summary().attempts, 1);
    EXPECT_EQ(pilot.summary().level, 3);
}

}  // namespace
}  // namespace bl
