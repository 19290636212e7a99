// The balance runner: a short campaign of two seeds through the real tool, a stall on a scene
// that walls the bus in (replayed by the game to the same position), the economy file's checks,
// and the report drawn from the results.

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "balance/Economy.h"
#include "platform/FieldCodec.h"
#include "support/TempPath.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

// getenv gives null for an unset name, and a std::string must not be built from null.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A file that cannot be opened reads as empty text instead of throwing, so this can be used freely
// in failure messages.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs a command; its output goes to `log` in the test's folder. Returns the exit code.
int Shell(const std::string& cmd, const fs::path& log) {
    // The order of the redirections matters: stdout goes to the log first, then stderr follows it
    // there. -1 covers a shell that could not be started or was ended by a signal, which no real
    // exit code can be mistaken for.
    const int r = std::system((cmd + " >" + log.string() + " 2>&1").c_str());
    return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

// A quote mark only switches the quoted state and is dropped, so commas between two marks stay in
// the field: 1,"a,b",c gives the three fields 1 / a,b / c.
std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last field has no comma after it, so it is added here; a line that ends in a comma thus
    // yields one more, empty field.
    out.push_back(cur);
    return out;
}

fs::path SuiteDir(const std::string& name) {
    return test::MakeTempDir("busload_balance_" + name + "_");
}

// Two seeds play levels 1 and 2, made short by an economy file (4 deliveries each) that also
// makes the first capacity upgrade cheap enough to buy before level 2.
class BalanceCampaign : public ::testing::Test {
protected:
    // Shared by the whole suite: the campaign is played once, before the first test, and the tests
    // only read its files or write to folders of their own beside them.
    static fs::path dir;
    static int exitCode;
    static void SetUpTestSuite() {
        dir = SuiteDir("campaign");
        // The unnamed stream closes at the end of this statement, so the economy file is complete
        // on disk before the tool below opens it.
        std::ofstream(dir / "economy.json") << R"({"targets": {"1": 4, "2": 4},
            "upgrades": {"Capacity": {"StartPrice": 30, "PriceIncrement": 5}}})";
        // Only the code is kept here. The tests that read the campaign's results assert it first
        // and print run.log, so a failed run is reported with its output and not as a parse error.
        exitCode = Shell(Env("BALANCE_EXE") + " run --seeds 1-2 --jobs 2 --from 1 --to 2 --out " + (dir / "out").string() +
                           " --economy " + (dir / "economy.json").string(),
                       dir / "run.log");
    }
    static void TearDownTestSuite() {
        // With an error code the removal does not throw, so a leftover file cannot turn a passed
        // suite into a failed one.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static Json Rows() { return Json::parse(ReadAll(dir / "out" / "results.json"))["rows"]; }
};
fs::path BalanceCampaign::dir;
int BalanceCampaign::exitCode = -1;

