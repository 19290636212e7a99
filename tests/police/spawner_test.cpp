// The police spawner: thresholds passed, one chaser each, replacements, spawn points, and the
// content faults that must draw nothing.
#include <gtest/gtest.h>

#include "police_fixture.h"

namespace bl::test {
namespace {

// Runs the chaser spawner frame by frame and compares its counters with the chasers in the scene.
// A rising wanted level passes thresholds at 0.185, 0.385, 0.6, 0.8 and 1.0, and each one raises
// WantedProgress and creates a chaser. ActivePoliceNavs is counted at the start of a frame's work,
// so it trails the scene by a frame, and a count below the progress leads to a replacement. The
// level and both counters are static and outlive a rig, so the tests run one frame first to reset
// them.
bool AtASpawnPoint(const PoliceRig& r, const GameObject* c) {
    for (const GameObject* s : r.spawns)
        if (ApproxEqual(c->position(), s->position()) && Angle(c->rotation(), s->rotation()) < 0.01f) return true;
    return false;
}

TEST(Spawner, StartResetsCountersAndSwitchesOffTheStandardPolice) {
    PoliceRig r;
    // Stale values as an earlier level could leave them in the statics; the first frame must clear
    // both.
    CPICops::WantedProgress = 4;
    CPICops::ActivePoliceNavs = 2;
    r.frames(1);
    EXPECT_EQ(CPICops::WantedProgress, 0);
    EXPECT_EQ(CPICops::ActivePoliceNavs, 0);
    EXPECT_FALSE(r.standardCops->activeSelf());
    EXPECT_EQ(r.copCount(), 0u);
}

TEST(Spawner, InLevelOffencesPassTheThresholdsAtTheFifthTenthSixteenthTwentiethAndTwentyFifth) {
    PoliceRig r;
    r.frames(1);
    std::vector<int> chaserAt;
    size_t before = 0;
    for (int offence = 1; offence <= 30; ++offence) {
        r.offence();
        r.frames(1);
        const size_t now = r.copCount();
        ASSERT_LE(now, before + 1) << "offence " << offence << " created more than one chaser";
        if (now > before) chaserAt.push_back(offence);
        // Progress and creation happen in the same frame, so the two totals agree after every
        // offence.
        EXPECT_EQ(CPICops::WantedProgress, static_cast<int>(chaserAt.size())) << "offence " << offence;
        before = now;
    }
    // The gaps are 5, 5, 6, 4 and 5 offences: the third threshold falls at the sixteenth, not the
    // fifteenth.
    EXPECT_EQ(chaserAt, (std::vector<int>{5, 10, 16, 20, 25}));
    for (GameObject* c : r.cops()) {
        EXPECT_TRUE(AtASpawnPoint(r, c));
        EXPECT_EQ(c->parent(), nullptr);
        EXPECT_EQ(c->name(), "PoliceNavigator");
    }
    // Only five thresholds exist: nothing more at any wanted level.
    GameManager::WantedLevel = 3;
    r.frames(5);
    EXPECT_EQ(r.copCount(), 5u);
    EXPECT_EQ(CPICops::ActivePoliceNavs, 5);
}

TEST(Spawner, EachThresholdIsReachedAtItsExactValue) {
    // Table: wanted level set before the frame -> thresholds passed in that frame.
    struct Case {
        float wanted;
        int progress;
    } cases[] = {{0.18499999f, 0}, {0.185f, 1}, {0.385f, 2}, {0.59999996f, 2}, {0.6f, 3}, {0.8f, 4}, {0.99999994f, 4}, {1.0f, 5}};
    for (const Case& c : cases) {
        // A fresh rig per case makes each jump start from progress 0. So 0.8 has to pass four
        // thresholds in one frame, while 0.59999996, just under 0.6, stops at 2.
        PoliceRig r;
        r.frames(1);
        GameManager::WantedLevel = c.wanted;
        r.frames(1);
        EXPECT_EQ(CPICops::WantedProgress, c.progress) << "wanted " << c.wanted;
        r.frames(1);
        EXPECT_EQ(r.copCount(), static_cast<size_t>(c.progress)) << "wanted " << c.wanted;
    }
}

TEST(Spawner, TestStartAtPointEightCreatesFourChasersInTheFirstFrame) {
    // The level comes from the rig's test start and is never written here; 0.8 passes 0.185,
    // 0.385, 0.6 and 0.8, hence four.
    PoliceRig r({.gameManager = true, .isTest = true, .testWanted = 0.8f});
    r.frames(1);
    EXPECT_FLOAT_EQ(GameManager::WantedLevel, 0.8f);
    EXPECT_EQ(CPICops::WantedProgress, 4);
    EXPECT_EQ(r.copCount(), 4u);
    EXPECT_EQ(CPICops::ActivePoliceNavs, 0);  // counted from the next frame on
    r.frames(1);
    EXPECT_EQ(CPICops::ActivePoliceNavs, 4);
    EXPECT_EQ(r.copCount(), 4u);  // and no replacement for them
}

TEST(Spawner, ASmashedChaserIsReplacedExactlyOnceInTheNextFrame) {
    PoliceRig r;
    r.frames(1);
    GameManager::WantedLevel = 0.6f;
    r.frames(3);
    ASSERT_EQ(r.copCount(), 3u);
    GameObject* smashed = r.cops()[1];
    r.eng.Destroy(smashed);
    r.frames(1);  // the destruction takes effect at the end of this frame
    ASSERT_EQ(r.copCount(), 2u);
    r.frames(1);  // the first frame that counts two creates one
    // The counter was taken before the replacement was created, so it reads 2 while three chasers
    // exist.
    EXPECT_EQ(CPICops::ActivePoliceNavs, 2);
    EXPECT_EQ(r.copCount(), 3u);
    r.frames(10);
    EXPECT_EQ(r.copCount(), 3u);
    EXPECT_EQ(CPICops::ActivePoliceNavs, 3);
    // A replacement fills a gap without passing a threshold, so the progress stays at 3.
    EXPECT_EQ(CPICops::WantedProgress, 3);
}

TEST(Spawner, ChasersComeFromEverySpawnPointAndTheSameSeedGivesTheSamePoints) {
    auto run = [](uint64_t seed) {
        PoliceRig r({.seed = seed});
        r.frames(1);
        std::vector<int> picks;
        for (int k = 0; k < 40; ++k) {
            // Called directly, so the wanted level plays no part in the choice of point.
            r.spawner->SpawnACar();
            GameObject* c = r.cops().back();
            for (size_t s = 0; s < r.spawns.size(); ++s)
                if (ApproxEqual(c->position(), r.spawns[s]->position())) picks.push_back(static_cast<int>(s));
        }
        return picks;
    };
    std::vector<int> a = run(7);
    // A chaser standing at none of the points adds no pick and leaves the list short.
    ASSERT_EQ(a.size(), 40u);
    for (int s = 0; s < 3; ++s) EXPECT_NE(std::count(a.begin(), a.end(), s), 0) << "spawn point " << s;
    EXPECT_EQ(a, run(7));
}

TEST(Spawner, WithoutSpawnPointsNoChaserIsCreatedAndOneErrorIsLogged) {
    PoliceRig r({.spawnPoints = 0});
    r.frames(1);
    GameManager::WantedLevel = 0.6f;
    r.frames(30);  // the thresholds pass and the spawner asks for a replacement every frame
    EXPECT_EQ(r.copCount(), 0u);
    // The progress moves on even when no chaser can be created. That leaves the count short of it
    // in every later frame, yet the error is logged once.
    EXPECT_EQ(CPICops::WantedProgress, 3);
    EXPECT_EQ(r.errorsContaining("Chasers is empty"), 1u);
}

// A spawn point left unset: a draw that lands on it creates nothing (the next frame asks
// again), the others serve, and the error log says so once.
TEST(Spawner, AnUnsetSpawnPointIsPassedOverAndLoggedOnce) {
    PoliceRig r;
    r.spawner->Chasers[1] = nullptr;
    r.frames(1);
    GameManager::WantedLevel = 0.6f;
    r.frames(60);
    EXPECT_EQ(r.copCount(), 3u) << "every chaser still comes, from the set points";
    for (GameObject* c : r.cops())
        EXPECT_FALSE(ApproxEqual(c->position(), r.spawns[1]->position()));
    EXPECT_EQ(r.errorsContaining("a Chasers entry is not set"), 1u);
}

TEST(Spawner, OperationsAreBoundByName) {
    PoliceRig r;
    r.frames(1);
    // The wanted level is still 0, so only the call by name can account for the chaser.
    EXPECT_TRUE(r.eng.CallOperation("CPICops.SpawnACar"));
    r.frames(1);
    EXPECT_EQ(r.copCount(), 1u);
}

}  // namespace
}  // namespace bl::test
