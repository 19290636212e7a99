// The player model changes play as its numbers say: a reaction delay holds the first turn back
// by that long, steering noise shows in the stick, and the profiles file is read strictly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "autopilot/Autopilot.h"
#include "autopilot/PlayerModel.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/Scenario.h"

namespace bl {
namespace {

// Plays level 1 under two profiles with the same seed and compares the recorded stick, so any
// difference comes from the profile alone. PlayLevelOne yields one sample per started frame;
// FirstTurn and Jerks then reduce those samples to a time and a count. The later tests drive
// PlayerModel directly, without an engine, and feed the profile parser texts that it must accept
// or refuse.
struct StickFrame {
    double t;
    float h, v;
};

// Level 1 from a fresh save, the stick as the driver left it before every frame.
std::vector<StickFrame> PlayLevelOne(const PlayerProfile& p, uint64_t seed, int frames) {
    Json script = {{"scene", 0}, {"seed", seed}, {"frameTime", 1.0 / 60.0}};
    script["steps"] = Json::array({{{"frames", frames}}});
    Autopilot pilot(Autopilot::WithProfile({}, p), PlayerModel(p, seed));
    std::vector<StickFrame> out;
    ScenarioHooks h;
    h.beforeFrame = [&](Engine& e) {
        // The script presses nothing itself, so the pilot is stepped on the frames before the
        // level starts too. Only the recording waits for the start, and it reads the axes after
        // the step, so a sample holds what the pilot has just set.
        pilot.Step(e);
        if (!GameManager::GameStarted) return;
        auto& axes = e.input().axisOverride;
        out.push_back({e.timeExact(), axes["Horizontal"], axes["Vertical"]});
    };
    const ScenarioResult r = RunScenario(script, BUSLOAD_ASSETS_DIR, h);
    EXPECT_TRUE(r.ok) << r.error;
    return out;
}

// The result points into the caller's vector, so that vector must outlive it. It is null when the
// stick never left the centre.
const StickFrame* FirstTurn(const std::vector<StickFrame>& frames) {
    for (const StickFrame& f : frames)
        if (f.h != 0 || f.v != 0) return &f;
    return nullptr;
}

TEST(PlayerModel, ReactionDelayHoldsTheFirstTurnBackByThatLong) {
    PlayerProfile expert, slow;
    slow.reactionSeconds = 0.5f;
    // 400 frames are about 6.7 s, which must hold the prompt driver's first turn and the same turn
    // 0.5 s later.
    const auto a = PlayLevelOne(expert, 3, 400), b = PlayLevelOne(slow, 3, 400);
    const StickFrame *ta = FirstTurn(a), *tb = FirstTurn(b);
    ASSERT_TRUE(ta && tb);
    // Half a second is exactly 30 frames of 1/60 s, so the delayed turn lands on a frame of its
    // own and the tolerance can be far below one frame (0.017 s).
    EXPECT_NEAR(tb->t - ta->t, 0.5, 1e-6) << "the first turn comes the reaction delay later";
    // Until then both saw the same level, so the late hand gives what the prompt one gave.
    EXPECT_FLOAT_EQ(tb->h, ta->h);
    EXPECT_FLOAT_EQ(tb->v, ta->v);
}

// Heading changes between consecutive frames of more than `degrees` while the stick is held.
int Jerks(const std::vector<StickFrame>& frames, float degrees) {
    int n = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        const StickFrame &p = frames[i - 1], &q = frames[i];
        // A centred stick has no heading: atan2(0, 0) gives 0, and a release or a fresh push would
        // otherwise count as a jump.
        if ((p.h == 0 && p.v == 0) || (q.h == 0 && q.v == 0)) continue;
        // The remainder wraps the difference into half a turn either way. From 179 to -179 degrees
        // the raw difference is -358, which becomes 2 and is not a jerk at a limit of 4.
        const float turn = std::fabs(std::remainder(std::atan2(q.v, q.h) - std::atan2(p.v, p.h), 6.2831853f));
        if (turn * 180.0f / 3.14159265f > degrees) ++n;
    }
    return n;
}

TEST(PlayerModel, SteeringNoiseShowsInTheStick) {
    PlayerProfile expert, wobbly;
    wobbly.steeringNoiseDegrees = 12;
    wobbly.wobbleSeconds = 0.3f;
    const auto a = PlayLevelOne(expert, 1, 900), b = PlayLevelOne(wobbly, 1, 900);
    // The expert's own corners count as jerks too, so the noisy run is measured against the
    // expert's count and not against zero.
    const int calm = Jerks(a, 4), shaky = Jerks(b, 4);
    // A new wobble every 0.3 s of some 12 s of driving: dozens of jumps a steady hand never makes.
    EXPECT_GT(shaky, calm + 15) << "expert " << calm << ", noisy " << shaky;
}

TEST(PlayerModel, TheExpertDrawsNothingAndPassesTheStickThrough) {
    PlayerModel m;
    Vec3 out;
    for (int i = 0; i < 100; ++i) {
        const Vec3 want{std::cos(0.1f * static_cast<float>(i)), 0, std::sin(0.1f * static_cast<float>(i))};
        ASSERT_TRUE(m.Stick(i / 60.0, want, out));
        // Exact equality, not a tolerance: the default model must hand back the very same floats.
        // The wanted heading turns 0.1 rad a step, so 100 steps cover more than a full circle.
        EXPECT_EQ(out.x, want.x);
        EXPECT_EQ(out.z, want.z);
        EXPECT_FALSE(m.Lapse(i / 60.0));
    }
}

TEST(PlayerModel, SameSeedSameWobbleAndLapses) {
    PlayerProfile p;
    p.steeringNoiseDegrees = 10;
    p.lapsesPerMinute = 30;
    // a and b must agree in everything; c differs from them in its seed alone.
    PlayerModel a(p, 9), b(p, 9), c(p, 10);
    int differ = 0, lapses = 0;
    for (int i = 0; i < 600; ++i) {
        Vec3 oa, ob, oc;
        a.Stick(i / 60.0, {1, 0, 0}, oa);
        b.Stick(i / 60.0, {1, 0, 0}, ob);
        c.Stick(i / 60.0, {1, 0, 0}, oc);
        // The wanted stick lies along x with z at 0, so a turn to either side shows in z.
        EXPECT_EQ(oa.z, ob.z);
        const bool la = a.Lapse(i / 60.0);
        EXPECT_EQ(la, b.Lapse(i / 60.0));
        // The result is not needed, but the call keeps all three models on the same sequence of
        // calls, leaving the seed as the only difference.
        c.Lapse(i / 60.0);
        lapses += la;
        differ += oa.z != oc.z;
    }
    EXPECT_GT(differ, 100) << "another seed wobbles otherwise";
    // 600 frames are 10 s, and at 30 lapses a minute that makes about five, so none at all would
    // mean the rate has no effect.
    EXPECT_GT(lapses, 0);
}

TEST(PlayerProfiles, TheShippedFileHoldsTheThreeProfiles) {
    const auto all = LoadPlayerProfiles("tools/balance/profiles.json");
    // Stops the test on a wrong count, since the entries below are read by index.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "expert");
    EXPECT_EQ(all[1].name, "casual");
    EXPECT_EQ(all[2].name, "novice");
    for (const PlayerProfile& p : all) EXPECT_FALSE(p.who.empty()) << p.name;
    EXPECT_GT(all[2].reactionSeconds, all[1].reactionSeconds);
    EXPECT_GT(all[2].steeringNoiseDegrees, all[1].steeringNoiseDegrees);
}

TEST(PlayerProfiles, BadFilesAreRefusedNamingTheKey) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {R"({"profiles": [{"name": "a", "who": "x", "reactionSecond": 1}]})", "unknown key \"reactionSecond\" (did you mean \"reactionSeconds\"?)"},
        {R"({"profiles": [{"name": "a", "who": "x", "overshoot": 3}]})", "profile \"a\": overshoot"},
        {R"({"profiles": [{"name": "a", "who": "x", "washAtChasers": 1.5}]})", "washAtChasers"},
        {R"({"profiles": [{"name": "a", "who": "x", "planRings": 1}]})", "planRings"},
        {R"({"profiles": [{"name": "a"}]})", "\"who\" is needed"},
        {R"({"profiles": [{"name": "a", "who": "x"}, {"name": "a", "who": "y"}]})", "a second profile named \"a\""},
        {R"({"profile": []})", "unknown key \"profile\" (did you mean \"profiles\"?)"},
        {R"({"profiles": []})", "non-empty array"},
        {R"([1])", "JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // A text that is wrongly accepted falls through to the failure below, and the loop
            // still goes on to the remaining cases.
            ParsePlayerProfiles(c.text, "p.json");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            const std::string m = e.what();
            // Searching backwards from position 0 can match only at the very start, so this asks
            // whether the message begins with the file's name.
            EXPECT_EQ(m.rfind("p.json: ", 0), 0u) << m;
            EXPECT_NE(m.find(c.says), std::string::npos) << m;
        }
    }
    const std::vector<PlayerProfile> two = ParsePlayerProfiles(R"({"profiles": [{"name": "a", "who": "x"}, {"name": "b", "who": "y"}]})", "p.json");
    try {
        FindPlayerProfile(two, "c", "p.json");
        ADD_FAILURE() << "found a profile that is not there";
    } catch (const std::runtime_error& e) {
        // The refusal must list the names that do exist, so the list parsed above holds two valid
        // profiles.
        EXPECT_NE(std::string(e.what()).find("\"a\" and \"b\""), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace bl