// Checks the same campaign in both formats: the CSV by column position, the JSON by key, with row
// i of one matched to row i of the other.
TEST_F(BalanceCampaign, WritesEveryLevelOfEverySeedAsCsvAndJson) {
    ASSERT_EQ(exitCode, 0) << ReadAll(dir / "run.log");
    std::istringstream csv(ReadAll(dir / "out" / "results.csv"));
    std::string line;
    ASSERT_TRUE(std::getline(csv, line));
    // The columns a designer's scripts read by name, in their order.
    const std::vector<std::string> columns = {
        "seed", "level", "try", "result", "game_time", "deliveries", "target", "cash_start", "cash_end",
        "upgrades_bought", "bought", "offences", "stars", "chasers_spawned", "clashes", "passengers_lost_in_clashes",
        "rival_deliveries", "bananas", "mission_rewards", "next_price_capacity", "next_price_speed",
        "next_price_earnings", "bus_x", "bus_y", "bus_z", "frames", "replay", "profile"};
    EXPECT_EQ(SplitCsv(line), columns);
    std::vector<std::vector<std::string>> rows;
    while (std::getline(csv, line))
        if (!line.empty()) rows.push_back(SplitCsv(line));
    // Two seeds by two levels, one try each: a lost or stalled try that was played again would add
    // a row and fail here.
    ASSERT_EQ(rows.size(), 4u) << ReadAll(dir / "out" / "results.csv");
    const Json json = Rows();
    ASSERT_EQ(json.size(), 4u);
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), columns.size());
        // Rows are sorted by seed, then level, even though two jobs play at once. For i = 0 to 3
        // the pairs are (1,1), (1,2), (2,1) and (2,2).
        EXPECT_EQ(rows[i][0], std::to_string(i / 2 + 1));  // seed
        EXPECT_EQ(rows[i][1], std::to_string(i % 2 + 1));  // level
        EXPECT_EQ(rows[i][3], "won");
        EXPECT_EQ(rows[i].back(), "expert") << "the expert plays unless told otherwise";
        EXPECT_EQ(json[i]["result"], "won");
        // A ring visit lets out every passenger of its colour, so the winning one can pass the target.
        EXPECT_GE(json[i]["deliveries"].get<int>(), 4);
        // Twice the target is the ceiling allowed for what the winning visit may add.
        EXPECT_LE(json[i]["deliveries"].get<int>(), 8);
        EXPECT_EQ(json[i]["target"], 4);
        EXPECT_GT(json[i]["game_time"].get<double>(), 0);
    }
    // Non-terminal output: one plain line per seed, no bar.
    const std::string log = ReadAll(dir / "run.log");
    EXPECT_NE(log.find("seed 1: done"), std::string::npos) << log;
    // A bar that redraws itself would return to the line's start, so a single carriage return in
    // the log gives it away.
    EXPECT_EQ(log.find('\r'), std::string::npos);
}

// Follows the money through both levels. With 4 deliveries in each, level 1 ends at 40, the
// upgrade takes 30, level 2 pays another 40 and the end is 50, with the next capacity price at 30
// + 5 = 35.
TEST_F(BalanceCampaign, CarriesTheSaveAndBuysTheCheapestUpgradeByItsButton) {
    ASSERT_EQ(exitCode, 0) << ReadAll(dir / "run.log");
    const Json rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    for (size_t s = 0; s < 2; ++s) {
        // Each seed owns two neighbouring rows: seed 1 has rows 0 and 1, seed 2 has rows 2 and 3.
        const Json& one = rows[2 * s];
        const Json& two = rows[2 * s + 1];
        EXPECT_EQ(one["cash_start"].get<double>(), 0);
        // Computed from the deliveries really made, since a win may pass the target of 4. The
        // amounts are whole numbers, which a double holds exactly, so they can be compared with no
        // tolerance.
        const double paidOne = 10.0 * one["deliveries"].get<int>(), paidTwo = 10.0 * two["deliveries"].get<int>();
        EXPECT_EQ(one["cash_end"].get<double>(), paidOne);  // 10 a delivery
        EXPECT_EQ(one["upgrades_bought"], 0);          // level 1 has no upgrade panel
        // Level 2 starts from level 1's save and buys the capacity upgrade at the price from the
        // economy file (30, the cheapest and the only one affordable), raising it by 5.
        EXPECT_EQ(two["cash_start"], one["cash_end"]);
        EXPECT_EQ(two["upgrades_bought"], 1);
        EXPECT_EQ(two["bought"], "Capacity");
        EXPECT_EQ(two["next_price_capacity"].get<double>(), 35);
        EXPECT_EQ(two["cash_end"].get<double>(), paidOne - 30 + paidTwo);
    }
}

