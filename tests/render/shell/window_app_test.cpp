// The command line's window runs: a scenario script drives the window exactly as it drives the
// headless runner (same state at the end), and a screenshot is written as a PNG of the window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>

#include "platform/Scenario.h"
#include "platform/SceneLoader.h"
#include "platform/render/Sprite.h"
#include "render/render_fixture.h"
#include "render/shell/WindowApp.h"
#include "support/TempPath.h"

namespace bl::test {
namespace {

class WindowAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseOffscreenDrivers();
        dir = test::MakeTempDir("busload-window-app-");
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        SDL_Quit();
    }
    std::filesystem::path dir;
};

TEST_F(WindowAppTest, AScriptDrivesTheWindowAsItDrivesTheHeadlessRunner) {
    if (!std::filesystem::exists(std::string(BUSLOAD_ASSETS_DIR) + "/scenes/World1.json"))
        GTEST_SKIP() << "no town scene generated yet";
    // Start, steer into the first passengers, and wait: the pool's draw, the pick-ups and the
    // sounds all have to repeat.
    Json script = Json::parse(R"({
        "scene": "World1", "seed": 5,
        "prefs": {"ints": {"Progress": 1, "SubProgress": 1, "WorldProgress": 1}},
        "steps": [{"frames": 10}, {"press": "StartGameButton"},
                  {"frames": 30, "axes": {"Horizontal": -1, "Vertical": 0}},
                  {"frames": 60, "axes": {"Horizontal": 0, "Vertical": 1}}]})");
    const std::string scriptPath = (dir / "script.json").string();
    std::ofstream(scriptPath) << script.dump();

    WindowAppOptions o;
    o.script = scriptPath;
    o.screenshot = (dir / "shot.png").string();
    o.dump = (dir / "dump.json").string();
    o.frames = 0;
    ASSERT_EQ(WindowApp::Run(o), 0);

    Json windowed = ReadJsonFile(o.dump);
    ScenarioResult headless = RunScenario(script);
    ASSERT_TRUE(headless.ok) << headless.error;
    for (const char* k : {"classFields", "events", "prefs", "frame"}) EXPECT_EQ(windowed[k], headless.dump[k]) << k;

    int w = 0, h = 0;
    ASSERT_TRUE(Sprite::ReadPngSize(o.screenshot, w, h));
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
}

TEST_F(WindowAppTest, ABrokenSceneOrScriptFailsWithoutAWindow) {
    WindowAppOptions o;
    o.scene = "NoSuchScene";
    o.screenshot = (dir / "shot.png").string();
    EXPECT_EQ(WindowApp::Run(o), 1);
    EXPECT_FALSE(std::filesystem::exists(o.screenshot));
    const std::string bad = (dir / "bad.json").string();
    std::ofstream(bad) << "{ not json";
    o.scene.clear();
    o.script = bad;
    EXPECT_EQ(WindowApp::Run(o), 2);
}

}  // namespace
}  // namespace bl::test
