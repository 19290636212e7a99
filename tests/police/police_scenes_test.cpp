// The police on the generated worlds, driven by the autopilot in the scenario runner: chased by
// two, the careful driver finds the car wash of every world and comes out clean; the reckless
// one rams trees; patrol cars roam the real waypoint graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "autopilot/Autopilot.h"
#include "economy/MissionsManager.h"
#include "platform/Scenario.h"
#include "people/Walker.h"
#include "police_fixture.h"

namespace bl::test {
namespace {

struct WorldCase {
    const char* scene;
    int world, firstLevel;
};
const WorldCase kWorlds[] = {{"World1", 1, 1},   {"World2", 2, 5},   {"World3", 3, 9},     {"World4", 4, 13},
                             {"World5", 5, 17},  {"World6", 6, 21},  {"Stage1Loop", 1, 25}};

Json Script(const WorldCase& w, int frames) {
    Json script = {{"scene", w.scene}, {"seed", 5}, {"frameTime", 1.0 / 60.0}};
    script["prefs"] = {{"ints", {{"Progress", w.firstLevel}, {"SubProgress", 1}, {"WorldProgress", w.world}}}};
    script["steps"] = Json::array({{{"frames", frames}}});
    return script;
}

// A level of the world, two thresholds passed at the start tap (so two chasers are owed), the
// careful autopilot at the wheel.
struct Chase {
    ScenarioResult run;
    bool messageShown = false;      // the wash's message while chased
    bool messageAfterWash = true;   // ... and a second after the wash
    double washedAt = -1;
    float wantedAfter = -1;
    int progressAfter = -1;
    int blowsAtWash = 0;  // walkers knocked down in the frame of the wash, one wanted step each
};

Chase RunChase(const WorldCase& w) {
    MissionsManager::WashMissionCount = 0;
    Autopilot pilot;
    Chase c;
    bool chased = false;
    int walkersDown = 0;
    ScenarioHooks hooks;
    hooks.beforeFrame = [&](Engine& e) {
        pilot.Step(e);
        int down = 0;
        for (Walker* wk : e.FindObjectsOfType<Walker>()) down += wk->Dead ? 1 : 0;
        if (!chased && GameManager::GameStarted) {
            chased = true;
            GameManager::WantedLevel = 0.4f;
        }
        const bool message = e.Find("LoseCopsMessage") != nullptr;  // active ones only
        if (c.washedAt < 0) c.messageShown = c.messageShown || message;
        if (c.washedAt < 0 && MissionsManager::WashMissionCount > 0) {
            c.washedAt = e.timeExact();
            c.wantedAfter = GameManager::WantedLevel;
            c.progressAfter = CPICops::WantedProgress;
            c.blowsAtWash = std::max(0, down - walkersDown);
        }
        walkersDown = down;
        if (c.washedAt > 0 && std::fabs(e.timeExact() - c.washedAt - 1.0) < 0.01) c.messageAfterWash = message;
    };
    c.run = RunScenario(Script(w, 60 * 90), BUSLOAD_ASSETS_DIR, hooks);
    return c;
}

class ChasedToTheWash : public testing::TestWithParam<WorldCase> {};

TEST_P(ChasedToTheWash, TheCarefulAutopilotDrivesThroughTheCarWashAndComesOutClean) {
    Chase c = RunChase(GetParam());
    ASSERT_TRUE(c.run.ok) << c.run.error;
    ASSERT_GT(c.washedAt, 0) << GetParam().scene << ": the car wash was not reached in 90 s";
    EXPECT_LT(c.washedAt, 30.0) << "it heads for the wash, not past it by chance";
    EXPECT_TRUE(c.messageShown);
    EXPECT_FALSE(c.messageAfterWash);
    // Cleared; a walker the bus or a chaser knocks down in that same frame still counts its step.
    EXPECT_EQ(c.wantedAfter, static_cast<float>(c.blowsAtWash) * GameManager::wantedIncreaseAmount);
    EXPECT_LE(c.blowsAtWash, 1);
    EXPECT_EQ(c.progressAfter, 0);
    // The wash stands on a street, so later passes on the way to passengers count too.
    EXPECT_GE(MissionsManager::WashMissionCount, 1);
    EXPECT_EQ(c.run.dump["prefs"]["ints"].value("MissionCountWash", 0), MissionsManager::WashMissionCount);
    std::printf("%s: washed at %.1f s\n", GetParam().scene, c.washedAt);
}

TEST(ChasedToTheWashTwice, TheSameSeedGivesTheSameDump) {
    Chase a = RunChase(kWorlds[0]), b = RunChase(kWorlds[0]);
    EXPECT_EQ(a.washedAt, b.washedAt);
    EXPECT_EQ(a.run.dump, b.run.dump);
}

INSTANTIATE_TEST_SUITE_P(Worlds, ChasedToTheWash, testing::ValuesIn(kWorlds),
                         [](const testing::TestParamInfo<WorldCase>& i) { return std::string(i.param.scene); });

// Counts the player bus's contacts with the object it is put on (a tree, a police car).
class TreeProbe : public Component {
public:
    int hits = 0;
    // Objects hit, kept outside the probe: a tree the bus rams bursts and takes its probe along.
    std::set<uint64_t>* hitObjects = nullptr;
    void OnCollision(const Collision& c) override {
        // Only while the level is played: a car may run into the bus standing after a win.
        if (c.gameObject && c.gameObject->name() == "PlayerBus" && GameManager::GameStarted && !GameManager::LevelPassed) {
            ++hits;
            if (hitObjects) hitObjects->insert(gameObject()->serial());
        }
    }
    BL_COMPONENT(TreeProbe)
};
void TreeProbe::Describe(TypeBuilder<TreeProbe>&) {}
BL_REGISTER(TreeProbe)

TEST(RecklessAutopilot, RamsTheTreesItPassesWhereTheCarefulOneStaysClear) {
    // Count the trees the bus drove into (each one it rams bursts).
    auto treesRammed = [](bool reckless) {
        Autopilot::Settings s;
        s.reckless = reckless;
        Autopilot pilot(s);
        std::set<uint64_t> rammed;
        size_t probed = 0;
        ScenarioHooks hooks;
        hooks.afterLoad = [&](Engine& e) {
            for (auto& t : e.Find("Trees")->children()) {
                Add<TreeProbe>(e, t.get())->hitObjects = &rammed;
                ++probed;
            }
        };
        hooks.beforeFrame = [&](Engine& e) { pilot.Step(e); };
        ScenarioResult r = RunScenario(Script(kWorlds[0], 60 * 40), BUSLOAD_ASSETS_DIR, hooks);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_GT(probed, 0u);
        return static_cast<int>(rammed.size());
    };
    const int reckless = treesRammed(true), careful = treesRammed(false);
    std::printf("trees rammed in 40 s: reckless %d, careful %d\n", reckless, careful);
    EXPECT_GE(reckless, 5);
    EXPECT_LE(careful, 1);
}

TEST(CarefulAutopilot, SteersRoundPatrolCars) {
    // Every police group parked on the roads of World1; count the patrol cars the bus bumps
    // into, side by side with the same runs steering by the paths alone. (Which cars a run meets
    // depends on every draw of the level, so the count itself moves with the content.)
    auto bumpsWith = [](bool avoid, int seed) {
        Autopilot::Settings st;
        st.avoidPolice = avoid;
        Autopilot pilot(st);
        std::vector<TreeProbe*> probes;
        ScenarioHooks hooks;
        hooks.afterLoad = [&](Engine& e) {
            for (const char* g : {"MapPolice1", "MapPolice2", "MapPolice3"}) {
                GameObject* group = e.Find(g, true);
                group->SetActive(true);
                for (auto& car : group->children()) {
                    // Parked where they start: a bump is then the bus driving into a car, not a
                    // car driving into the bus from behind.
                    car->GetComponent<MoveToWaypoint>()->policeDriveSpeed = 0;
                    probes.push_back(Add<TreeProbe>(e, car.get()));
                }
            }
        };
        hooks.beforeFrame = [&](Engine& e) { pilot.Step(e); };
        Json script = Script({"World1", 1, 4}, 60 * 60);
        script["seed"] = seed;
        ScenarioResult r = RunScenario(script, BUSLOAD_ASSETS_DIR, hooks);
        EXPECT_TRUE(r.ok) << r.error;
        int bumps = 0;
        for (TreeProbe* p : probes) bumps += p->hits;
        return bumps;
    };
    int careful = 0, plain = 0;
    for (int seed : {1, 2, 3, 4}) {
        careful += bumpsWith(true, seed);
        plain += bumpsWith(false, seed);
    }
    std::printf("patrol cars bumped in four minutes: %d steering round them, %d by the paths alone\n", careful, plain);
    EXPECT_LT(careful, plain);
}

// World 4's fourth stage on the loop, seed 572: a chaser's officer whose place is out of its
// reach stands still for good, solid and not yet vulnerable, right on the way to the blue ring.
// Driving through it by the paths pinned the bus there (no delivery for minutes; the level took
// 349 s); the autopilot steers round an officer like round a person on foot and wins at once.
TEST(CarefulAutopilot, SteersRoundAnOfficerStandingInTheWay) {
    Json script = {{"scene", 0}, {"seed", 572}, {"frameTime", 1.0 / 60.0}};
    script["prefs"] = {{"ints", {{"Progress", 568}, {"SubProgress", 4}, {"WorldProgress", 4}, {"LoopStarted", 1}}}};
    script["steps"] = Json::array({{{"until", "GameManager.LevelPassed"}, {"maxFrames", 60 * 200}}, {{"frames", 2}}});
    Autopilot pilot;
    ScenarioResult r = RunScenario(script, BUSLOAD_ASSETS_DIR, pilot.hooks());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(pilot.summary().result, "won") << pilot.SummaryLine();
    EXPECT_LT(pilot.summary().gameTime, 200.0) << pilot.SummaryLine();
}

TEST(PatrolCars, RoamTheWaypointGraphOfWorldOne) {
    Engine eng(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 4, .quietErrors = true});
    eng.loadBuildList();
    eng.LoadSceneNow("scenes/World1.json");
    GameObject* group = eng.Find("MapPolice1", true);
    ASSERT_TRUE(group);
    group->SetActive(true);
    for (int f = 0; f < 3; ++f) eng.Frame(1.0f / 60);
    EXPECT_FALSE(eng.Find("StandardCops", true)->activeSelf()) << "the spawner switches the standard police off";
    std::vector<MoveToWaypoint*> cars;
    std::vector<std::vector<GameObject*>> routes;
    for (auto& c : group->children()) {
        cars.push_back(c->GetComponent<MoveToWaypoint>());
        ASSERT_TRUE(cars.back()) << c->name();
        routes.push_back({cars.back()->CurrentWayRequired.get()});
    }
    // A car re-routes from whichever marker it touches: each new target is linked from a marker
    // the car is at when it changes.
    auto linkedFromHere = [&](GameObject* car, GameObject* next) {
        for (GameObject* m : eng.FindGameObjectsWithTag("wayPoint")) {
            Vec3 d = m->position() - car->position();
            if (d.x * d.x + d.z * d.z > 5.0f * 5.0f) continue;
            for (const auto& l : m->GetComponent<WaypointLinked>()->LinkedWays)
                if (l.get() == next) return true;
        }
        return false;
    };
    for (int f = 0; f < 60 * 40; ++f) {
        eng.Frame(1.0f / 60);
        for (size_t k = 0; k < cars.size(); ++k) {
            GameObject* next = cars[k]->CurrentWayRequired.get();
            if (next == routes[k].back()) continue;
            EXPECT_TRUE(linkedFromHere(cars[k]->gameObject(), next)) << "car " << k << " -> " << next->name();
            routes[k].push_back(next);
        }
    }
    for (size_t k = 0; k < cars.size(); ++k) {
        EXPECT_GE(routes[k].size(), 4u) << "car " << k << " passes several crossings in 40 s";
        EXPECT_FLOAT_EQ(cars[k]->gameObject()->position().y, 2.0f);
    }
    EXPECT_TRUE(eng.log().errors().empty());
}

}  // namespace
}  // namespace bl::test
