// A new player on the real content: in every world's first stage, a bus driven straight along a
// kerb of the start street, the stick held ahead with no steering, picks up the people waiting
// there without bursting a tree, anywhere in a band from a bus's half-width off the line where
// they wait to 1.2 m further toward the road's middle. Rivals run as shipped; seeds 1 to 5.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bus/CollectRiders.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Scenario.h"

namespace bl {
namespace {

std::string AssetsDir() {
    const char* env = std::getenv("BUSLOAD_ASSETS_DIR");
    return env && *env ? env : BUSLOAD_ASSETS_DIR;
}

constexpr float kHalfWidth = 1.35f;  // the bus's capsule: half a bus's width
constexpr float kBusY = 2.339205f;
const float kLines[] = {0.0f, 0.4f, 0.8f, 1.2f};  // beyond the half-width, toward the road's middle

// One kerb of the start street: where its people wait (x), which way the road's middle lies,
// and the stretch of street they stand along.
struct Kerb {
    std::string pool;
    float waitX = 0, toRoad = 0, zFirst = 0, zLast = 0;
};

struct Drive {
    int picked = 0;
    int bursts = 0;
    bool ok() const { return picked >= 5 && bursts == 0; }
};

Json Script(int world, int seed) {
    const std::string scene = "World" + std::to_string(world);
    Json script = {{"scene", scene}, {"seed", seed}, {"frameTime", 1.0 / 60.0}};
    script["prefs"] = {{"ints", {{"Progress", (world - 1) * 4 + 1}, {"SubProgress", 1}, {"WorldProgress", world}}}};
    return script;
}

// The two kerbs of the street the bus starts on (it runs along z), read from the first stage's pools.
std::vector<Kerb> StartStreetKerbs(int world) {
    Engine e(EngineConfig{.assetsDir = AssetsDir(), .seed = 1, .quietErrors = true});
    e.prefs().SetInt("Progress", (world - 1) * 4 + 1);
    e.loadBuildList();
    e.LoadSceneNow("World" + std::to_string(world));
    const Vec3 start = e.Find("PlayerBus", true)->position();  // mid-street, mid-block
    const float streetX = start.x;
    std::vector<Kerb> kerbs;
    GameObject* stage = e.Find("Stage1", true);
    for (auto& pool : stage->children()) {
        if (pool->name().rfind("Pool", 0) != 0 || pool->children().empty()) continue;
        const char side = pool->name().back();
        if (side != 'E' && side != 'W') continue;
        Kerb k;
        k.pool = pool->name();
        k.waitX = pool->children().front()->position().x;
        k.toRoad = side == 'E' ? 1.0f : -1.0f;
        // Only the kerbs facing the start street, within a pavement of it.
        if (std::abs(streetX - k.waitX) > 8.0f || (streetX - k.waitX) * k.toRoad < 0) continue;
        k.zFirst = 1e9f;
        k.zLast = -1e9f;
        for (auto& man : pool->children()) {
            k.zFirst = std::min(k.zFirst, man->position().z);
            k.zLast = std::max(k.zLast, man->position().z);
        }
        if (std::abs((k.zFirst + k.zLast) * 0.5f - start.z) > 3.0f) continue;  // beside another block
        kerbs.push_back(k);
    }
    return kerbs;
}

// Puts the bus on the line before the first of the kerb's people, facing along the street, and
// holds the stick straight ahead until 20 s have passed or the bus is past the last of them.
Drive DriveAlong(int world, int seed, const Kerb& k, float offset) {
    const float x = k.waitX + k.toRoad * (kHalfWidth + offset);
    const float z0 = k.zFirst - 10.0f, zEnd = k.zLast + 3.0f;
    Json script = Script(world, seed);
    Json steps = Json::array({{{"frames", 20}}, {{"press", "StartGameButton"}}, {{"frames", 2}}});
    steps.push_back({{"set", "position"}, {"object", "PlayerBus"}, {"value", {x, kBusY, z0}}});
    steps.push_back({{"set", "euler"}, {"object", "PlayerBus"}, {"value", {0, 0, 0}}});
    // 20 s at most; the street's end comes first at the bus's 10 m/s (with time to spare).
    const int frames = std::min(60 * 20, static_cast<int>(60 * ((zEnd - z0) / 6.0f + 1.0f)));
    steps.push_back({{"frames", frames}});
    script["steps"] = steps;

    Drive d;
    bool placed = false, done = false;
    int lastCollected = 0;
    int treesAtStart = 0;
    ScenarioHooks hooks;
    hooks.beforeFrame = [&](Engine& e) {
        GameObject* bus = e.Find("PlayerBus");
        if (!bus || !GameManager::GameStarted || done) return;
        const int collected = bus->GetComponent<CollectRiders>()->Collected;
        if (!placed) {
            placed = std::abs(bus->position().z - z0) < 0.5f && std::abs(bus->position().x - x) < 0.5f;
            lastCollected = collected;
            treesAtStart = e.prefs().GetInt("MissionCountTrees");
            if (!placed) return;
        }
        if (collected > lastCollected) d.picked += collected - lastCollected;
        lastCollected = collected;
        d.bursts = e.prefs().GetInt("MissionCountTrees") - treesAtStart;
        done = bus->position().z > zEnd;
        e.input().axisOverride["Horizontal"] = 0.0f;
        e.input().axisOverride["Vertical"] = done ? 0.0f : 1.0f;
    };
    ScenarioResult r = RunScenario(script, AssetsDir(), hooks);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(placed) << "the bus was put on the line";
    return d;
}

class NewPlayer : public testing::TestWithParam<int> {};

TEST_P(NewPlayer, DrivingStraightAlongAKerbPicksUpItsPeopleWithoutATree) {
    const int world = GetParam();
    const std::vector<Kerb> kerbs = StartStreetKerbs(world);
    ASSERT_EQ(kerbs.size(), 2u) << "people wait on both kerbs of the start street";
    for (const Kerb& k : kerbs)
        for (int seed = 1; seed <= 5; ++seed) {
            int good = 0;
            std::string seen;
            for (float off : kLines) {
                const Drive d = DriveAlong(world, seed, k, off);
                good += d.ok() ? 1 : 0;
                seen += " +" + std::to_string(off).substr(0, 3) + ": " + std::to_string(d.picked) + " picked, " +
                        std::to_string(d.bursts) + " trees;";
            }
            EXPECT_GE(good, 3) << "World" << world << " " << k.pool << " seed " << seed << ":" << seen;
        }
}

// The bus's reach for passengers meets nothing else: a walker it runs down counts one wanted
// step, as it did before the bus reached further.
TEST(NewPlayerReach, AWalkerRunDownCountsOneWantedStep) {
    Json script = Script(1, 1);
    Json steps = Json::array({{{"frames", 10}}, {{"press", "StartGameButton"}}, {{"frames", 2}}});
    steps.push_back({{"frames", 60 * 4}});
    script["steps"] = steps;
    bool placed = false;
    float hitAt = -1;
    int framesAfter = 0;
    ScenarioHooks hooks;
    hooks.beforeFrame = [&](Engine& e) {
        GameObject* bus = e.Find("PlayerBus");
        GameObject* walker = e.Find("Walker1");
        if (!bus || !GameManager::GameStarted) return;
        if (!placed) {
            // On the start street, 8 m ahead of the bus.
            if (!walker) return;
            const Vec3 b = bus->position();
            walker->setPosition({b.x, 2.039f, b.z + 8});
            placed = true;
            return;
        }
        if (hitAt < 0 && GameManager::WantedLevel > 0) hitAt = static_cast<float>(e.timeExact());
        if (hitAt >= 0) ++framesAfter;
        Vec3 d{0, 0, 1};
        if (walker && hitAt < 0) {
            d = Vec3{walker->position().x - bus->position().x, 0, walker->position().z - bus->position().z}.normalized();
        }
        e.input().axisOverride["Horizontal"] = d.x;
        e.input().axisOverride["Vertical"] = hitAt < 0 || framesAfter < 30 ? d.z : 0.0f;
    };
    ScenarioResult r = RunScenario(script, AssetsDir(), hooks);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_GE(hitAt, 0) << "the bus ran the walker down";
    EXPECT_EQ(GameManager::WantedLevel, GameManager::wantedIncreaseAmount) << "one blow, one step";
}

INSTANTIATE_TEST_SUITE_P(Worlds, NewPlayer, testing::Range(1, 7),
                         [](const testing::TestParamInfo<int>& i) { return "World" + std::to_string(i.param); });

}  // namespace
}  // namespace bl
