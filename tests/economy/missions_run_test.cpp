// The missions and bananas in scripted runs on the real World1, played by the autopilot: bananas
// it drives through count for the banana mission and the next run starts with that count; a
// reward collected during a level stands after the level is lost, and so do the deliveries made
// before the collection.
#include <gtest/gtest.h>

#include "../platform_services/TempDir.h"
#include "autopilot/Autopilot.h"
#include "bus/CollectRiders.h"
#include "economy/MissionsManager.h"
#include "level/E3Panels.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/Scenario.h"
#include "platform/ui/UISystem.h"

namespace bl {
namespace {

// World1's first stage as level `level` (from level 8 on, 100 deliveries win).
Json Level(const std::string& save, int level = 1) {
    Json script = {{"scene", "World1"}, {"seed", 3}, {"save", save}};
    script["prefs"] = {{"ints", {{"Progress", level}, {"SubProgress", 1}, {"WorldProgress", 1}}}};
    return script;
}

TEST(MissionsRun, BananasDrivenThroughCountAndTheNextRunStartsWithThatCount) {
    TempDir dir;
    const std::string save = (dir.path / "prefs.json").string();
    Json script = Level(save);
    script["steps"] = Json::array({{{"until", "GameManager.LevelPassed"}, {"maxFrames", 60 * 60 * 5}}, {{"frames", 150}}});
    Autopilot pilot;
    ScenarioResult first = RunScenario(script, BUSLOAD_ASSETS_DIR, pilot.hooks());
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(pilot.summary().result, "won");
    const int bananas = first.dump["classFields"]["MissionsManager"]["BananaMissionCount"].get<int>();
    EXPECT_GT(bananas, 0) << "the autopilot drives through bananas near its way";
    EXPECT_EQ(first.dump["prefs"]["ints"].value("MissionCountBanana", 0), bananas);
    // Exactly six of the spots were out, and the ones taken are gone.
    int out = 0;
    for (const Json& o : first.dump["objects"])
        if (o["name"].get<std::string>().rfind("Banana", 0) == 0 && o["name"] != "Bananas" && o["activeSelf"] == true) ++out;
    EXPECT_EQ(out, 6 - bananas);

    // A second run on the same save file: a new program, the count from the store.
    Json again = Level(save);
    again.erase("prefs");
    again["steps"] = Json::array({{{"frames", 1}}});
    ScenarioResult second = RunScenario(again, BUSLOAD_ASSETS_DIR);
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(second.dump["classFields"]["MissionsManager"]["BananaMissionCount"], bananas);
    bool shown = false;
    for (const Json& o : second.dump["objects"])
        if (o["name"] == "ProgBar4")
            for (const Json& c : o["components"])
                if (c["type"] == "Image") shown = std::abs(c["fields"]["fillAmount"].get<float>() - bananas / 20.0f) < 1e-6f;
    EXPECT_TRUE(shown) << "the banana bar shows the stored count";
}

TEST(MissionsRun, TheAutopilotCollectsAWaitingRewardAndClosesThePanelBeforeItStarts) {
    // A reward waits from an earlier level. The autopilot either finds the panel opened by the
    // scene start (it looks only from the third frame) or opens it itself (from the first).
    for (int from : {2, 0}) {
        SCOPED_TRACE(from);
        TempDir dir;
        Json script = Level((dir.path / "prefs.json").string());
        script["prefs"]["ints"].update({{"RequiredTrees", 10}, {"MissionCountTrees", 12}, {"MissionPopUpShow1", 1}});
        script["steps"] = Json::array({{{"until", "GameManager.LevelPassed"}, {"maxFrames", 60 * 60 * 5}}, {{"frames", 10}}});
        Autopilot pilot;
        ScenarioHooks hooks;
        hooks.beforeFrame = [&](Engine& e) {
            if (e.frameCount() >= static_cast<uint64_t>(from)) pilot.Step(e);
        };
        ScenarioResult r = RunScenario(script, BUSLOAD_ASSETS_DIR, hooks);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(pilot.summary().result, "won");
        std::vector<std::string> presses;
        for (const Json& ev : r.dump["events"])
            if (ev["kind"] == "press") presses.push_back(ev["data"]["button"].get<std::string>());
        std::vector<std::string> want = {"MissionCollectBUtton1", "CloseMissionsButton", "StartGameButton"};
        if (from == 0) want.insert(want.begin(), "MissionAccessButton");
        ASSERT_GE(presses.size(), want.size());
        presses.resize(want.size());
        EXPECT_EQ(presses, want);
        const Json& ints = r.dump["prefs"]["ints"];
        EXPECT_EQ(ints.value("RequiredTrees", 0), 30);
        // Counted afresh from the collection: only the trees the bus smashed during the level.
        int bursts = 0;
        for (const Json& ev : r.dump["events"])
            if (ev["kind"] == "sound" && ev["data"].value("source", "") == "BreakingSound") ++bursts;
        EXPECT_EQ(ints.value("MissionCountTrees", -1), bursts);
        EXPECT_EQ(ints.value("MissionPopUpShow1", -1), 0);
        EXPECT_GE(r.dump["prefs"]["floats"].value("Cash", 0.0f), 400.0f + 160.0f);
    }
}

TEST(MissionsRun, ARewardCollectedDuringALevelAndTheDeliveriesBeforeItStandAfterALoss) {
    TempDir dir;
    Json script = Level((dir.path / "prefs.json").string(), 9);
    script["prefs"]["floats"] = {{"Cash", 25}};
    script["steps"] = Json::array({{{"until", "GameManager.LevelFailed"}, {"maxFrames", 60 * 60 * 3}}, {{"frames", 240}}});
    // The autopilot plays until three deliveries are made and the ring visit is over; then ten
    // trees are counted, the reward is collected from the in-game button and the level is lost.
    Autopilot pilot;
    int phase = 0;
    float cashBefore = 0, cashAfterCollect = 0;
    int delivered = 0;
    ScenarioHooks hooks;
    hooks.beforeFrame = [&](Engine& e) {
        GameObject* bus = e.Find("PlayerBus");
        CollectRiders* riders = bus ? bus->GetComponent<CollectRiders>() : nullptr;
        const int done = GameManager::IOMode ? GameManager::TotalMenCollectedIO : GameManager::MenWeGotSafe;
        switch (phase) {
            case 0:
                pilot.Step(e);
                if (done >= 3 && riders && !riders->inDropArea) phase = 1;
                break;
            case 1:
                e.input().axisOverride["Horizontal"] = 0;
                e.input().axisOverride["Vertical"] = 0;
                for (int i = 0; i < 10; ++i) MissionsManager::CountTree(e);
                phase = 2;
                break;
            case 2:
                delivered = done;
                cashBefore = e.prefs().GetFloat("Cash");
                phase = 99;  // stays there if a press fails
                ASSERT_TRUE(UISystem::PressByName(e, "MissionAccessButtonInGame"));
                ASSERT_TRUE(UISystem::PressByName(e, "MissionCollectBUtton1"));
                ASSERT_TRUE(UISystem::PressByName(e, "CloseMissionsButton"));
                cashAfterCollect = e.prefs().GetFloat("Cash");
                phase = 3;
                break;
            case 3:
                GameManager::LevelFailed = true;
                E3Panels::ShowLosePanel(3);
                phase = 4;
                break;
            default:
                break;
        }
    };
    ScenarioResult r = RunScenario(script, BUSLOAD_ASSETS_DIR, hooks);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(phase, 4);
    EXPECT_GE(delivered, 3);
    EXPECT_FLOAT_EQ(cashBefore, 25.0f + 10.0f * static_cast<float>(delivered));
    EXPECT_FLOAT_EQ(cashAfterCollect, cashBefore + 400);
    bool losePanel = false;
    for (const Json& o : r.dump["objects"])
        if (o["name"] == "LosePanel") losePanel = o["activeSelf"] == true;
    EXPECT_TRUE(losePanel);
    EXPECT_FLOAT_EQ(r.dump["prefs"]["floats"]["Cash"].get<float>(), cashAfterCollect + 100)
        << "the loss takes back nothing earned before the collection, and pays 100";
}

}  // namespace
}  // namespace bl
