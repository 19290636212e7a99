#include <gtest/gtest.h>

#include <filesystem>

#include "level_fixture.h"
#include "platform/Scenario.h"

namespace bl::test {
namespace {

namespace fs = std::filesystem;

// Stands in for the bus: while a level is being played, one passenger is delivered every third
// frame (10 x "Earnings" cash each) until `stopAt` deliveries; then, for a loss, the level is
// failed.
struct FakeBus {
    int stopAt = 0;
    bool failAtStop = false;
    int frame = 0;
    ScenarioHooks hooks() {
        ScenarioHooks h;
        h.beforeFrame = [this](Engine& e) {
            if (!GameManager::GameStarted || GameManager::LevelPassed || GameManager::LevelFailed) return;
            if (GameManager::TotalMenCollectedIO >= stopAt) {
                if (failAtStop) GameManager::LevelFailed = true;
                return;
            }
            if (++frame % 3 != 0) return;
            ++GameManager::TotalMenCollectedIO;
            e.prefs().SetFloat("Cash", e.prefs().GetFloat("Cash") + 10 * e.prefs().GetFloat("Earnings"));
        };
        return h;
    }
};

const Json* FindObject(const Json& dump, const std::string& name) {
    for (const Json& o : dump["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}
std::string LabelText(const Json& dump, const std::string& name) {
    const Json* o = FindObject(dump, name);
    if (!o) return "(missing)";
    for (const Json& c : (*o)["components"])
        if (c["type"] == "TextLabel") return c["fields"]["text"].get<std::string>();
    return "(no label)";
}
std::vector<std::string> Notices(const Json& dump) {
    std::vector<std::string> out;
    for (const Json& ev : dump["events"])
        if (ev["kind"] == "sdk" && ev["data"].contains("level"))
            out.push_back(ev["data"]["event"].get<std::string>() + ":" + std::to_string(ev["data"]["level"].get<int>()));
    return out;
}

TEST(PlaythroughTest, WinThenLossFromTheBootSceneAcrossRestarts) {
    // Inside the test folder, which goes when the program ends (with the store's backup file).
    fs::path save = fs::path(LevelAssetsDir()).parent_path() / "save.json";
    fs::remove(save);
    const Json boot = {{"frames", 10}};
    const Json start = {{"press", "StartGameButton"}, {"frames", 1}};

    // Run 1: a fresh install wins level 1 (16 deliveries) and goes on to the next level.
    FakeBus win{16, false};
    Json script1 = {{"scene", 0},
                    {"save", save.string()},
                    {"frameTime", 1.0 / 60},
                    {"steps",
                     {boot, start,
                      {{"until", "GameManager.LevelPassed"}, {"maxFrames", 600}},
                      {{"frames", 100}},
                      {{"press", "NextButton"}, {"frames", 130}},
                      {{"frames", 2}}}}};
    ScenarioResult r1 = RunScenario(script1, LevelAssetsDir(), win.hooks());
    ASSERT_TRUE(r1.ok) << r1.error;
    EXPECT_TRUE(r1.dump["notes"].empty()) << r1.dump["notes"].dump();
    EXPECT_EQ(r1.dump["prefs"]["ints"]["Progress"], 2);
    EXPECT_EQ(r1.dump["prefs"]["ints"]["SubProgress"], 2);
    EXPECT_EQ(r1.dump["prefs"]["ints"]["WorldProgress"], 1);
    EXPECT_EQ(r1.dump["prefs"]["floats"]["Cash"], 160);
    EXPECT_EQ(Notices(r1.dump), (std::vector<std::string>{"level_started:1", "level_completed:1"}));
    EXPECT_EQ(r1.dump["scene"]["name"], "World1");  // stage 2 of world 1
    EXPECT_EQ(LabelText(r1.dump, "LevelNumberProg"), "LEVEL 2");

    // Run 2, the program restarted on the same save: level 2 goes on from there and is lost
    // after 5 deliveries (50 earned, taken back; 100 paid).
    FakeBus loss{5, true};
    Json script2 = {{"scene", 0},
                    {"save", save.string()},
                    {"frameTime", 1.0 / 60},
                    {"steps",
                     {boot, start,
                      {{"frames", 30}},
                      {{"until", "GameManager.LevelFailed"}, {"maxFrames", 600}},
                      {{"call", "E3Panels.ShowLosePanel"}, {"arg", 3.0}, {"frames", 200}},
                      {{"press", "RetryButton"}, {"frames", 3}}}}};
    ScenarioResult r2 = RunScenario(script2, LevelAssetsDir(), loss.hooks());
    ASSERT_TRUE(r2.ok) << r2.error;
    EXPECT_TRUE(r2.dump["notes"].empty()) << r2.dump["notes"].dump();
    EXPECT_EQ(r2.dump["prefs"]["ints"]["Progress"], 2);
    EXPECT_EQ(r2.dump["prefs"]["ints"]["SubProgress"], 2);
    EXPECT_EQ(r2.dump["prefs"]["floats"]["Cash"], 260);
    EXPECT_EQ(Notices(r2.dump), (std::vector<std::string>{"level_started:2", "level_failed:2"}));
    EXPECT_EQ(LabelText(r2.dump, "MoneyTotal"), "260");

    // Run 3: nothing played; the saved state is what the two runs left.
    Json script3 = {{"scene", 0}, {"save", save.string()}, {"steps", {boot, {{"frames", 2}}}}};
    ScenarioResult r3 = RunScenario(script3, LevelAssetsDir());
    ASSERT_TRUE(r3.ok) << r3.error;
    EXPECT_EQ(r3.dump["scene"]["name"], "World1");
    EXPECT_EQ(LabelText(r3.dump, "LevelNumberProg"), "LEVEL 2");
    EXPECT_EQ(LabelText(r3.dump, "MoneyTotal"), "260");
    EXPECT_EQ(LabelText(r3.dump, "MenToGet"), "0/32");
    const Json* stage2 = FindObject(r3.dump, "Stage2");
    ASSERT_NE(stage2, nullptr);
    EXPECT_TRUE((*stage2)["activeSelf"].get<bool>());
}

}  // namespace
}  // namespace bl::test
