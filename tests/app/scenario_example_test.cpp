/*
 * Runs one script twice in the same process and compares the two dumps as text, so state leaking
 * from the first run into the second would show as a difference. The first dump is then searched
 * for signs that the level was really played: its scene, start flag, start event, bus position and
 * body material.
 */
#include <gtest/gtest.h>

#include "platform/Scenario.h"
#include "platform/SceneLoader.h"

namespace bl {
namespace {

// The example script of docs/scenario-runner.md runs, plays, and repeats byte for byte.
TEST(ScenarioExample, FirstLevelScriptRunsAndRepeatsExactly) {
    Json script = ReadJsonFile(std::string(BUSLOAD_SOURCE_DIR) + "/docs/examples/first-level.json");
    ScenarioResult a = RunScenario(script);
    ScenarioResult b = RunScenario(script);
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.dump.dump(), b.dump.dump());
    EXPECT_EQ(a.dump["scene"]["name"], "World1");
    EXPECT_EQ(a.dump["classFields"]["GameManager"]["GameStarted"], true);
    EXPECT_TRUE(a.dump["notes"].empty()) << a.dump["notes"].dump();
    int started = 0;
    for (auto& ev : a.dump["events"])
        if (ev["kind"] == "sdk" && ev["data"].value("event", "") == "level_started") {
            ++started;
            EXPECT_EQ(ev["data"]["level"], 1);
        }
    EXPECT_EQ(started, 1);
    bool drove = false;
    for (auto& o : a.dump["objects"])
        if (o["name"] == "PlayerBus") drove = o["position"][2].get<double>() != 0.0;
    EXPECT_TRUE(drove);
    // Renderers show the material they draw with, its colours and whether it is their own copy.
    bool sawBodyMaterial = false;
    for (auto& o : a.dump["objects"])
        if (o["name"] == "BodyMesh")
            for (auto& c : o["components"])
                if (c["type"] == "MeshRenderer") {
                    // Without this flag the test would pass unnoticed if no BodyMesh had a
                    // MeshRenderer.
                    sawBodyMaterial = true;
                    EXPECT_TRUE(c["material"]["properties"].contains("_Color"));
                    EXPECT_TRUE(c["material"]["properties"].contains("_EmissionColor"));
                    EXPECT_TRUE(c["material"]["own"].is_boolean());
                }
    EXPECT_TRUE(sawBodyMaterial);
}

}  // namespace
}  // namespace bl
