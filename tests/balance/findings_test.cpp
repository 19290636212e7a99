// The findings' rules (tools/balance/findings.py) on small made-up result tables: a table that
// shows a finding yields it with its numbers, one that does not, does not.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/FieldCodec.h"
#include "support/TempPath.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

// One try's row with the keys the rules read.
Json Row(const char* profile, int seed, int level, int attempt, const char* result, double time, float cash, float price) {
    return {{"profile", profile},
            {"seed", seed},
            {"level", level},
            {"try", attempt},
            {"result", result},
            {"game_time", time},
            {"deliveries", 20},
            {"rival_deliveries", 0},
            {"passengers_lost_in_clashes", 0},
            {"stars", 0},
            {"cash_end", cash},
            {"next_price_capacity", price},
            {"next_price_speed", price},
            {"next_price_earnings", price}};
}

// The findings for `rows` as JSON, or an error of the tool.
Json Findings(const Json& rows) {
    const fs::path dir = test::MakeTempDir("busload_findings_");
    std::ofstream(dir / "results.json") << Json{{"rows", rows}}.dump();
    const char* report = std::getenv("BALANCE_REPORT");
    const fs::path tool = fs::path(report ? report : "tools/balance/report.py").parent_path() / "findings.py";
    const std::string cmd = "python3 " + tool.string() + " " + (dir / "results.json").string() + " --json >" +
                            (dir / "out.json").string() + " 2>" + (dir / "err.txt").string();
    const int rc = std::system(cmd.c_str());
    std::ifstream out(dir / "out.json"), err(dir / "err.txt");
    std::stringstream o, e;
    o << out.rdbuf();
    e << err.rdbuf();
    fs::remove_all(dir);
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) {
        ADD_FAILURE() << "findings.py failed: " << e.str();
        return Json::array();
    }
    return Json::parse(o.str());
}

std::string Texts(const Json& found, const char* rule) {
    std::string all;
    for (const Json& f : found)
        if (f["rule"] == rule) all += f["profile"].get<std::string>() + ": " + f["text"].get<std::string>() + "\n";
    return all;
}

TEST(BalanceFindings, CashOutrunsPricesOnlyWhenItDoes) {
    // Two seeds, three levels; from level 2 the cash is above every price.
    Json rich = Json::array(), poor = Json::array();
    for (int seed : {1, 2})
        for (int level : {1, 2, 3}) {
            rich.push_back(Row("expert", seed, level, 1, "won", 50, level == 1 ? 100.0f : 900.0f * static_cast<float>(level), 300));
            poor.push_back(Row("expert", seed, level, 1, "won", 50, 250, 300));
        }
    const std::string r = Texts(Findings(rich), "cash");
    EXPECT_NE(r.find("from level 2 the median cash"), std::string::npos) << r;
    EXPECT_NE(r.find("cash 2700 against at most 300, 9.0 times"), std::string::npos) << r;
    EXPECT_EQ(Texts(Findings(poor), "cash"), "");
    // Above the prices once, but not at the end: no finding.
    poor[5]["cash_end"] = 100;
    poor[2]["cash_end"] = 100;
    poor[0]["cash_end"] = 5000;
    poor[3]["cash_end"] = 5000;
    EXPECT_EQ(Texts(Findings(poor), "cash"), "");
}

TEST(BalanceFindings, FirstTryWinsBelowAHalfAndTheCauseThatEndsMostTries) {
    Json rows = Json::array();
    // The novice loses level 2 on the first try in 3 of 4 seeds (twice by a wreck); the expert never.
    for (int seed : {1, 2, 3, 4}) {
        rows.push_back(Row("expert", seed, 2, 1, "won", 50, 0, 1));
        const char* first = seed == 1 ? "won" : seed == 4 ? "stalled" : "lost_wreck";
        rows.push_back(Row("novice", seed, 2, 1, first, 50, 0, 1));
        if (seed != 1) rows.push_back(Row("novice", seed, 2, 2, "won", 60, 0, 1));
    }
    const Json found = Findings(rows);
    const std::string low = Texts(found, "first_try");
    EXPECT_NE(low.find("novice wins level 2 on the first try in 1 of 4 seeds (25 %)"), std::string::npos) << low;
    EXPECT_EQ(low.find("expert"), std::string::npos) << low;
    const std::string cause = Texts(found, "cause");
    EXPECT_NE(cause.find("lost_wreck ends most tries not won: 2 of 3 (67 %), 29 % of all 7 tries"), std::string::npos) << cause;
    EXPECT_EQ(cause.find("expert"), std::string::npos) << cause;
}

TEST(BalanceFindings, StepsCountOnlyWhenTheSeedsAgree) {
    // Times to win over four seeds: level 2 clearly slower than 1; level 3 within level 2's spread.
    const double t1[] = {10, 11, 12, 13}, t2[] = {40, 44, 48, 52}, t3[] = {38, 47, 50, 60};
    Json rows = Json::array();
    for (int s = 0; s < 4; ++s) {
        rows.push_back(Row("casual", s, 1, 1, "won", t1[s], 0, 1));
        rows.push_back(Row("casual", s, 2, 1, "won", t2[s], 0, 1));
        rows.push_back(Row("casual", s, 3, 1, "won", t3[s], 0, 1));
    }
    const std::string steps = Texts(Findings(rows), "steps");
    EXPECT_NE(steps.find("level 2 is harder than level 1 (median time to win 46 s against 12 s)"), std::string::npos) << steps;
    EXPECT_EQ(steps.find("level 3"), std::string::npos) << steps;
}

}  // namespace
}  // namespace bl
