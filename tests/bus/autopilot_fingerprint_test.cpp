// The expert driver's play is fixed: the stick it gives in every frame of a few known runs, and
// the state every object ends in, hash to the values recorded from an earlier build. Balance
// reports made months apart stay comparable only while this holds; a change to the driving that
// is meant to change play updates the values here in the same commit, with the reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "autopilot/Autopilot.h"
#include "autopilot/PlayerModel.h"
#include "platform/Engine.h"
#include "platform/Scenario.h"

namespace bl {
namespace {

// FNV-1a, 64 bits.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void add(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void add(float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        add(&u, sizeof u);
    }
};

struct Print {
    uint64_t stick = 0, state = 0;
    int64_t frames = 0;
};

Print PlayAndHash(const Autopilot::Settings& s, const Json& prefs, uint64_t seed, const PlayerProfile* profile = nullptr) {
    Json script = {{"scene", 0}, {"seed", seed}, {"frameTime", 1.0 / 60.0}};
    if (!prefs.is_null()) script["prefs"] = prefs;
    script["steps"] = Json::array({{{"until", "GameManager.LevelPassed"}, {"maxFrames", 60 * 60 * 6}}, {{"frames", 150}}});
    Autopilot pilot = profile ? Autopilot(Autopilot::WithProfile(s, *profile), PlayerModel(*profile, seed)) : Autopilot(s);
    Fnv stick;
    ScenarioHooks h;
    h.beforeFrame = [&](Engine& e) {
        pilot.Step(e);
        auto& axes = e.input().axisOverride;
        stick.add(axes.count("Horizontal") ? axes["Horizontal"] : -9.0f);
        stick.add(axes.count("Vertical") ? axes["Vertical"] : -9.0f);
    };
    ScenarioResult r = RunScenario(script, BUSLOAD_ASSETS_DIR, h);
    EXPECT_TRUE(r.ok) << r.error;
    Fnv state;
    const std::string objects = r.dump["objects"].dump() + r.dump["prefs"].dump();
    state.add(objects.data(), objects.size());
    return {stick.h, state.h, r.dump.value("frame", int64_t{0})};
}

TEST(AutopilotFingerprint, ExpertPlaysAsRecorded) {
    // The shipped expert profile must play exactly as the driver without a profile.
    const std::vector<PlayerProfile> shipped = LoadPlayerProfiles("tools/balance/profiles.json");
    const PlayerProfile& expert = FindPlayerProfile(shipped, "expert", "tools/balance/profiles.json");
    struct Case {
        const char* name;
        bool reckless, buy;
        int level;
        uint64_t seed;
        bool profiled;
        Print want;
    };
    const Case cases[] = {
        {"level 1, careful", false, false, 1, 1, false, {12479985549700730808ull, 16309723654212642056ull, 804}},
        {"level 3, reckless, shopping", true, true, 3, 5, false, {3468895067658851000ull, 5898174583669838346ull, 21750}},
        {"level 1, the expert profile", false, false, 1, 1, true, {12479985549700730808ull, 16309723654212642056ull, 804}},
        {"level 3, the expert profile, reckless", true, true, 3, 5, true, {3468895067658851000ull, 5898174583669838346ull, 21750}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Autopilot::Settings s;
        s.reckless = c.reckless;
        s.buyUpgrades = c.buy;
        Json prefs;
        if (c.level > 1)
            prefs = {{"ints", {{"Progress", c.level}, {"WorldProgress", 1}, {"SubProgress", c.level}}}, {"floats", {{"Cash", 600.0f}}}};
        const Print p = PlayAndHash(s, prefs, c.seed, c.profiled ? &expert : nullptr);
        std::printf("%s: stick %llu state %llu frames %lld\n", c.name, static_cast<unsigned long long>(p.stick),
                    static_cast<unsigned long long>(p.state), static_cast<long long>(p.frames));
        EXPECT_EQ(p.stick, c.want.stick) << "the stick differs in some frame";
        EXPECT_EQ(p.state, c.want.state) << "the objects or the store end differently";
        EXPECT_EQ(p.frames, c.want.frames);
    }
}

}  // namespace
}  // namespace bl