// Plays seed 1 alone under the suite's economy file, where the upgrade is affordable, so only the
// option can explain that nothing is bought. The output has its own folder to leave the campaign's
// results untouched for the other tests.
TEST_F(BalanceCampaign, WithoutTheUpgradePolicyNothingIsBought) {
    const fs::path out = dir / "frugal";
    ASSERT_EQ(Shell(Env("BALANCE_EXE") + " play --seed 1 --from 1 --to 2 --no-upgrades --out " + out.string() +
                        " --economy " + (dir / "economy.json").string(),
                    dir / "frugal.log"),
              0)
        << ReadAll(dir / "frugal.log");
    const Json rows = Json::parse(ReadAll(out / "results.json"))["rows"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["result"], "won");
    EXPECT_EQ(rows[1]["upgrades_bought"], 0);
    // With nothing spent, the end is the plain sum of both levels' pay: 4 and 4 deliveries would
    // give 80.
    EXPECT_EQ(rows[1]["cash_end"].get<double>(), 10.0 * (rows[0]["deliveries"].get<int>() + rows[1]["deliveries"].get<int>()));
}

TEST_F(BalanceCampaign, ReportDrawsItsPictures) {
    ASSERT_EQ(exitCode, 0) << ReadAll(dir / "run.log");
    // Debian's matplotlib belongs to the system's python, which need not be the first on the path.
    std::string python;
    // The first interpreter that can import matplotlib is kept; once one is found, the empty check
    // stops the later candidates from being run.
    for (const char* p : {"python3", "/usr/bin/python3"})
        if (python.empty() && std::system((std::string(p) + " -c 'import matplotlib' >/dev/null 2>&1").c_str()) == 0) python = p;
    if (python.empty())
        GTEST_SKIP() << "python3-matplotlib is not installed (scripts/setup.sh installs it): the report is not drawn";
    const fs::path report = dir / "report";
    ASSERT_EQ(Shell(python + " " + Env("BALANCE_REPORT") + " " + (dir / "out" / "results.json").string() + " --out " +
                      report.string(),
                  dir / "report.log"),
              0)
        << ReadAll(dir / "report.log");
    const std::string page = ReadAll(report / "index.html");
    EXPECT_NE(page.find("<h2 id='findings'>Findings</h2>"), std::string::npos) << "the findings open the report";
    EXPECT_NE(page.find("(<a href='#"), std::string::npos) << "a finding links to what shows it";
    for (const char* png : {"time_to_win.png", "deliveries_per_minute.png", "cash.png", "losses.png", "stars.png",
                            "rival_share.png"}) {
        // file_size throws for a missing picture, which fails the test as well; the lower bound
        // catches a file that was created but holds next to nothing.
        EXPECT_GT(fs::file_size(report / png), 1000u) << png;
        EXPECT_NE(page.find(png), std::string::npos) << png;
    }
    // The campaign is compared with itself: two inputs are enough to draw the comparison page, and
    // no second campaign has to be played.
    ASSERT_EQ(Shell(python + " " + Env("BALANCE_REPORT") + " --compare " + (dir / "out" / "results.json").string() + " " +
                      (dir / "out" / "results.json").string() + " --out " + (dir / "compare").string(),
                  dir / "compare.log"),
              0)
        << ReadAll(dir / "compare.log");
    EXPECT_NE(ReadAll(dir / "compare" / "index.html").find("side by side"), std::string::npos);
}

