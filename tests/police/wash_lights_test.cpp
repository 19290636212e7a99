// The car wash (repaint, police cleared, mission counted, spray and message) and the flashing
// light bars.
#include <gtest/gtest.h>

#include "economy/MissionsManager.h"
#include "police/CopLights.h"
#include "police_fixture.h"

namespace bl::test {
namespace {

struct Wash : WashRig {
    explicit Wash(int paints = 3) : WashRig(paints) {
        MissionsManager::WashMissionCount = 0;
        frames(1);
    }
    int washes() { return eng.prefs().GetInt("MissionCountWash"); }
};

TEST(CarWash, APassWithNoPoliceRepaintsCountsAndSpraysForThreeSeconds) {
    Wash w;
    w.eng.prefs().SetInt("MissionCountWash", 4);
    w.enter(w.bus);
    EXPECT_EQ(w.bodyRenderer->sharedMaterial, w.mats[1]);
    EXPECT_EQ(MissionsManager::WashMissionCount, 1);
    EXPECT_EQ(w.washes(), 5);
    EXPECT_TRUE(w.splash->activeSelf());
    // A second pass while the spray runs is ignored.
    w.advance(2.9f);
    w.enter(w.bus);
    EXPECT_EQ(MissionsManager::WashMissionCount, 1);
    EXPECT_EQ(w.bodyRenderer->sharedMaterial, w.mats[1]);
    w.advance(0.2f);
    EXPECT_FALSE(w.splash->activeSelf());
    // After it the next pass counts again, and the paints go round.
    w.enter(w.bus);
    w.advance(3.1f);
    w.enter(w.bus);
    EXPECT_EQ(MissionsManager::WashMissionCount, 3);
    EXPECT_EQ(w.washes(), 7);
    EXPECT_EQ(w.bodyRenderer->sharedMaterial, w.mats[0]);
}

TEST(CarWash, OnlyThePlayerBusIsWashed) {
    Wash w;
    GameObject* rival = w.eng.CreateObject("AiBus");
    rival->setTag("AiBus");
    Add<BoxCollider>(w.eng, rival);
    GameManager::WantedLevel = 0.5f;
    w.frames(2);
    w.enter(rival);
    w.frames(2);
    EXPECT_EQ(MissionsManager::WashMissionCount, 0);
    EXPECT_FALSE(w.splash->activeSelf());
    EXPECT_EQ(w.copCount(), 2u);
    EXPECT_FLOAT_EQ(GameManager::WantedLevel, 0.5f);
    EXPECT_EQ(w.bodyRenderer->sharedMaterial, w.mats[0]);
}

TEST(CarWash, AWashAtThreeStarsClearsThePoliceUntilTheNextThreshold) {
    Wash w;
    GameObject* officer = w.eng.CreateObject("Officer");
    officer->setTag("copMan");
    GameManager::WantedLevel = 0.61f;
    w.frames(1);
    EXPECT_TRUE(w.message->activeSelf());  // on at the wash's first frame with police after the bus
    w.frames(1);
    ASSERT_EQ(w.copCount(), 3u);
    w.enter(w.bus);
    EXPECT_EQ(GameManager::WantedLevel, 0.0f);
    EXPECT_EQ(CPICops::WantedProgress, 0);
    EXPECT_EQ(CPICops::ActivePoliceNavs, 0);
    w.frames(1);
    EXPECT_EQ(w.copCount(), 0u);
    EXPECT_EQ(w.eng.CountWithTag("copMan"), 0u);
    EXPECT_FALSE(w.message->activeSelf());
    w.frames(20);
    EXPECT_EQ(w.copCount(), 0u);  // no replacements for the washed-away chasers
    for (int k = 0; k < 4; ++k) w.offence();
    w.frames(2);
    EXPECT_EQ(w.copCount(), 0u);
    w.offence();  // the fifth offence since the wash reaches 0.185 again
    w.frames(2);
    EXPECT_EQ(w.copCount(), 1u);
    EXPECT_TRUE(w.message->activeSelf());
}

TEST(CarWash, ABusWithoutPaintsIsStillCleanedAndCounted) {
    Wash w(0);
    GameManager::WantedLevel = 0.4f;
    w.frames(2);
    ASSERT_EQ(w.copCount(), 2u);
    w.enter(w.bus);
    w.advance(3.1f);
    w.enter(w.bus);
    w.frames(1);
    EXPECT_EQ(w.copCount(), 0u);
    EXPECT_EQ(CPICops::WantedProgress, 0);
    EXPECT_EQ(MissionsManager::WashMissionCount, 2);
    EXPECT_EQ(w.bodyRenderer->sharedMaterial, nullptr);
    EXPECT_EQ(w.errorsContaining("MatCols is empty"), 1u);
}

// A "PlayerBus" without its paint behaviour: the wash says so once, counts for the mission
// every time, and the police it cannot shake off stay.
TEST(CarWash, ABusWithoutItsPaintBehaviourIsCountedAndSaysSoOnce) {
    Wash w;
    w.bus->setName("PaintedBus");
    GameObject* bare = w.eng.CreateObject("PlayerBus");
    bare->setTag("bus");
    Add<BoxCollider>(w.eng, bare);
    GameManager::WantedLevel = 0.4f;
    w.frames(2);
    ASSERT_EQ(w.copCount(), 2u);
    w.enter(bare);
    w.advance(3.1f);
    w.enter(bare);
    w.frames(1);
    EXPECT_EQ(MissionsManager::WashMissionCount, 2);
    EXPECT_EQ(w.washes(), 2);
    EXPECT_TRUE(w.splash->activeSelf());
    EXPECT_EQ(w.copCount(), 2u);
    EXPECT_FLOAT_EQ(GameManager::WantedLevel, 0.4f);
    EXPECT_EQ(w.bodyRenderer->sharedMaterial, w.mats[0]) << "the other bus is not repainted";
    EXPECT_EQ(w.errorsContaining("\"PlayerBus\" has no ColorChange"), 1u);
}

TEST(LightBar, RedAndBlueTakeTurnsEveryTwoTenthsOfASecond) {
    Engine eng(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .quietErrors = true});
    GameObject* bar = eng.CreateObject("LightBar");
    GameObject* lamps[4];
    const char* names[4] = {"RedLight", "RedGlow", "BlueLight", "BlueGlow"};
    for (int i = 0; i < 4; ++i) lamps[i] = eng.CreateObject(names[i], bar);  // all lit in the scene
    auto* lights = Add<CopLights>(eng, bar);
    lights->RedLight = lamps[0];
    lights->RedGlow = lamps[1];
    lights->BlueLight = lamps[2];
    lights->BlueGlow = lamps[3];
    auto state = [&] {
        std::string s;
        for (GameObject* l : lamps) s += l->activeSelf() ? '1' : '0';
        return s;
    };
    std::vector<std::string> seen;
    for (int f = 0; f < 100; ++f) {  // 1 s in 0.01 s frames
        eng.Frame(0.01f);
        if (f % 10 == 4) seen.push_back(state());  // at 0.05 s, 0.15 s, ...
    }
    // Lamps keep their scene states until the first switch at 0.2 s, which lights blue.
    EXPECT_EQ(seen, (std::vector<std::string>{"1111", "1111", "0011", "0011", "1100", "1100", "0011", "0011", "1100", "1100"}));
    EXPECT_EQ(eng.runningRoutines(lights, "LightChange"), 1u);
}

}  // namespace
}  // namespace bl::test
