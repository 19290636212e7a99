// Hand-written scripts, the files they name and command lines: every malformed one is refused
// with exit 2 and a message naming the key, option or file, its value and what is allowed;
// nothing runs on it. A hang (a FIFO) or a runaway read (/dev/zero) is caught by a time and a
// memory limit on the child.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../platform_services/TempDir.h"
#include "platform/JsonRead.h"
#include "platform/Scenario.h"

namespace bl {
namespace {

// Drives the same input checks by two routes. Some tests call RunScenario or the number readers
// in-process and inspect the returned error, while the others go through RunGame, which starts the
// built executable in a fresh TempDir and returns its exit status and stderr. Most tests are
// tables: each row pairs an input with a fragment the message must contain, so wording outside
// that fragment may change freely. The last test differs, since there a bad file is tolerated and
// the scenario must still finish.
struct Outcome {
    // The child's exit status, or 128 plus the signal number when it did not exit normally.
    int code = -1;
    // Only stderr lands here; what the game prints on stdout is discarded.
    std::string err;
};

// Fixtures are named from the source folder because RunGame changes into a temporary folder first,
// where a bare file name would not find them.
const std::string kFixtures = std::string(BUSLOAD_SOURCE_DIR) + "/tests/app/bad_input/";

// Runs the game executable with its stderr captured, under 30 s and 1 GB of address space: a
// hang shows as 124, a runaway read as a failed allocation, never as a stuck or swapping test.
Outcome RunGame(const std::string& args, const TempDir& dir) {
    // `args` is pasted into a shell command unescaped, so a row can quote for itself: `' 5'`
    // reaches the game as one argument with its leading space. The `cd` makes relative names in a
    // row resolve inside `dir`, and BUSLOAD_DATA_DIR points the game's data at a folder there too.
    // The order of the redirections matters: stderr is joined to the pipe first and only then is
    // stdout sent to /dev/null; swapped, both would be discarded and `err` would stay empty.
    std::string cmd = "cd '" + dir.str() + "' && BUSLOAD_DATA_DIR='" + dir.str() +
                      "/data' timeout 30 prlimit --as=1000000000 '" BUSLOAD_APP "' " + args + " 2>&1 >/dev/null";
    Outcome o;
    FILE* p = popen(cmd.c_str(), "r");
    // Longer lines arrive in pieces of up to 511 characters and are joined again in `err`, so a
    // searched fragment cannot be split.
    std::array<char, 512> buf{};
    while (p && fgets(buf.data(), buf.size(), p)) o.err += buf.data();
    // The loop above has read to the end of the pipe by now, so the child cannot be stuck writing
    // while it is waited for. A failed popen gives -1, which does not count as a normal exit and
    // so cannot pass for the 0 or 2 the tests expect.
    int status = p ? pclose(p) : -1;
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return o;
}

// Two rows, `{"frames": 2}` followed by `{"frames": -5}` and the bad nested "prefs", show that
// steps are numbered from 0 and that an error in a later step stops the earlier ones from running
// too.
TEST(BadInput, MalformedScriptsAreRefusedBeforeAnythingRuns) {
    struct Case {
        const char* script;
        // A fragment of the expected message. Rows that give only a key, such as "seed" for -1,
        // pin which field is blamed and leave the wording open.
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
        // Checked besides `ok` so that the failure is known to be a refusal of the script itself.
        EXPECT_TRUE(r.badScript) << c.script;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.script << " said: " << r.error;
        // The dump of a refused script has no "frame" entry, which is the sign that the simulation
        // was not started.
        EXPECT_FALSE(r.dump.contains("frame")) << "nothing ran for " << c.script;
    }
}

TEST(BadInput, NumbersAtTheEdgesOfTheirRanges) {
    // A number stored as floating point is accepted as long as its value is whole.
    EXPECT_EQ(ReadWhole(Json(7.0), "n", 0, 10), 7);
    // The upper bound is inclusive: 10 passes for the range 0 to 10, and 11 on the next line does
    // not.
    EXPECT_EQ(ReadWhole(Json::parse("10"), "n", 0, 10), 10);
    EXPECT_THROW(ReadWhole(Json::parse("11"), "n", 0, 10), std::runtime_error);
    // This is 2^64 - 1, which would turn into -1 if squeezed into a signed 64-bit integer; it must
    // be refused as too large. The next line takes the same digits as a seed, because seeds cover
    // the whole unsigned 64-bit range.
    EXPECT_THROW(ReadWhole(Json::parse("18446744073709551615"), "n", 0, 10), std::runtime_error);
    EXPECT_EQ(ReadSeed(Json::parse("18446744073709551615"), "seed"), UINT64_MAX);
    // NaN compares false with both bounds, so a plain "below the minimum or above the maximum"
    // test would let it through.
    EXPECT_THROW(ReadNumber(Json(std::nan("")), "x", 0, 1), std::runtime_error);
    EXPECT_EQ(ParseWhole("0", "--frames", 0, 5), 0);
    // The two long numbers fail differently: 99999999999 fits in 64 bits but exceeds the limit of
    // 100000000, while the last one does not fit in 64 bits at all. "3x" guards against reading
    // the leading digit and ignoring the rest.
    for (const char* bad : {"", "abc", "-5", "99999999999", "3x", "99999999999999999999999"})
        EXPECT_THROW(ParseWhole(bad, "--frames", 0, 100000000), std::runtime_error) << bad;
    // Signs are refused outright. Library conversions such as strtoull accept "-1" and wrap it to
    // 2^64 - 1, which would be a valid but unintended seed.
    for (const char* bad : {"", "banana", "-1", "+1", "1.5", "99999999999999999999999"})
        EXPECT_THROW(ParseSeed(bad, "--seed"), std::runtime_error) << bad;
}

TEST(BadInput, TheExecutableExitsTwoWithTheMessage) {
    TempDir dir;
    // Valid JSON that is not an object, so the refusal comes from the script check and not from
    // the parser.
    dir.write("three.json", "3");
    // A script that is accepted. It serves both the successful run at the end of the table and the
    // row where only the --out path is at fault.
    dir.write("ok.json", R"({"scene": "Boot", "steps": [{"frames": 2}]})");
    struct Case {
        std::string args;
        // Refusals expect 2; the closing rows expect 0 and show that the checks do not turn away
        // good command lines. In the size rows the text is split at the "x", so `0x5` is a width
        // of 0 and a height of 5, not a hexadecimal number, and the width is blamed for being
        // below 1.
        int code;
        const char* says;
    } cases[] = {
        {"--scenario three.json", 2, "a scenario script is a JSON object"},
        {"--headless --frames 99999999999", 2, "--frames: expected a whole number from 0 to 100000000, got \"99999999999\""},
        {"--headless --frames -5", 2, "--frames"},
        {"--headless --frames abc", 2, "--frames"},
        {"--headless --seed banana", 2, "--seed"},
        {"--scenario ok.json --out missing/folder/dump.json", 2, "--out missing/folder/dump.json: cannot be written"},
        {"--headless --scene Nowhere --frames 1", 2, "the build list has Boot, World1"},
        {"--headless --scene 99 --frames 1", 2, "--scene (a build index)"},
        // Every value-taking option says so when its value is missing.
        {"--headless --seed", 2, "--seed needs a value"},
        {"--headless --frames", 2, "--frames needs a value"},
        {"--scenario", 2, "--scenario needs a value"},
        {"--headless --size", 2, "--size needs a value"},
        // Options that would be silently ignored are refused.
        {"--headless --scene Boot --frames 1 --out x.json", 2, "--out x.json: the dump is written only by a scenario"},
        {"--headless --reckless --frames 1", 2, "--reckless: only the autopilot drives recklessly"},
        {"--headless --select PlayerBus --frames 1", 2, "--select PlayerBus: the inspector needs the window"},
        {"--headless --inspector --frames 1", 2, "--inspector: the inspector needs the window"},
        {"--headless --screenshot s.png", 2, "--screenshot s.png: a screenshot is drawn by the window"},
        // Numbers in plain digits, within their type.
        {"--headless --size 99999999999x1 --frames 1", 2, "--size (the width): expected a whole number from 1 to 16384"},
        {"--headless --size 10x10junk --frames 1", 2, "--size (the height): expected a whole number from 1 to 16384, got \"10junk\""},
        {"--headless --size 540 --frames 1", 2, "--size: expected WIDTHxHEIGHT"},
        {"--headless --size 0x5 --frames 1", 2, "--size (the width)"},
        {"--headless --frames +5", 2, "--frames: expected a whole number"},
        {"--headless --frames ' 5'", 2, "--frames: expected a whole number"},
        {"--headless --seed +5", 2, "--seed: expected a whole number"},
        {"--headless --size 540x960 --frames 1", 0, ""},
        {"--headless --scene 0 --frames 1", 0, ""},
        {"--scenario ok.json --out dump.json", 0, ""},
    };
    // The rows share one folder, so files written by one run are still there afterwards for the
    // checks below.
    for (const Case& c : cases) {
        Outcome o = RunGame(c.args, dir);
        EXPECT_EQ(o.code, c.code) << c.args << ": " << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.args << " said: " << o.err;
    }
    // Written by the accepted `--out dump.json` row. The x.json row was refused, so its file must
    // not have been created.
    EXPECT_TRUE(std::filesystem::exists(dir.path / "dump.json"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "x.json"));
}

// Only regular UTF-8 files within the size limit are read, wherever they are named: on the
// command line, as a script's scene, as a scene's template.
TEST(BadInput, FilesThatAreNoRegularTextAreRefusedUpFront) {
    TempDir dir;
    // Nobody ever writes to this pipe, so an ordinary blocking open for reading would wait until
    // the time limit and the row would report 124 instead of 2.
    ASSERT_EQ(::mkfifo((dir.path / "pipe.json").c_str(), 0600), 0);
    std::filesystem::create_directories(dir.path / "folder.json");
    // The byte 0xE9 would start a three-byte UTF-8 sequence, but a quote follows it. Counting from
    // the opening brace as 0, `{"scene": "Jos` fills offsets 0 to 13, hence the offset 14 expected
    // below.
    dir.write("latin1.json", "{\"scene\": \"Jos\xe9\"}");
    // Created empty first because resize_file needs an existing file.
    dir.write("huge.json", "");
    // 16 << 20 is 16777216, so the file is exactly one byte over the limit named in the message.
    std::filesystem::resize_file(dir.path / "huge.json", (16u << 20) + 1);
    // Writes a script that is sound apart from the scene it names. The name goes into the JSON
    // unescaped, so it must hold no quote or backslash.
    auto script = [&](const std::string& name, const std::string& scene) {
        dir.write(name, "{\"scene\": \"" + scene + "\", \"steps\": [{\"frames\": 1}]}");
    };
    // Writes a scene with the single object "A" built from `templ`; the same rule about quotes and
    // backslashes applies.
    auto scene = [&](const std::string& name, const std::string& templ) {
        dir.write(name, R"({"objects": [{"name": "A", "template": ")" + templ + R"("}]})");
    };
    script("fifo_scene.json", dir.str() + "/pipe.json");
    script("zero_scene.json", "/dev/zero");
    script("folder_scene.json", dir.str() + "/folder.json");
    scene("fifo_template.json", dir.str() + "/pipe.json");
    scene("zero_template.json", "/dev/zero");
    // The longest chain: the script names a scene, whose object names /dev/zero as its template.
    // The expected message therefore carries the object and the template as well as the file.
    script("runs_zero_template.json", "zero_template.json");
    struct Case {
        // Owns its text, because some rows are assembled from dir.str() and a plain pointer would
        // outlive the temporary it came from.
        std::string args;
        std::string says;
    } cases[] = {
        {"--scenario pipe.json", "pipe.json: not a regular file (a FIFO)"},
        {"--scenario /dev/zero", "/dev/zero: not a regular file (a character device)"},
        {"--scenario folder.json", "folder.json: not a regular file (a folder)"},
        {"--scenario huge.json", "huge.json: larger than 16777216 bytes"},
        {"--scenario latin1.json", "latin1.json: not UTF-8 text (byte 0xE9 at offset 14)"},
        {"--scenario missing.json", "missing.json: no such file"},
        {"--scenario fifo_scene.json", "pipe.json: not a regular file (a FIFO)"},
        {"--scenario zero_scene.json", "/dev/zero: not a regular file (a character device)"},
        {"--scenario folder_scene.json", "folder.json: not a regular file (a folder)"},
        {"--scenario runs_zero_template.json", "object \"A\": template \"/dev/zero\": /dev/zero: not a regular file"},
        {"--headless --scene " + dir.str() + "/fifo_template.json --frames 1", "pipe.json: not a regular file (a FIFO)"},
        {"--headless --scene " + dir.str() + "/pipe.json --frames 1", "pipe.json: not a regular file (a FIFO)"},
        {"--headless --scene " + dir.str() + "/zero_template.json --frames 1", "/dev/zero: not a regular file"},
        {"--script pipe.json --headless", "pipe.json: not a regular file (a FIFO)"},
    };
    for (const Case& c : cases) {
        Outcome o = RunGame(c.args, dir);
        // A hang would show here as 124, so this also proves that the file was rejected before a
        // blocking or endless read.
        EXPECT_EQ(o.code, 2) << c.args << ": " << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.args << " said: " << o.err;
    }
}

// The misspelled rows expect a suggestion, while "strings" and "hyperspace" pin the list of
// allowed names instead. Names are case-sensitive: "horizontal" is refused although it differs
// from "Horizontal" in one capital.
TEST(BadInput, UnknownKeysAreRefusedWithWhereAndTheNearestKey) {
    struct Case {
        const char* script;
        const char* says;
    } cases[] = {
        {R"({"scene": "Boot", "steps": [{"framez": 5}]})", "step 0: unknown key \"framez\" (did you mean \"frames\"?); a step takes"},
        {R"({"scene": "Boot", "sceen": "World1"})", "top level: unknown key \"sceen\" (did you mean \"scene\"?)"},
        {R"({"scene": "Boot", "prefs": {"strings": {"A": "x"}}})", "\"prefs\": unknown section \"strings\"; the sections are \"ints\" and \"floats\""},
        {R"({"steps": [{"frames": 1}, {"prefs": {"flaots": {}}}]})", "step 1: \"prefs\": unknown section \"flaots\" (did you mean \"floats\"?)"},
        {R"({"scene": "Boot", "steps": [{"frames": 1, "axes": {"Sideways": 1}}]})", "step 0: \"axes\": unknown axis \"Sideways\"; the axes are \"Horizontal\" and \"Vertical\""},
        {R"({"steps": [{"frames": 1, "axes": {"horizontal": 1}}]})", "unknown axis \"horizontal\" (did you mean \"Horizontal\"?)"},
        {R"({"scene": "Boot", "steps": [{"key": "hyperspace", "frames": 1}]})", "step 0: \"key\": unknown key name \"hyperspace\"; the keys are \"space\""},
        {R"({"steps": [{"key": "spcae"}]})", "unknown key name \"spcae\" (did you mean \"space\"?)"},
        {R"({"steps": [{"pointer": {"held": true, "z": 3}}]})", "step 0: \"pointer\": unknown key \"z\""},
        {R"({"sdk": {"raedy": false}})", "\"sdk\": unknown key \"raedy\" (did you mean \"ready\"?)"},
    };
    for (const Case& c : cases) {
        ScenarioResult r = RunScenario(Json::parse(c.script));
        EXPECT_TRUE(r.badScript) << c.script;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.script << " said: " << r.error;
    }
    // Comments stay allowed, at the top and in a step.
    EXPECT_FALSE(RunScenario(Json::parse(R"({"$comment": "x", "scene": "Boot", "steps": [{"$comment": "y", "frames": 1}]})")).badScript);
}

// The values sit around two limits. A float ends near 3.4e38, so 1e39 is too large although a
// double holds it, whereas 3e38 is a fine float but far beyond an int. For a call's "arg" this
// separates two checks: 1e39 fails as a number, while 3e38 and 2.5 pass that and fail as whole
// numbers for the method. 2147483648 is 2^31, one above the largest int.
TEST(BadInput, NumbersOutOfTheirTypeAreRefusedBeforeAnythingRuns) {
    struct Case {
        const char* script;
        const char* says;
    } cases[] = {
        {R"({"scene": "Boot", "steps": [{"set": "position", "object": "PlayerBus", "value": [1e39, 0, 0]}]})",
         "step 0: \"set\" position: \"value\": 1e+39 is outside the range of a float"},
        {R"({"steps": [{"set": "euler", "object": "PlayerBus", "value": [0, -1e300, 0]}]})", "\"set\" euler: \"value\": -1e+300"},
        {R"({"steps": [{"set": "CollectRiders.AiCapacity", "object": "PlayerBus", "value": 3e38}]})",
         "\"set\" CollectRiders.AiCapacity: \"value\": expected a whole number"},
        {R"({"steps": [{"set": "CollectRiders.AiCapacity", "object": "PlayerBus", "value": 2147483648}]})",
         "expected a whole number from -2147483648 to 2147483647, got 2147483648"},
        {R"({"steps": [{"set": "CollectRiders.BusHealthValue", "object": "PlayerBus", "value": 1e39}]})",
         "\"set\" CollectRiders.BusHealthValue: \"value\": 1e+39 is outside the range of a float"},
        {R"({"steps": [{"set": "GameManager.WantedLevel", "value": 1e39}]})", "\"set\" GameManager.WantedLevel: \"value\": 1e+39"},
        {R"({"scene": "Boot", "steps": [{"frames": 1}, {"call": "InflateBus.DeflateMeSome", "arg": 3e38}]})",
         "step 1: \"arg\" (for InflateBus.DeflateMeSome): expected a whole number from -2147483648 to 2147483647, got 3e+38"},
        {R"({"steps": [{"call": "InflateBus.DeflateMeSome", "arg": 2.5}]})", "\"arg\" (for InflateBus.DeflateMeSome)"},
        {R"({"steps": [{"call": "InflateBus.DeflateMeSome", "arg": 1e39}]})", "\"arg\": expected a number"},
        {R"({"prefs": {"floats": {"Cash": 1e39}}})", "\"prefs.floats.Cash\""},
    };
    for (const Case& c : cases) {
        ScenarioResult r = RunScenario(Json::parse(c.script));
        EXPECT_TRUE(r.badScript) << c.script;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.script << " said: " << r.error;
        // Matters most for the row with a frame step before the bad call: step 0 must not have run
        // either.
        EXPECT_FALSE(r.dump.contains("frame")) << "nothing ran for " << c.script;
    }
    // A scene file with positions beyond float range, named next to its script: exit 2 naming
    // the file, the object and the field.
    TempDir dir;
    // The working folder is an empty temporary one, so the scene can only be found beside the
    // script that names it. The path is quoted in case the source folder contains spaces.
    Outcome o = RunGame("--scenario '" + kFixtures + "run_scene_position_1e39.json'", dir);
    EXPECT_EQ(o.code, 2) << o.err;
    EXPECT_NE(o.err.find("scene_position_1e39.json: object \"A\": field \"position\": 1e+39 is outside the range of a float"),
              std::string::npos)
        << o.err;
}

// A word list read during play that is not UTF-8: one error naming the file, the bad bytes shown
// as U+FFFD in the tags, and play goes on; the dump is written.
TEST(BadInput, ARivalWordListNotInUtf8IsReadWithReplacements) {
    namespace fs = std::filesystem;
    TempDir dir;
    // A stand-alone asset folder: everything is linked to the real assets except "text", which is
    // a real folder here. Linking "text" as well would make the copy below aim at the real word
    // list.
    const fs::path assets = dir.path / "assets";
    fs::create_directories(assets / "text");
    for (const auto& e : fs::directory_iterator(BUSLOAD_ASSETS_DIR))
        if (e.path().filename() != "text") fs::create_symlink(e.path(), assets / e.path().filename());
    fs::copy_file(kFixtures + "RivalNames_latin1.txt", assets / "text" / "RivalNames.txt");
    // Progress 3 is the first level on which BusGroupOn releases the rivals, and it does so at the
    // first tap, so the script presses the start button and then plays on for their tags to take
    // names. The fixed seed keeps the random draw of names repeatable.
    const Json script = Json::parse(R"({"scene": "Boot", "seed": 5,
        "prefs": {"ints": {"Progress": 3, "WorldProgress": 1, "SubProgress": 3}},
        "steps": [{"frames": 60}, {"press": "StartButton"}, {"frames": 30, "axes": {"Vertical": 1}}]})");
    ScenarioResult r = RunScenario(script, assets.string());
    // Stops here on failure, since the checks below read the dump of a finished run.
    ASSERT_TRUE(r.ok) << r.error;
    const std::string text = r.dump.dump();  // throws on a byte that is not UTF-8
    // EF BF BD is U+FFFD in UTF-8, standing where the Latin-1 byte was.
    EXPECT_NE(text.find("Jos\xEF\xBF\xBD"), std::string::npos) << "the name shows as read";
    int errors = 0;
    // The kind is tested first, so a message is looked up only in error events.
    for (const Json& ev : r.dump["events"])
        if (ev["kind"] == "error" && ev["data"]["message"].get<std::string>().find("RivalNames.txt: not UTF-8 text") != std::string::npos)
            ++errors;
    // Exactly one: the problem is reported per file, not per bad byte or per rival that draws a
    // name.
    EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace bl