// World 1 with four walls round the bus's start: it never reaches anyone, so the try stalls.
TEST(BalanceStall, IsRecordedWithAReplayThatReachesTheSamePosition) {
    const fs::path dir = SuiteDir("stall");
    Json scene = Json::parse(ReadAll(fs::path(BUSLOAD_ASSETS_DIR) / "scenes" / "World1.json"));
    Json at;
    // The walls are placed relative to the bus's own position in the scene file, so the pen still
    // fits if the start is moved there.
    for (const Json& o : scene["objects"])
        if (o["name"] == "PlayerBus") at = o["position"];
    ASSERT_TRUE(at.is_array());
    const double x = at[0], z = at[2];
    // dx and dz shift the wall from the bus's start, sx and sz are its full extents on the ground;
    // y is the height, which is why the start is read from elements 0 and 2.
    auto wall = [&](const char* name, double dx, double dz, double sx, double sz) {
        scene["objects"].push_back({{"name", name},
                                    {"position", {x + dx, 2.0, z + dz}},
                                    {"components", {{{"type", "BoxCollider"}, {"fields", {{"center", {0, 2, 0}}, {"size", {sx, 4, sz}}}}}}}});
    };
    // Each wall is 1 thick and centred 7 away, so its inner face is 6.5 from the start and the
    // free space is 13 by 13. A length of 15 reaches 7.5 each way, which makes the walls overlap
    // at the corners and leaves no gap.
    wall("PenNorth", 0, 7, 15, 1);
    wall("PenSouth", 0, -7, 15, 1);
    wall("PenEast", 7, 0, 1, 15);
    wall("PenWest", -7, 0, 1, 15);
    std::ofstream(dir / "Pen.json") << scene.dump();

    const fs::path out = dir / "out";
    // With no retries the stalled try is the only one, which gives the single row expected below.
    // The tool itself still exits 0: a stall is a result, not a failure of the run.
    ASSERT_EQ(Shell(Env("BALANCE_EXE") + " play --seed 5 --from 1 --to 1 --retries 0 --stall 20 --scene " +
                      (dir / "Pen.json").string() + " --busload " + Env("BUSLOAD_EXE") + " --out " + out.string(),
                  dir / "play.log"),
              0)
        << ReadAll(dir / "play.log");
    const Json rows = Json::parse(ReadAll(out / "results.json"))["rows"];
    ASSERT_EQ(rows.size(), 1u);
    const Json& r = rows[0];
    EXPECT_EQ(r["result"], "stalled");
    EXPECT_EQ(r["deliveries"], 0);
    // The replay field is a complete shell command, run below just as it is written.
    const std::string replay = r["replay"];
    ASSERT_FALSE(replay.empty());

    // The game replays the recorded start and inputs without the autopilot, to the same place.
    ASSERT_EQ(Shell(replay, dir / "replay.log"), 0) << replay << "\n" << ReadAll(dir / "replay.log");
    // The dump's path is whatever follows the last " --out ", whose 7 characters are skipped. This
    // relies on the option being the last one in the command.
    const std::string dumpPath = replay.substr(replay.rfind(" --out ") + 7);
    const Json dump = Json::parse(ReadAll(dumpPath));
    Json pos;
    for (const Json& o : dump["objects"])
        if (o["name"] == "PlayerBus") pos = o["position"];
    ASSERT_TRUE(pos.is_array());
    // The position is compared with a small tolerance, but the frame count below must match
    // exactly: the replay has to end on the same frame, not merely near the same place.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pos[i].get<double>(), r["bus"][i].get<double>(), 1e-4) << i;
    EXPECT_EQ(dump["frame"], r["frames"]);
    // It was driving, not standing at its start the whole time.
    EXPECT_GT(std::hypot(pos[0].get<double>() - x, pos[2].get<double>() - z), 0.5);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Each bad value is refused with the file, the key and the range in the message.
TEST(BalanceEconomy, RefusesBadValuesNamingFileKeyAndRange) {
    struct Case {
        const char* text;
        const char* key;
        const char* range;
    };
    const Case cases[] = {
        {R"({"upgrades": {"Capacity": {"StartPrice": 0}}})", "upgrades.Capacity.StartPrice", "0.01 to 10000000"},
        {R"({"upgrades": {"BusSpeed": {"PriceIncrement": -5}}})", "upgrades.BusSpeed.PriceIncrement", "0 to 10000000"},
        {R"({"upgrades": {"Earnings": {"Colour": 1}}})", "upgrades.Earnings: unknown key \"Colour\"", "StartPrice"},
        {R"({"upgrades": {"Earnings": {"StartPrise": 1}}})", "unknown key \"StartPrise\" (did you mean \"StartPrice\"?)", ""},
        // Names are exact: a typo is refused, never an upgrade that changes nothing.
        {R"({"upgrades": {"Capcity": {"StartPrice": 5}}})", "upgrades: unknown upgrade \"Capcity\" (did you mean \"Capacity\"?)",
         "\"Capacity\", \"BusSpeed\" and \"Earnings\""},
        {R"({"upgrades": {"capacity": {}}})", "unknown upgrade \"capacity\" (did you mean \"Capacity\"?)", ""},
        {R"({"capacities": {"players": 5}})", "capacities: unknown key \"players\" (did you mean \"player\"?)", ""},
        {R"({"target": {}})", "unknown part \"target\" (did you mean \"targets\"?)", ""},
        {R"({"capacities": {"player": 3e38}})", "capacities.player: 3e+38 is out of range", "1 to 104"},
        {R"({"upgrades": {"Capacity": {"StartPrice": 1e39}}})", "upgrades.Capacity.StartPrice: 1e+39 is out of range", ""},
        {R"({"upgrades": {"Capacity": {"MaxValue": 102, "ValueIncrement": 4}}})", "upgrades.Capacity", "0 to 104"},
        {R"({"targets": {"one": 4}})", "targets.one", "1 to 100000"},
        // Level keys in plain digits only: these all used to alias level 1, one silently winning.
        {R"({"targets": {" 1": 5}})", "\"targets. 1\"", "plain digits"},
        {R"({"targets": {"+1": 7}})", "\"targets.+1\"", "plain digits"},
        {R"({"targets": {"01": 9}})", "\"targets.01\"", "plain digits"},
        {R"({"targets": {"1.0": 9}})", "\"targets.1.0\"", "plain digits"},
        {R"({"targets": {"0": 9}})", "\"targets.0\"", "1 to 100000"},
        {R"({"targets": {"3": 2.5}})", "targets.3", "1 to 100000"},
        {R"({"capacities": {"rivals": 105}})", "capacities.rivals", "1 to 104"},
        {R"({"capacities": {"player": "big"}})", "capacities.player", "1 to 104"},
        {R"({"prices": {}})", "prices", "\"upgrades\""},
        {R"({"upgrades": {"Capacity": {"StartPrice": 50})", "not JSON", ""},
    };
    // The text is parsed in this process under an invented file name, so no file is needed and the
    // message must take the name from the argument.
    for (const Case& c : cases) {
        try {
            EconomyOverride::Parse(c.text, "cheap.json");
            // Reached only when Parse returned, that is, when it accepted the bad text. An
            // exception of a type not derived from runtime_error is not caught below and fails the
            // test too.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const std::runtime_error& e) {
            const std::string m = e.what();
            // Searching backwards from position 0 can match only at the very start, so this
            // demands that the message begins with the file name.
            EXPECT_EQ(m.rfind("cheap.json: ", 0), 0u) << m;
            EXPECT_NE(m.find(c.key), std::string::npos) << m;
            EXPECT_NE(m.find(c.range), std::string::npos) << m;
        }
    }
    // The counterpart to the refusals, so that a parser refusing everything would not pass.
    // MaxValue 100 with ValueIncrement 4 is accepted here, while 102 with the same increment is
    // refused above; 100 + 4 is just the 104 which that message gives as the upper end.
    const EconomyOverride ok = EconomyOverride::Parse(
        R"({"upgrades": {"Capacity": {"StartPrice": 99.5, "MaxValue": 100, "ValueIncrement": 4}},
            "targets": {"8": 120}, "capacities": {"player": 20, "rivals": 60}})",
        "fine.json");
    // 99.5 has an exact float value, so plain equality holds.
    EXPECT_EQ(ok.upgrades.at("Capacity").StartPrice.value(), 99.5f);
    // A key left out of the file stays unset instead of becoming 0, so a missing price can be told
    // from a given one.
    EXPECT_FALSE(ok.upgrades.at("Capacity").PriceIncrement.has_value());
    EXPECT_EQ(ok.targets.at(8), 120);
    EXPECT_EQ(ok.playerCapacity.value(), 20);
    EXPECT_EQ(ok.rivalCapacity.value(), 60);
}

