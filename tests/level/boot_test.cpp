#include <gtest/gtest.h>

#include "level/Boot.h"
#include "level/BootLauncher.h"
#include "level_fixture.h"
#include "platform/ui/UISystem.h"

namespace bl::test {
namespace {

EngineConfig Config() {
    EngineConfig c;
    c.assetsDir = LevelAssetsDir();
    c.quietErrors = true;
    return c;
}

TEST(BootTest, RoutingByTheSavedWorld) {
    struct Case {
        int world, loop;
        std::string result;
        std::string wantScene;
        int wantWorld;
    };
    const Case cases[] = {
        {0, 0, "true", "World1", 1},       // first run: the default is written
        {1, 1, "true", "Stage1Loop", 1},   // world 1 after the loop
        {3, 1, "true", "World3", 3},
        {6, 0, "true", "World6", 6},
        {2, 0, "True", "Boot", 2},         // only the exact text leads on
        {2, 0, "false", "Boot", 2},
        {0, 0, "", "Boot", 0},
        // A damaged store: a world that does not exist is written back as world 1.
        {7, 0, "true", "World1", 1},
        {-1, 0, "true", "World1", 1},
        {-1, 1, "true", "Stage1Loop", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result + " world " + std::to_string(c.world));
        Engine e(Config());
        e.prefs().SetInt("WorldProgress", c.world);
        e.prefs().SetInt("LoopStarted", c.loop);
        e.loadBuildList();
        e.LoadSceneNow("Boot");
        Boot* boot = e.Find("Boot")->GetComponent<Boot>();
        e.Find("Boot")->GetComponent<BootLauncher>()->setEnabled(false);  // the call is made here instead
        boot->LoadGameScene(c.result);
        e.Frame(0.02f);
        EXPECT_EQ(e.sceneName(), c.wantScene);
        EXPECT_EQ(e.prefs().GetInt("WorldProgress"), c.wantWorld);
        const bool repaired = c.result == "true" && (c.world < 0 || c.world > 6);
        EXPECT_EQ(e.log().errors().size(), repaired ? 1u : 0u);
    }
}

// The boot scene leaves for the saved world once the SDK is ready, or after the launcher's
// timeout when it never is; without readiness nothing is ever sent to the SDK.
TEST(BootTest, SdkNoticesOnlyAfterReadyAndPlayGoesOnWithoutIt) {
    for (bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "ready" : "never ready");
        Engine e(Config());
        e.sdk().readyAfterFrames = ready ? 2 : -1;
        e.prefs().SetInt("Progress", 6);
        e.prefs().SetInt("SubProgress", 2);
        e.prefs().SetInt("WorldProgress", 2);
        e.prefs().SetInt("WantedTutSeen", 1);
        e.loadBuildList();
        e.LoadSceneNow("Boot");
        EXPECT_EQ(e.events().count("sdk"), 1u);  // initialised in the creation hook
        e.Frame(1.0f / 60);
        EXPECT_FALSE(Boot::CanLoadNow);
        e.Frame(1.0f / 60);
        EXPECT_EQ(Boot::CanLoadNow, ready);
        e.Frame(1.0f / 60);
        EXPECT_EQ(e.sceneName(), ready ? "World2" : "Boot");
        for (int i = 0; i < 400 && e.sceneName() == "Boot"; ++i) e.Frame(1.0f / 60);
        ASSERT_EQ(e.sceneName(), "World2");
        if (!ready) {
            EXPECT_GE(e.frameCount(), 300u);  // five seconds
        }

        e.Frame(1.0f / 60);
        ASSERT_TRUE(UISystem::PressByName(e, "StartGameButton"));
        GameManager::TotalMenCollectedIO = 70;
        for (int i = 0; i < 100; ++i) e.Frame(1.0f / 60);
        ASSERT_TRUE(e.Find("WinPanel")->activeSelf());
        E3Panels::ShowLosePanel(0);
        for (int i = 0; i < 3; ++i) e.Frame(1.0f / 60);
        std::vector<std::string> notices;
        for (const Event& ev : e.events().ofKind("sdk"))
            if (ev.data.contains("level")) notices.push_back(ev.data["event"].get<std::string>() + ":" +
                                                              std::to_string(ev.data["level"].get<int>()));
        std::vector<std::string> want;
        if (ready) want = {"level_started:6", "level_completed:6", "level_failed:7"};
        EXPECT_EQ(notices, want);
        EXPECT_EQ(e.events().count("sdk_dropped"), 0u);  // every notice was guarded
    }
}

}  // namespace
}  // namespace bl::test
