// Play recorded frame by frame (the window's way: pointer drags, keys, a press between frames,
// varying frame times) replays in the scenario runner to the same state, byte for byte; a
// recording stops at its cap and says so; a broken frame list is refused naming the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/Engine.h"
#include "platform/Pressable.h"
#include "platform/Random.h"
#include "platform/Replay.h"
#include "platform/Scenario.h"
#include "platform/StateDump.h"

namespace bl {
namespace {

// Plays `frames` frames of Boot and level 1 as a hand on a touch screen would, recording them.
// Returns the state at the end, as the runner would dump a replay's.
Json PlayRecorded(ReplayRecorder& rec, int frames, uint64_t seed) {
    EngineConfig cfg;
    cfg.seed = seed;
    ClockSeedPin pin(seed);
    Engine e(cfg);
    e.prefs().SetFloat("Cash", 40);  // a store that is not fresh: the replay must carry it
    e.loadBuildList();
    // The generator has run before this load: the replay must continue it, not reseed.
    for (int i = 0; i < 5; ++i) e.random().next();
    rec.Begin(e, "Boot", seed);
    e.LoadSceneNow("Boot");
    Input& in = e.input();
    for (int i = 0; i < frames; ++i) {
        if (i == 40) PressByName(e, "StartGameButton");  // the start key, between frames
        const int t = i % 240;
        if (t == 60) in.pointerPress(270, 300);          // a drag steering the bus
        else if (t > 60 && t < 200) in.pointerMove(270 + 120 * std::sin(t * 0.05f), 300 + 80 * std::cos(t * 0.07f));
        else if (t == 200) in.pointerRelease();
        if (t == 210) {  // a tap faster than a frame: down and up before the frame sees it
            in.pointerPress(400, 500);
            in.pointerRelease();
        }
        if (t == 100) in.keyPress("space");
        if (t == 130) in.keyRelease("space");
        if (i == 300) in.screenWidth = 600;  // the window resized
        if (i == 500) e.haptics().enabled = false;
        const float dt = 1.0f / 60.0f + static_cast<float>(i % 7) * 0.0021f;  // a real window's uneven frames
        rec.Capture(e, dt);
        e.Frame(dt);
        rec.AfterFrame(e);
    }
    Json d = DumpState(e);
    d["notes"] = Json::array();
    return d;
}

TEST(ReplayFrames, RecordedPlayReplaysToTheSameState) {
    ReplayRecorder rec;
    const Json played = PlayRecorded(rec, 1500, 11);
    EXPECT_EQ(rec.frames(), 1500u);
    EXPECT_FALSE(rec.full());
    const Json script = rec.Script();
    const ScenarioResult r = RunScenario(script);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(played["classFields"]["GameManager"]["GameStarted"], true) << "the level was played";
    EXPECT_EQ(r.dump["frame"], played["frame"]);
    EXPECT_TRUE(r.dump.dump() == played.dump()) << "the replay parts from the play";
    // The press between frames is kept by name; the pointer's presses are not.
    int presses = 0;
    for (const Json& s : script["steps"])
        if (s.contains("press")) {
            ++presses;
            EXPECT_EQ(s["press"], "StartGameButton");
        }
    EXPECT_EQ(presses, 1);
}

TEST(ReplayFrames, ARecordingStopsAtItsCapAndSaysSo) {
    ReplayRecorder rec(100);
    PlayRecorded(rec, 130, 2);
    EXPECT_TRUE(rec.full());
    EXPECT_EQ(rec.frames(), 100u);
    const Json script = rec.Script();
    EXPECT_NE(script["$comment"].get<std::string>().find("stopped at its cap of 100 frames"), std::string::npos);
    size_t listed = 0;
    for (const Json& s : script["steps"])
        if (s.contains("frameInputs")) listed += s["frameInputs"].size();
    EXPECT_EQ(listed, 100u);
}

TEST(ReplayFrames, ABrokenFrameListIsRefusedNamingTheFrame) {
    const Json good = Json::array({0.0166, 1, 10, 20, 0, 0, 540, 960});
    auto with = [&](size_t i, const Json& v) {
        Json f = good;
        f[i] = v;
        return f;
    };
    const struct {
        Json frame;
        std::string says;
    } cases[] = {
        {Json::array({0.0166, 1, 10}), "step 0: \"frameInputs\"[1]: expected [frame time, flags"},
        {with(0, 5), "\"frameInputs\"[1][0] (frame time): expected a number from"},
        {with(0, "fast"), "\"frameInputs\"[1][0] (frame time)"},
        {with(1, 64), "\"frameInputs\"[1][1] (flags"},
        {with(4, 1024), "\"frameInputs\"[1][4] (keys held)"},
        {with(6, 0), "\"frameInputs\"[1][6] (width)"},
        {with(1, 17), "flag 16 (axes pinned) needs the two axes"},
        {Json::array({0.0166, 1, 10, 20, 0, 0, 540, 960, 0.5, 3}), "the two axes after the height need flag 16"},
        {Json::array({0.0166, 17, 10, 20, 0, 0, 540, 960, 0.5, 3}), "\"frameInputs\"[1][9] (vertical axis)"},
    };
    for (const auto& c : cases) {
        const ScenarioResult r = RunScenario({{"scene", "Boot"}, {"steps", Json::array({{{"frameInputs", Json::array({good, c.frame})}}})}});
        EXPECT_TRUE(r.badScript) << c.frame.dump();
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.frame.dump() << " said: " << r.error;
    }
    EXPECT_TRUE(RunScenario({{"scene", "Boot"}, {"steps", Json::array({{{"frameInputs", "x"}}})}}).badScript);
    EXPECT_NE(RunScenario({{"randomState", -1}}).error.find("\"randomState\""), std::string::npos);
}

}  // namespace
}  // namespace bl
