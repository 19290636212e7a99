// The spots beside the car wash where buses wedged. Wherever the navigation mesh leads, a bus
// must get: the bus is put at the spot and driven, joystick only, along the mesh's path toward
// the pavement beside a wash wall, as the autopilot and the rivals drive, and must reach the end
// of that path (the reachable point nearest the one asked for). While the mesh led between a wall
// end and a tree onto the strip between a wall and the buildings, narrower than a bus, the bus
// wedged at its mouth (World1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Scenario.h"
#include "platform/nav/Navigation.h"

namespace bl {
namespace {

std::string AssetsDir() {
    const char* env = std::getenv("BUSLOAD_ASSETS_DIR");
    return env && *env ? env : BUSLOAD_ASSETS_DIR;
}

float Flat(Vec3 a, Vec3 b) { return Distance(Vec3{a.x, 0, a.z}, Vec3{b.x, 0, b.z}); }

struct Gap {
    const char* what;
    const char* scene;
    int world, stage;
    Vec3 start;
    float yaw;
    Vec3 toward;  // on the pavement beside the wall
};

// World2 stage 2: where the autopilot stalled, by the east end of the wash's north wall.
// World1 stage 3: south of the wash's west wall, along which rivals crawled.
const Gap kGaps[] = {
    {"World2, the north wall's east end", "World2", 2, 2, {-23.6f, 2.339205f, -10.2f}, 270, {-31.7f, 2.039f, -8.4f}},
    {"World1, the west wall's south end", "World1", 1, 3, {9.4f, 2.339205f, 19.0f}, 0, {9.2f, 2.039f, 30.3f}},
};

class CarWashGap : public testing::TestWithParam<Gap> {};

TEST_P(CarWashGap, ABusDrivenAlongThePathGetsPast) {
    const Gap& g = GetParam();
    const int progress = (g.world - 1) * 4 + g.stage;
    Json script = {{"scene", g.scene}, {"seed", 3}, {"frameTime", 1.0 / 60.0}};
    script["prefs"] = {{"ints", {{"Progress", progress}, {"SubProgress", g.stage}, {"WorldProgress", g.world}}}};
    Json steps = Json::array({{{"frames", 20}}, {{"press", "StartGameButton"}}, {{"frames", 5}}});
    for (const char* rival : {"RivalBus1", "RivalBus2", "RivalBus3"})
        steps.push_back({{"set", "active"}, {"object", rival}, {"value", false}});
    steps.push_back({{"set", "position"}, {"object", "PlayerBus"}, {"value", {g.start.x, g.start.y, g.start.z}}});
    steps.push_back({{"set", "euler"}, {"object", "PlayerBus"}, {"value", {0, g.yaw, 0}}});
    steps.push_back({{"frames", 60 * 30}});
    script["steps"] = steps;

    bool placed = false;
    Vec3 goal;
    float nearest = 1e9f;
    double reachedAt = -1, placedAt = -1;
    ScenarioHooks hooks;
    hooks.beforeFrame = [&](Engine& e) {
        GameObject* bus = e.Find("PlayerBus");
        if (!bus || !GameManager::GameStarted) return;
        const Vec3 at = bus->position();
        if (!placed) {
            placed = Flat(at, g.start) < 0.5f;
            placedAt = e.timeExact();
            NavPath first;
            if (placed && Navigation::Of(e).CalculatePath(at, g.toward, first) && !first.corners.empty()) goal = first.corners.back();
            return;
        }
        nearest = std::min(nearest, Flat(at, goal));
        if (reachedAt < 0 && Flat(at, goal) < 1.5f) reachedAt = e.timeExact();
        // Toward the first corner of the path more than 2 m away, the last leg to its end.
        Vec3 aim = goal;
        NavPath path;
        if (Navigation::Of(e).CalculatePath(at, goal, path))
            for (size_t i = 1; i + 1 < path.corners.size(); ++i)
                if (Flat(at, path.corners[i]) > 2.0f) {
                    aim = path.corners[i];
                    break;
                }
        Vec3 d{aim.x - at.x, 0, aim.z - at.z};
        d = d.normalized();
        e.input().axisOverride["Horizontal"] = reachedAt < 0 ? d.x : 0.0f;
        e.input().axisOverride["Vertical"] = reachedAt < 0 ? d.z : 0.0f;
    };
    ScenarioResult r = RunScenario(script, AssetsDir(), hooks);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(placed) << "the bus was put at the gap";
    EXPECT_GE(reachedAt, 0) << g.what << ": stuck " << nearest << " m short of the path's end at " << goal.x << ", " << goal.z;
    if (reachedAt >= 0) {
        EXPECT_LT(reachedAt - placedAt, 20.0) << g.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Spots, CarWashGap, testing::ValuesIn(kGaps),
                         [](const testing::TestParamInfo<Gap>& i) { return std::string(i.param.scene); });

}  // namespace
}  // namespace bl
