#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "autopilot/Autopilot.h"
#include "platform/PrefsStore.h"
#include "platform/Scenario.h"
#include "support/TempPath.h"

namespace bl {
namespace {

// A store as a damaged phone or a hand edit leaves it: every such store still plays, and the
// autopilot wins the level on it.
struct HostileSave {
    const char* what;
    const char* ints;    // JSON members added to the progress keys
    const char* floats;  // JSON members of "floats"
    const char* key;     // the key looked at afterwards
    const char* type;    // "ints" or "floats"
    double mended;       // its value after the run
    bool logged = true;  // mended with one line in the log (false: it plays as it is)
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Played {
    bool ok = false;
    std::string error, result, summary;
    std::vector<std::string> errors;
};

Played PlayOnStore(const std::string& path, uint64_t seed) {
    Json script = {{"scene", 0}, {"seed", seed}, {"frameTime", 1.0 / 60.0}, {"save", path}, {"quiet", true}};
    script["steps"] = Json::array({{{"until", "GameManager.LevelPassed"}, {"maxFrames", 60 * 60 * 10}}, {{"frames", 150}}});
    Autopilot pilot;
    ScenarioResult r = RunScenario(script, BUSLOAD_ASSETS_DIR, pilot.hooks());
    Played p;
    p.ok = r.ok;
    p.error = r.error;
    p.result = pilot.summary().result;
    p.summary = pilot.SummaryLine();
    for (const Json& ev : r.dump["events"])
        if (ev["kind"] == "error") p.errors.push_back(ev["data"].dump());
    return p;
}

TEST(HostileSave, EveryHostileStorePlaysAndIsMendedOnce) {
    const std::vector<HostileSave> saves = {
        {"no seat: NaN", "", R"("Capacity": "NaN")", "Capacity", "floats", 16},
        {"no seat: negative", "", R"("Capacity": -1)", "Capacity", "floats", 16},
        {"no seat: half a one", "", R"("Capacity": 0.5)", "Capacity", "floats", 16},
        {"no seat: infinite", "", R"("Capacity": "Infinity")", "Capacity", "floats", 16},
        {"a bus that never moves: NaN", "", R"("BusSpeed": "NaN")", "BusSpeed", "floats", 10},
        {"a bus that never moves: backwards", "", R"("BusSpeed": -10)", "BusSpeed", "floats", 10},
        {"a bus that never moves: infinite", "", R"("BusSpeed": "Infinity")", "BusSpeed", "floats", 10},
        {"cash NaN for ever", "", R"("Cash": "NaN")", "Cash", "floats", 160},
        {"cash -infinite", "", R"("Cash": "-Infinity")", "Cash", "floats", 160},
        {"earnings NaN", "", R"("Earnings": "NaN")", "Earnings", "floats", 1},
        {"a requirement below 0", R"(, "RequiredTrees": -5)", "", "RequiredTrees", "ints", 10},
        {"a count below 0", R"(, "RequiredCops": 5, "MissionCountCops": -2147483648)", "", "MissionCountCops", "ints", 0},
        {"a stage that does not exist", R"(, "SubProgress": 7)", "", "SubProgress", "ints", 2},
        // Saturation, not a mend: the reward shown for the largest requirement.
        {"the largest banana mission", R"(, "RequiredBanana": 2147483647)", "", "RequiredBanana", "ints", 2147483647, false},
        // A value the rules give a meaning to: level -1 plays with the scene's target.
        {"level -1", R"(, "Progress": -1)", "", "Progress", "ints", 0, false},
    };
    const auto dir = test::MakeTempDir("hostile_save_");
    int n = 0;
    for (const HostileSave& h : saves) {
        SCOPED_TRACE(h.what);
        const std::string path = (dir / ("s" + std::to_string(n++) + ".json")).string();
        {
            std::ofstream out(path);
            out << R"({"format": "busload-prefs", "version": 1, "ints": {"Progress": 1, "SubProgress": 1, "WorldProgress": 1)"
                << h.ints << R"(}, "floats": {)" << h.floats << "}}";
        }
        Played first = PlayOnStore(path, 7);
        ASSERT_TRUE(first.ok) << first.error;
        EXPECT_EQ(first.result, "won") << first.summary;
        size_t naming = 0;
        for (const std::string& e : first.errors)
            if (e.find(std::string("\\\"") + h.key + "\\\"") != std::string::npos) ++naming;
        if (h.logged) {
            EXPECT_EQ(naming, 1u) << "one line naming the key";
            EXPECT_EQ(first.errors.size(), 1u) << (first.errors.empty() ? "" : first.errors.front());
        } else {
            EXPECT_TRUE(first.errors.empty()) << first.errors.front();
        }

        PrefsStore stored;
        std::string why;
        ASSERT_TRUE(stored.deserialize(ReadText(path), &why)) << why;
        {
            const double v = std::string(h.type) == "ints" ? static_cast<double>(stored.GetInt(h.key))
                                                           : static_cast<double>(stored.GetFloat(h.key));
            EXPECT_EQ(v, h.mended) << "written back";
        }
        // Mended once: the next start finds nothing to say.
        Played second = PlayOnStore(path, 8);
        ASSERT_TRUE(second.ok) << second.error;
        EXPECT_EQ(second.result, "won") << second.summary;
        EXPECT_TRUE(second.errors.empty()) << second.errors.front();
    }
}

}  // namespace
}  // namespace bl
