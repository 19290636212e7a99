// The road of an offence on the real World1 content, end to end: bursts raise the wanted level,
// the stars bring chasers, the officers shoot the bus, the car wash clears it all; and a
// chaser caught, armed and smashed is replaced exactly once.
#include <gtest/gtest.h>

#include <cmath>

#include "autopilot/Autopilot.h"
#include "bus/CollectRiders.h"
#include "economy/MissionsManager.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Scenario.h"
#include "police/CPICops.h"
#include "police/navDest.h"

namespace bl {
namespace {

Json WorldOne(uint64_t seed, int frames) {
    Json script = {{"scene", "World1"}, {"seed", seed}, {"frameTime", 1.0 / 60.0}};
    script["steps"] = Json::array({{{"frames", frames}}});
    return script;
}

void Stick(Engine& e, float h, float v) {
    e.input().axisOverride["Horizontal"] = h;
    e.input().axisOverride["Vertical"] = v;
}

// Reckless until two stars, then standing still until the officers have shot the bus, then
// careful, which heads for the car wash while two chasers are after it.
struct Road {
    ScenarioResult run;
    float mostWanted = 0;
    size_t mostChasers = 0;
    double shotAt = -1, washedAt = -1;
    float healthAtWash = 1;
    // The frame after the wash.
    bool checkedAfterWash = false;
    float wantedAfter = -1;
    int progressAfter = -1, navsAfter = -1, starsAfter = -1;
    size_t copsAfter = 99, copMenAfter = 99;
};

Road PlayTheRoad(uint64_t seed) {
    Autopilot::Settings st;
    st.reckless = true;
    Autopilot pilot(st);
    Road road;
    enum { Reckless, Caught, Careful } phase = Reckless;
    ScenarioHooks hooks;
    hooks.beforeFrame = [&](Engine& e) {
        GameObject* bus = e.Find("PlayerBus");
        CollectRiders* riders = bus ? bus->GetComponent<CollectRiders>() : nullptr;
        road.mostWanted = std::max(road.mostWanted, GameManager::WantedLevel);
        road.mostChasers = std::max(road.mostChasers, e.CountWithTag("cop"));
        if (road.washedAt > 0 && !road.checkedAfterWash) {
            road.checkedAfterWash = true;
            road.wantedAfter = GameManager::WantedLevel;
            road.progressAfter = CPICops::WantedProgress;
            road.navsAfter = CPICops::ActivePoliceNavs;
            road.copsAfter = e.CountWithTag("cop");
            road.copMenAfter = e.CountWithTag("copMan");
            if (GameObject* lf = e.Find("LevelFlow"))
                if (auto* gm = lf->GetComponentInChildren<GameManager>(true)) road.starsAfter = gm->WantedCount;
        }
        if (phase == Reckless && CPICops::WantedProgress >= 2) phase = Caught;
        if (phase == Caught && riders && riders->BusHealthValue < 1) {
            road.shotAt = e.timeExact();
            phase = Careful;
            pilot.settings().reckless = false;
        }
        if (road.washedAt < 0 && MissionsManager::WashMissionCount > 0) {
            road.washedAt = e.timeExact();
            road.healthAtWash = riders ? riders->BusHealthValue : 1;
        }
        if (phase == Caught) Stick(e, 0, 0);  // wait for the chasers
        else pilot.Step(e);
    };
    road.run = RunScenario(WorldOne(seed, 60 * 150), BUSLOAD_ASSETS_DIR, hooks);
    return road;
}

TEST(OffenceRoad, BurstsBringTwoChasersTheirOfficersShootAndTheCarWashClearsItAll) {
    Road r = PlayTheRoad(2);
    ASSERT_TRUE(r.run.ok) << r.run.error;
    EXPECT_GE(r.mostWanted, 0.385f) << "two stars from the reckless driver's bursts";
    EXPECT_GE(r.mostChasers, 2u) << "one chaser per star";
    ASSERT_GT(r.shotAt, 0) << "the officers' shots took health off";
    ASSERT_GT(r.washedAt, r.shotAt) << "the careful driver reached the car wash";
    EXPECT_LT(r.healthAtWash, 1.0f);
    ASSERT_TRUE(r.checkedAfterWash);
    EXPECT_EQ(r.wantedAfter, 0.0f);
    EXPECT_EQ(r.progressAfter, 0);
    EXPECT_EQ(r.navsAfter, 0);
    EXPECT_EQ(r.copsAfter, 0u) << "no chaser is left";
    EXPECT_EQ(r.copMenAfter, 0u) << "no officer is left";
    EXPECT_GE(r.starsAfter, 2) << "the star display keeps its stars after the wash";
    std::printf("wanted %.2f, chasers %zu, first hit at %.1f s, washed at %.1f s\n", r.mostWanted, r.mostChasers, r.shotAt,
                r.washedAt);
}

TEST(OffenceRoad, TheSameSeedGivesTheSameDump) {
    Road a = PlayTheRoad(2), b = PlayTheRoad(2);
    EXPECT_EQ(a.washedAt, b.washedAt);
    EXPECT_EQ(a.run.dump, b.run.dump);
}

// At one star (a burst adds 0.04 and crosses no threshold), the one chaser catches the standing
// bus; the bus backs off and comes back, its touch 0.8 s or more after the catch arms the car and
// its push into the armed car bursts it. The police-car mission counts one, and the spawner puts
// exactly one chaser back on the road, in the next frame.
TEST(OffenceRoad, ACaughtChaserIsArmedSmashedAndReplacedOnce) {
    enum { Waiting, Backing, Ramming, Done } stage = Waiting;
    Ref<GameObject> chaser;
    double caughtAt = -1, armedAt = -1, stageAt = -1;
    Vec3 carAt;
    int framesAfterBurst = -1;
    std::vector<size_t> copsAfterBurst;
    int copsCountAtBurst = -1;
    int progressBeforeBurst = -1, progressAfterBurst = -1;
    ScenarioHooks hooks;
    hooks.beforeFrame = [&](Engine& e) {
        const double now = e.timeExact();
        if (!GameManager::GameStarted) return;
        if (GameManager::WantedLevel == 0) GameManager::WantedLevel = 0.2f;
        GameObject* bus = e.Find("PlayerBus");
        if (!chaser)
            if (GameObject* c = e.FindWithTag("cop"); c && stage == Waiting) chaser = c;
        navDest* nd = chaser ? chaser->GetComponent<navDest>() : nullptr;
        if (nd && nd->DoOnce == 1 && caughtAt < 0) {
            caughtAt = now;
            carAt = chaser->position();
            stage = Backing;
            stageAt = now;
        }
        if (nd && nd->DoOnce == 2 && armedAt < 0) armedAt = now;
        if (stage == Ramming && chaser) progressBeforeBurst = CPICops::WantedProgress;
        if (stage == Ramming && !chaser && framesAfterBurst < 0) {
            framesAfterBurst = 0;
            copsCountAtBurst = MissionsManager::CopsMissionCount;
            stage = Done;
        }
        if (framesAfterBurst >= 0 && framesAfterBurst < 4) {
            copsAfterBurst.push_back(e.CountWithTag("cop"));
            progressAfterBurst = CPICops::WantedProgress;
            ++framesAfterBurst;
        }
        Vec3 dir{};
        if (stage == Backing) {
            dir = bus->position() - carAt;
            if (now - stageAt > 1.2) {
                stage = Ramming;
                stageAt = now;
            }
        } else if (stage == Ramming) {
            dir = carAt - bus->position();
        }
        dir.y = 0;
        if (dir.sqrMagnitude() > 0) dir = dir.normalized();
        Stick(e, dir.x == 0 ? 1e-3f : dir.x, dir.z == 0 ? 1e-3f : dir.z);
        if (stage == Waiting || stage == Done) Stick(e, 0, 0);
    };
    Json script = WorldOne(4, 0);
    script["prefs"] = {{"ints", {{"WantedTutSeen", 1}}}};
    script["steps"] = Json::array({{{"frames", 30}}, {{"press", "StartGameButton"}}, {{"frames", 60 * 60}}});
    MissionsManager::CopsMissionCount = 0;
    ScenarioResult r = RunScenario(script, BUSLOAD_ASSETS_DIR, hooks);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_GT(caughtAt, 0) << "the chaser caught the standing bus";
    ASSERT_GT(armedAt, 0) << "the touch after backing off armed it";
    EXPECT_GE(armedAt - caughtAt, 0.8) << "not within 0.8 s of the catch";
    ASSERT_EQ(framesAfterBurst, 4) << "the bus's push burst the armed chaser";
    EXPECT_EQ(copsCountAtBurst, 1) << "the police-car mission counts the burst";
    // The frame after the burst the spawner sees no chaser and makes one, seen from the next.
    ASSERT_EQ(copsAfterBurst.size(), 4u);
    EXPECT_EQ(copsAfterBurst[0], 0u);
    EXPECT_EQ(copsAfterBurst[1], 1u);
    EXPECT_EQ(copsAfterBurst[2], 1u) << "exactly one replacement";
    EXPECT_EQ(copsAfterBurst[3], 1u);
    // Read around the burst: what the standing bus meets in the rest of the minute is another matter.
    EXPECT_EQ(progressBeforeBurst, 1);
    EXPECT_EQ(progressAfterBurst, progressBeforeBurst) << "no threshold crossed by the burst";
}

}  // namespace
}  // namespace bl
