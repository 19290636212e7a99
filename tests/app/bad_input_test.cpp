// Hand-written scripts and command lines: every malformed one is refused with exit 2 and a
// message naming the key or option, its value and what is allowed; nothing runs on it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "../platform_services/TempDir.h"
#include "platform/JsonRead.h"
#include "platform/Scenario.h"

namespace bl {
namespace {

// What one run of the executable left behind; the code of -1 matches none of the expected exit
// codes.
struct Outcome {
    int code = -1;
    std::string err;
};

// Runs the game executable with its stderr captured.
Outcome RunGame(const std::string& args, const TempDir& dir) {
    // The run starts inside the temporary folder, so relative file names in the arguments resolve
    // there. The order of the redirections matters: stderr is first sent to the pipe and only then
    // is stdout discarded, while the reverse order would discard both. The arguments stay unquoted
    // so that the shell splits them.
    std::string cmd = "cd '" + dir.str() + "' && BUSLOAD_DATA_DIR='" + dir.str() + "/data' '" BUSLOAD_APP "' " + args +
                      " 2>&1 >/dev/null";
    Outcome o;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 512> buf{};
    while (p && fgets(buf.data(), buf.size(), p)) o.err += buf.data();
    int status = p ? pclose(p) : -1;
    // pclose returns a wait status, not an exit code. A run killed by signal 11 comes out as 139,
    // so a crash cannot pass for a refusal with 2.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return o;
}

// Each script here is valid JSON whose content is wrong, so it is RunScenario that has to refuse
// it, not the parser. A case gives only a part of the message: the key, the limits or the step's
// number.
TEST(BadInput, MalformedScriptsAreRefusedBeforeAnythingRuns) {
    struct Case {
        const char* script;
        const char* says;
    } cases[] = {
        {"3", "a scenario script is a JSON object"},
        {R"({"seed": "seven"})", "\"seed\": expected a whole number"},
        {R"({"seed": 1e300})", "got 1e+300"},
        {R"({"seed": -1})", "\"seed\""},
        {R"({"quiet": 1})", "\"quiet\": expected true or false"},
        {R"({"frameTime": "fast"})", "\"frameTime\": expected a number"},
        {R"({"frameTime": 0})", "\"frameTime\""},
        {R"({"scene": 2.5})", "\"scene\""},
        {R"({"steps": {}})", "\"steps\" must be an array"},
        {R"({"steps": [{"frames": 1e30}]})", "step 0: \"frames\": expected a whole number from 0 to 100000000"},
        {R"({"steps": [{"frames": 2}, {"frames": -5}]})", "step 1: \"frames\""},
        {R"({"steps": [{"maxFrames": 7.5, "until": "GameManager.LevelPassed"}]})", "\"maxFrames\""},
        {R"({"steps": [{"timeScale": 1e30, "frames": 1}]})", "\"timeScale\": expected a number from 0.0 to 100.0"},
        {R"({"steps": [{"axes": {"Horizontal": "left"}}]})", "\"axes\".Horizontal"},
        {R"({"steps": [{"press": 4}]})", "\"press\": expected a text"},
        {R"({"prefs": {"ints": {"Progress": 1e30}}})", "\"prefs.ints.Progress\": expected a whole number from -2147483648"},
        {R"({"prefs": {"floats": {"Cash": "lots"}}})", "\"prefs.floats.Cash\""},
        {R"({"steps": [{"prefs": {"ints": {"Progress": 2.5}}}]})", "step 0: \"prefs.ints.Progress\""},
    };
    for (const Case& c : cases) {
        ScenarioResult r = RunScenario(Json::parse(c.script));
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_TRUE(r.badScript) << c.script;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.script << " said: " << r.error;
        // This matters most for the script with a good step 0 and a bad step 1: the good step must
        // not run before the bad one is found.
        EXPECT_FALSE(r.dump.contains("frame")) << "nothing ran for " << c.script;
    }
}

// Calls the reading functions directly, with values on and just past their limits: 10 is accepted
// for 0 to 10, and 11 is not.
TEST(BadInput, NumbersAtTheEdgesOfTheirRanges) {
    // A number written with a fraction of zero still counts as whole, unlike the 7.5 and 2.5
    // refused in the scripts above.
    EXPECT_EQ(ReadWhole(Json(7.0), "n", 0, 10), 7);
    EXPECT_EQ(ReadWhole(Json::parse("10"), "n", 0, 10), 10);
    EXPECT_THROW(ReadWhole(Json::parse("11"), "n", 0, 10), std::runtime_error);
    EXPECT_THROW(ReadWhole(Json::parse("18446744073709551615"), "n", 0, 10), std::runtime_error);
    // The largest unsigned 64-bit number is a valid seed, although it was too large for the range
    // in the line before.
    EXPECT_EQ(ReadSeed(Json::parse("18446744073709551615"), "seed"), UINT64_MAX);
    // Comparisons with NaN are false, so a plain test for below 0 or above 1 would let it through.
    EXPECT_THROW(ReadNumber(Json(std::nan("")), "x", 0, 1), std::runtime_error);
    EXPECT_EQ(ParseWhole("0", "--frames", 0, 5), 0);
    // The two long numbers fail differently: 99999999999 fits 64 bits but exceeds the limit, while
    // the longer one does not fit at all. In 3x the leading digit must not be enough.
    for (const char* bad : {"", "abc", "-5", "99999999999", "3x", "99999999999999999999999"})
        EXPECT_THROW(ParseWhole(bad, "--frames", 0, 100000000), std::runtime_error) << bad;
    // Signs are refused even though the C library's strtoull takes them and would turn -1 into the
    // largest seed.
    for (const char* bad : {"", "banana", "-1", "+1", "1.5", "99999999999999999999999"})
        EXPECT_THROW(ParseSeed(bad, "--seed"), std::runtime_error) << bad;
}

// Runs the real program to check that refusals reach the exit code and stderr. Malformed options
// and an output path in a folder that does not exist give 2, while a well-formed option naming a
// scene that is not there gives 1: 99 is a valid whole number but no build index here.
TEST(BadInput, TheExecutableExitsTwoWithTheMessage) {
    TempDir dir;
    dir.write("three.json", "3");
    dir.write("ok.json", R"({"scene": "Boot", "steps": [{"frames": 2}]})");
    struct Case {
        std::string args;
        int code;
        const char* says;
    } cases[] = {
        {"--scenario three.json", 2, "a scenario script is a JSON object"},
        {"--headless --frames 99999999999", 2, "--frames: expected a whole number from 0 to 100000000, got \"99999999999\""},
        {"--headless --frames -5", 2, "--frames"},
        {"--headless --frames abc", 2, "--frames"},
        {"--headless --seed banana", 2, "--seed"},
        {"--scenario ok.json --out missing/folder/dump.json", 2, "--out missing/folder/dump.json: cannot be written"},
        {"--headless --scene Nowhere --frames 1", 1, "the build list has Boot, World1"},
        {"--headless --scene 99 --frames 1", 1, "--scene (a build index)"},
        {"--headless --scene 0 --frames 1", 0, ""},
        {"--scenario ok.json --out dump.json", 0, ""},
    };
    for (const Case& c : cases) {
        Outcome o = RunGame(c.args, dir);
        EXPECT_EQ(o.code, c.code) << c.args << ": " << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.args << " said: " << o.err;
    }
    // Only the last case can have written this file, since the other --out points into the missing
    // folder.
    EXPECT_TRUE(std::filesystem::exists(dir.path / "dump.json"));
}

}  // namespace
}  // namespace bl
