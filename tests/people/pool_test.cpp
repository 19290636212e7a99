// The roadside passenger pool: the share hidden at start (single precision, half to even,
// kept within the pool), the refill threshold, and when the checks run.
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>

#include "people/MultiChoiceOnOff.h"
#include "platform/Engine.h"
#include "platform/Scenario.h"
#include "support/TempPath.h"

namespace bl {
namespace {

struct Pool {
    Engine eng{EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}};
    std::vector<GameObject*> people;
    MultiChoiceOnOff* pool = nullptr;

    explicit Pool(int n, float share = 0.3f) {
        GameObject* root = eng.CreateObject("Pool");
        pool = static_cast<MultiChoiceOnOff*>(eng.AddComponent(root, MultiChoiceOnOff::StaticType()));
        pool->percentageToDeactivate = share;
        for (int i = 0; i < n; ++i) {
            people.push_back(eng.CreateObject("Passenger" + std::to_string(i)));
            pool->gameObjectsArray.push_back(people.back());
        }
    }
    int inactive() const {
        int c = 0;
        for (auto* p : people) c += p->activeSelf() ? 0 : 1;
        return c;
    }
    // Leaves exactly `count` passengers hidden, the first ones.
    void hideFirst(int count) {
        for (size_t i = 0; i < people.size(); ++i) people[i]->SetActive(static_cast<int>(i) >= count);
    }
    // Runs 0.1 s frames until the game time reaches t (the checks fall on frame times, so the
    // tests aim between them).
    void runUntil(float t) {
        while (eng.time() < t) eng.Frame(0.1f);
    }
};

TEST(PassengerPool, HidesItsShareAtStart) {
    struct Case {
        int n;
        float share;
        int hidden;
    };
    // 0.3 x 15 = 4.5 rounds to 4, 0.3 x 5 = 1.5 to 2 (half to even); shares outside [0, 1]
    // hide the whole pool or nothing, and the draw always ends.
    for (Case c : {Case{10, 0.3f, 3}, Case{15, 0.3f, 4}, Case{5, 0.3f, 2}, Case{1, 0.3f, 0}, Case{0, 0.3f, 0},
                   Case{8, 1.0f, 8}, Case{8, 2.5f, 8}, Case{8, -0.5f, 0}}) {
        Pool p(c.n, c.share);
        p.eng.Frame(0.02f);
        EXPECT_EQ(p.inactive(), c.hidden) << c.n << " passengers, share " << c.share;
    }
}

TEST(PassengerPool, ShareCountRoundsInSinglePrecisionHalfToEven) {
    EXPECT_EQ(MultiChoiceOnOff::HiddenCount(0.3f, 15), 4);
    EXPECT_EQ(MultiChoiceOnOff::HiddenCount(0.3f, 5), 2);
    EXPECT_EQ(MultiChoiceOnOff::HiddenCount(0.5f, 5), 2);  // 2.5 -> 2
    EXPECT_EQ(MultiChoiceOnOff::HiddenCount(0.5f, 7), 4);  // 3.5 -> 4
    EXPECT_EQ(MultiChoiceOnOff::HiddenCount(std::nanf(""), 7), 0);
}

TEST(PassengerPool, RefillsAtSevenOfTenButNotAtSix) {
    Pool p(10);
    p.eng.Frame(0.1f);
    const float started = p.eng.time();
    ASSERT_EQ(p.inactive(), 3);

    p.hideFirst(6);
    p.runUntil(started + 30.15f);
    EXPECT_EQ(p.inactive(), 6) << "6 of 10 is below the 0.7 threshold";

    p.hideFirst(7);
    p.runUntil(started + 34.85f);
    EXPECT_EQ(p.inactive(), 7) << "the next check is 5 s after the first";
    p.runUntil(started + 35.15f);
    EXPECT_EQ(p.inactive(), 3) << "all shown, then a fresh 3 hidden";
}

TEST(PassengerPool, NoCheckBeforeThirtySeconds) {
    Pool p(10);
    p.eng.Frame(0.1f);
    const float started = p.eng.time();
    p.hideFirst(10);
    p.runUntil(started + 29.85f);
    EXPECT_EQ(p.inactive(), 10);
    p.runUntil(started + 30.15f);
    EXPECT_EQ(p.inactive(), 3);
    p.hideFirst(9);
    p.runUntil(started + 35.15f);
    EXPECT_EQ(p.inactive(), 3);
}

TEST(PassengerPool, InactiveShareIsCountedByOwnActiveFlag) {
    Pool p(4);
    GameObject* parent = p.eng.CreateObject("Hidden parent");
    parent->SetActive(false);
    p.people[0]->SetParent(parent);  // inactive in the hierarchy, but its own flag is on
    p.people[1]->SetActive(false);
    EXPECT_TRUE(p.pool->CheckInactivePercentage(p.pool->gameObjectsArray, 0.25f));
    EXPECT_FALSE(p.pool->CheckInactivePercentage(p.pool->gameObjectsArray, 0.5f));
    EXPECT_FALSE(p.pool->CheckInactivePercentage({}, 0.0f)) << "an empty pool never refills";
}

// The pool draws from a clock-seeded generator; a scenario run pins that clock to its seed, so a
// script replays with the same passengers hidden.
TEST(PassengerPool, ScenarioWithTheSameSeedHidesTheSamePassengers) {
    namespace fs = std::filesystem;
    const fs::path dir = test::MakeTempDir("bl_pool_");
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/Pool.json"]})";
    Json objects = Json::array(), refs = Json::array();
    for (int i = 0; i < 20; ++i) {
        objects.push_back({{"id", "p" + std::to_string(i)}, {"name", "P" + std::to_string(i)}});
        refs.push_back({{"ref", "p" + std::to_string(i)}});
    }
    objects.push_back({{"name", "Pool"},
                       {"components", Json::array({{{"type", "MultiChoiceOnOff"}, {"fields", {{"gameObjectsArray", refs}}}}})}});
    std::ofstream(dir / "scenes/Pool.json") << Json{{"format", "busload-scene"}, {"name", "Pool"}, {"objects", objects}}.dump();

    auto hidden = [&](uint64_t seed) {
        Json script = {{"scene", 0}, {"seed", seed}, {"frameTime", 0.02}, {"steps", Json::array({{{"frames", 2}}})}};
        ScenarioResult r = RunScenario(script, dir.string());
        EXPECT_TRUE(r.ok) << r.error;
        std::string out;
        for (auto& o : r.dump["objects"])
            if (o["activeSelf"] == false) out += o["name"].get<std::string>() + " ";
        return out;
    };
    const std::string first = hidden(11);
    EXPECT_EQ(std::count(first.begin(), first.end(), ' '), 6);
    EXPECT_EQ(hidden(11), first);
    EXPECT_NE(hidden(12), first);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace bl
