// The rivals' release: from level 3 on, at the first tap, all three come out (active, detached
// from the group, where they stood); on level 2, or once the level is over, they stay put.
#include <gtest/gtest.h>

#include "level/GameManager.h"
#include "platform/Engine.h"
#include "rivals/BusGroupOn.h"

namespace bl {
namespace {

struct Group {
    // Assets come from the real directory, and quietErrors is on for this engine.
    Engine eng{EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .quietErrors = true}};
    GameObject* group = nullptr;
    GameObject* buses[3] = {};

    // The three GameManager flags are static and outlive an engine, so each group clears them
    // before its first frame; a flag left set by an earlier test would otherwise decide the
    // result. The level is in the prefs before the component is added.
    explicit Group(int level) {
        GameManager::GameStarted = GameManager::LevelFailed = GameManager::LevelPassed = false;
        eng.prefs().SetInt("Progress", level);
        group = eng.CreateObject("AiBuses");
        group->localPosition = {5, 0, 5};
        auto* on = static_cast<BusGroupOn*>(eng.AddComponent(group, BusGroupOn::StaticType()));
        for (int k = 0; k < 3; ++k) {
            buses[k] = eng.CreateObject("RivalBus" + std::to_string(k + 1), group);
            buses[k]->localPosition = {10.0f * static_cast<float>(k), 2.3f, 1};
            buses[k]->SetActive(false);
        }
        on->Bus1 = buses[0];
        on->Bus2 = buses[1];
        on->Bus3 = buses[2];
        eng.Frame(0.02f);
    }
    int out() const {
        int n = 0;
        // A bus counts as out only when it is both active and without a parent, so one switched on
        // but still under the group is not counted.
        for (GameObject* b : buses) n += b->activeInHierarchy() && b->parent() == nullptr;
        return n;
    }
};

TEST(RivalRelease, FromLevelThreeAllThreeComeOutWithTheFirstTapNotBefore) {
    Group g(3);
    g.eng.Frame(0.02f);
    EXPECT_EQ(g.out(), 0) << "not before the tap";
    GameManager::GameStarted = true;
    g.eng.Frame(0.02f);
    EXPECT_EQ(g.out(), 3);
    // The group stands at (5, 0, 5) and the third bus at (20, 2.3, 1) inside it, which makes (25,
    // 2.3, 6) in the world.
    EXPECT_EQ(g.buses[2]->position(), (Vec3{25, 2.3f, 6})) << "keeps its place in the world";
}

TEST(RivalRelease, StayInOnLevelTwoAndOnceTheLevelIsOver) {
    Group two(2);
    GameManager::GameStarted = true;
    two.eng.Frame(0.02f);
    EXPECT_EQ(two.out(), 0);
    for (bool* over : {&GameManager::LevelFailed, &GameManager::LevelPassed}) {
        Group g(5);
        // Has to follow the constructor, which clears this flag again.
        GameManager::GameStarted = true;
        *over = true;
        g.eng.Frame(0.02f);
        EXPECT_EQ(g.out(), 0);
        *over = false;
    }
    // Static state would carry over into whatever test runs next in this process.
    GameManager::GameStarted = false;
}

}  // namespace
}  // namespace bl
