// A recorded autoplay replays headless to the very dump saved beside it, and a replay file
// that is broken (cut short, a value of the wrong type or out of range, a scene that is not
// there) is refused with exit 2 and a message saying where.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "../platform_services/TempDir.h"
#include "platform/FieldCodec.h"

namespace bl {
namespace {

struct Outcome {
    int code = -1;
    std::string err;
};

// The game executable in `dir`, its data folder there too, stderr captured, under a time limit.
Outcome RunGame(const std::string& args, const TempDir& dir) {
    const std::string cmd = "cd '" + dir.str() + "' && BUSLOAD_DATA_DIR='" + dir.str() + "/data' timeout 120 '" BUSLOAD_APP "' " +
                            args + " 2>&1 >/dev/null";
    Outcome o;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 512> buf{};
    while (p && fgets(buf.data(), buf.size(), p)) o.err += buf.data();
    const int status = p ? pclose(p) : -1;
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return o;
}

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Records an autoplay, replays it, and expects the replay's dump to be the saved one, byte for
// byte. Returns the replay script.
Json RecordAndReplay(const TempDir& dir, const std::string& autoplayArgs, const std::string& name) {
    const Outcome rec = RunGame("--headless --autoplay " + autoplayArgs + " --record " + name + ".json", dir);
    EXPECT_EQ(rec.code, 0) << rec.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path / (name + ".dump.json"))) << "the dump is saved beside the replay";
    const Outcome play = RunGame("--scenario " + name + ".json --out " + name + ".replayed.json", dir);
    EXPECT_EQ(play.code, 0) << play.err;
    const std::string saved = Slurp(dir.path / (name + ".dump.json"));
    EXPECT_FALSE(saved.empty());
    EXPECT_TRUE(saved == Slurp(dir.path / (name + ".replayed.json"))) << name << ": the replay ends elsewhere";
    return Json::parse(Slurp(dir.path / (name + ".json")));
}

// A fresh install's level 1 won by the autopilot, then level 2 from the store that win left:
// the replay carries the store as the load found it, so it plays level 2 again, not level 1.
TEST(Replay, AnAutoplayReplaysToTheSavedDump) {
    TempDir dir;
    const Json first = RecordAndReplay(dir, "--seed 5 --save store.json", "level1");
    EXPECT_EQ(first["seed"], 5);
    const Json second = RecordAndReplay(dir, "--seed 9 --save store.json", "level2");
    EXPECT_EQ(second["prefs"]["ints"]["Progress"], 2) << second["prefs"].dump();
    const Json dump = Json::parse(Slurp(dir.path / "level2.replayed.json"));
    EXPECT_EQ(dump["classFields"]["GameManager"]["LevelPassed"], true);
    EXPECT_EQ(dump["prefs"]["ints"]["Progress"], 3);
}

// A replay cut short or edited into something the runner cannot follow exits 2, naming the
// step (or the key) and what is wrong; nothing runs.
TEST(Replay, BrokenReplaysExitTwoSayingWhere) {
    TempDir dir;
    ASSERT_EQ(RunGame("--headless --autoplay --record r.json", dir).code, 0);
    const std::string text = Slurp(dir.path / "r.json");
    const Json good = Json::parse(text);
    ASSERT_GT(good["steps"].size(), 6u);
    auto edited = [&](const std::function<void(Json&)>& edit) {
        Json j = good;
        edit(j);
        return j.dump(1);
    };
    const struct {
        std::string name, content, says;
    } cases[] = {
        {"cut1", text.substr(0, 1), "not valid JSON"},
        {"cut-header", text.substr(0, 60), "not valid JSON"},
        {"cut-half", text.substr(0, text.size() / 2), "; the script breaks in step "},
        {"cut-end", text.substr(0, text.size() - 12), "; the script breaks in step " + std::to_string(good["steps"].size() - 1) +
                                                         " (steps 0 to " + std::to_string(good["steps"].size() - 2) + " are whole)"},
        {"empty", "", "not valid JSON"},
        {"frames-text", edited([](Json& j) { j["steps"][3]["frames"] = "ten"; }), "step 3: \"frames\": expected a whole number"},
        {"frames-negative", edited([](Json& j) { j["steps"][2]["frames"] = -1; }), "step 2: \"frames\": expected a whole number from 0"},
        {"axis-out", edited([](Json& j) { j["steps"][5]["axes"]["Vertical"] = 3; }), "step 5: \"axes\".Vertical: expected a number from -1.0 to 1.0"},
        {"press-number", edited([](Json& j) { j["steps"][4]["press"] = 7; }), "step 4: \"press\": expected a text"},
        {"steps-object", edited([](Json& j) { j["steps"] = Json::object(); }), "\"steps\" must be an array"},
        {"unknown-key", edited([](Json& j) { j["steps"][1]["framez"] = 1; }), "step 1: unknown key \"framez\""},
        {"seed-negative", edited([](Json& j) { j["seed"] = -3; }), "\"seed\": expected a whole number"},
        {"frame-time", edited([](Json& j) { j["frameTime"] = 5; }), "\"frameTime\": expected a number from"},
        {"scene-missing", edited([](Json& j) { j["scene"] = "World99"; }), "\"scene\" World99"},
        {"scene-index", edited([](Json& j) { j["scene"] = 99; }), "no scene with build index 99"},
    };
    for (const auto& c : cases) {
        dir.write(c.name + ".json", c.content);
        const Outcome o = RunGame("--scenario " + c.name + ".json --out " + c.name + ".dump.json", dir);
        EXPECT_EQ(o.code, 2) << c.name << ": " << o.err;
        EXPECT_NE(o.err.find(c.name + ".json: "), std::string::npos) << c.name << " names the file: " << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.name << " said: " << o.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path / (c.name + ".dump.json"))) << c.name << ": nothing ran";
    }
}

}  // namespace
}  // namespace bl