// The same check through the real tool: the parser's refusal must become exit code 2, and the
// absent results file shows that the campaign did not get as far as writing results.
TEST(BalanceEconomy, ABadFileStopsTheToolBeforeItPlays) {
    const fs::path dir = SuiteDir("badfile");
    std::ofstream(dir / "bad.json") << R"({"targets": {"1": 0}})";
    EXPECT_EQ(Shell(Env("BALANCE_EXE") + " run --seeds 1-2 --out " + (dir / "out").string() + " --economy " +
                      (dir / "bad.json").string(),
                  dir / "log"),
              2);
    const std::string log = ReadAll(dir / "log");
    EXPECT_NE(log.find("bad.json: targets.1: 0 is out of range"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(dir / "out" / "results.csv"));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Every refusal of the tool exits 2 with a message naming the option or the file, before anything
// is played; a FIFO or a device never hangs it or fills the memory.
TEST(BalanceCommandLine, RefusesWhatItCannotUseNamingTheOptionOrFile) {
    const fs::path dir = SuiteDir("refusals");
    std::ofstream(dir / "afile") << "x";
    // Opening a FIFO to read waits for a writer, and none ever comes here, so the tool has to look
    // at the kind of file before it opens it.
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    fs::create_directories(dir / "folder.json");
    // The byte E9 is a letter in Latin-1, but in UTF-8 it starts a longer sequence and the quote
    // after it cannot continue one. The rest of the text is well formed, so the encoding alone is
    // at fault.
    std::ofstream(dir / "latin1.json") << "{\"targets\": {\"1\": 4}, \"x\": \"Jos\xe9\"}";
    const std::string d = dir.string();
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"play --seed 1 --out /proc/busload-results", "--out /proc/busload-results: cannot create the folder"},
        {"play --seed 1 --out " + d + "/afile", "--out " + d + "/afile: cannot create the folder"},
        {"play --seed 1 --out " + d + "/afile/sub", "--out " + d + "/afile/sub: cannot create the folder"},
        {"run --seeds 1-2 --out " + d + "/afile", "--out " + d + "/afile: cannot create the folder"},
        {"play --seed 1 --out " + d + "/o --economy /dev/zero", "/dev/zero: not a regular file (a character device)"},
        {"play --seed 1 --out " + d + "/o --economy " + d + "/pipe.json", "pipe.json: not a regular file (a FIFO)"},
        {"play --seed 1 --out " + d + "/o --economy " + d + "/folder.json", "folder.json: not a regular file (a folder)"},
        {"play --seed 1 --out " + d + "/o --economy " + d + "/latin1.json", "latin1.json: not UTF-8 text (byte 0xE9"},
        {"play --seed 1 --out " + d + "/o --scene " + d + "/pipe.json", "--scene: " + d + "/pipe.json is not a scene file"},
        {"play --seed", "--seed: needs a value"},
        {"play --seed +1 --out " + d + "/o", "--seed: expected a whole number"},
    };
    for (const Case& c : cases) {
        const fs::path log = dir / "log";
        // Both limits turn a hang or endless reading into a wrong exit code: timeout ends the tool
        // after 30 seconds with 124, and the cap of about 1 GB of address space makes reading
        // /dev/zero without end run out of memory early. Neither gives the expected 2.
        EXPECT_EQ(Shell("timeout 30 prlimit --as=1000000000 " + Env("BALANCE_EXE") + " " + c.args, log), 2) << c.args;
        // The log is overwritten by the next case, so it is read within the loop.
        const std::string said = ReadAll(log);
        EXPECT_NE(said.find(c.says), std::string::npos) << c.args << " said: " << said;
        // The C++ runtime prints these words when an exception leaves main, so a refusal must be a
        // handled error and not a crash that happens to mention the file.
        EXPECT_EQ(said.find("terminate called"), std::string::npos) << c.args << " said: " << said;
    }
    // Several cases name this same usable output folder, so one check after the loop covers them
    // all.
    EXPECT_FALSE(fs::exists(dir / "o" / "results.csv"));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace bl
