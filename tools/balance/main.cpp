// balance: the autopilot plays the campaign for many seeds and writes what a level designer needs
// to judge the balance (docs/balance.md).
//
//   balance run  --seeds 1-10 [--jobs J] [--hang-minutes M] --out DIR [play options]
//                                                                    every seed in its own process
//   balance play --seed S --out DIR [play options]                   one seed in this process
//
// Play options: --from L --to L (levels, default 1 to 28), --retries R (default 2), --stall SECONDS
// (game time without a pick-up or delivery, default 120), --max-minutes M (game time per try,
// default 20), --economy FILE (an economy override), --no-upgrades, --no-missions, --scene FILE
// (play that scene instead of the boot scene's routing), --busload PATH (the game, for replay
// commands), --profile NAME (the player profile that plays, default expert; for run a list
// NAME,NAME,... plays each into DIR/NAME), --profiles FILE (the profiles, default
// tools/balance/profiles.json of the source tree). Results: DIR/results.csv and DIR/results.json. Exit code 0 when every seed ran
// (whatever it won), 1 when a seed's process failed, 2 for a bad command line or economy file.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "balance/Campaign.h"
#include "balance/Driver.h"
#include "balance/Results.h"
#include "autopilot/PlayerModel.h"
#include "platform/JsonRead.h"

namespace {

namespace fs = std::filesystem;

const char* kUsage =
    "usage: balance run --seeds A-B|N [--jobs J] [--hang-minutes M] --out DIR [options]\n"
    "       balance play --seed S --out DIR [options]\n"
    "options: --from L --to L --retries R --stall SECONDS --max-minutes M --economy FILE\n"
    "         --no-upgrades --no-missions --scene FILE --busload PATH\n"
    "         --profile NAME[,NAME...] --profiles FILE\n";

std::string DefaultBusload(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(argv0);
    // build/<preset>/tools/balance/balance -> build/<preset>/src/app/busload
    return (self.parent_path().parent_path().parent_path() / "src" / "app" / "busload").lexically_normal().string();
}

// The profiles shipped with the tool, in the source tree beside it:
// build/<preset>/tools/balance/balance -> tools/balance/profiles.json.
std::string DefaultProfiles(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(argv0);
    return (self.parent_path().parent_path().parent_path().parent_path().parent_path() / "tools" / "balance" /
            "profiles.json")
        .lexically_normal()
        .string();
}

std::vector<std::string> SplitNames(const std::string& v) {
    std::vector<std::string> out;
    size_t at = 0;
    while (true) {
        const size_t comma = v.find(',', at);
        out.push_back(v.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

// The results folder: made now (with its parents), and refused with exit 2 when it cannot be
// (a file standing where it should be, /proc, no permission, a full disk), before anything is
// played.
void PrepareOutDir(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw std::runtime_error("--out " + dir + ": cannot create the folder (" + ec.message() + ")");
    if (!fs::is_directory(dir, ec)) throw std::runtime_error("--out " + dir + ": is not a folder");
    const fs::path probe = fs::path(dir) / ".balance-write-check";
    {
        std::ofstream f(probe, std::ios::trunc);
        f << "ok\n";
        f.flush();
        if (!f) {
            fs::remove(probe, ec);
            throw std::runtime_error("--out " + dir + ": cannot write in the folder");
        }
    }
    fs::remove(probe, ec);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (std::string(argv[1]) != "run" && std::string(argv[1]) != "play")) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const bool run = std::string(argv[1]) == "run";
    bl::CampaignOptions o;
    bl::DriverOptions d;
    o.busloadPath = DefaultBusload(argv[0]);
    bool seedGiven = false;
    std::vector<std::string> profileNames;
    std::string profilesFile;
    std::vector<bl::PlayerProfile> profiles;
    try {
        for (int i = 2; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--no-upgrades") {
                o.buyUpgrades = false;
                d.passOn.push_back(a);
                continue;
            }
            if (a == "--no-missions") {
                o.collectMissions = false;
                d.passOn.push_back(a);
                continue;
            }
            if (i + 1 >= argc) throw std::runtime_error(a + ": needs a value");
            const std::string v = argv[++i];
            bool passOn = true;
            if (a == "--seed" && !run) {
                o.seed = bl::ParseSeed(v, a);
                seedGiven = true;
                passOn = false;
            } else if (a == "--seeds" && run) {
                const size_t dash = v.find('-');
                d.firstSeed = dash == std::string::npos ? 1 : bl::ParseSeed(v.substr(0, dash), a);
                d.lastSeed = bl::ParseSeed(dash == std::string::npos ? v : v.substr(dash + 1), a);
                if (d.lastSeed < d.firstSeed || d.lastSeed - d.firstSeed >= 100000)
                    throw std::runtime_error(a + ": " + v + " is not a range of 1 to 100000 seeds (A-B with A <= B, or a count N)");
                passOn = false;
            } else if (a == "--jobs" && run) {
                d.jobs = static_cast<int>(bl::ParseWhole(v, a, 1, 1024));
                passOn = false;
            } else if (a == "--hang-minutes" && run) {
                d.hangMinutes = static_cast<int>(bl::ParseWhole(v, a, 1, 1440));
                passOn = false;
            } else if (a == "--out") {
                o.outDir = v;
                passOn = false;
            } else if (a == "--from") {
                o.from = static_cast<int>(bl::ParseWhole(v, a, 1, 100000));
            } else if (a == "--to") {
                o.to = static_cast<int>(bl::ParseWhole(v, a, 1, 100000));
            } else if (a == "--retries") {
                o.retries = static_cast<int>(bl::ParseWhole(v, a, 0, 100));
            } else if (a == "--stall") {
                o.stallSeconds = static_cast<double>(bl::ParseWhole(v, a, 5, 3600));
            } else if (a == "--max-minutes") {
                o.maxMinutes = static_cast<int>(bl::ParseWhole(v, a, 1, 600));
            } else if (a == "--economy") {
                o.economyFile = v;
                o.economy = bl::EconomyOverride::Load(v);
            } else if (a == "--scene") {
                o.scene = v;
                std::error_code ec;
                if (!fs::is_regular_file(v, ec)) throw std::runtime_error(a + ": " + v + " is not a scene file");
            } else if (a == "--busload") {
                o.busloadPath = v;
            } else if (a == "--profile") {
                profileNames = SplitNames(v);
                if (!run && profileNames.size() != 1)
                    throw std::runtime_error(a + ": " + v + ": play takes one profile (run takes several)");
                for (const std::string& n : profileNames)
                    for (const std::string& m : profileNames)
                        if (&n != &m && n == m) throw std::runtime_error(a + ": " + n + " is named twice");
                passOn = false;
            } else if (a == "--profiles") {
                profilesFile = v;
                passOn = false;
            } else {
                throw std::runtime_error("unknown option " + a);
            }
            if (passOn) {
                d.passOn.push_back(a);
                d.passOn.push_back(a == "--economy" || a == "--scene" ? fs::absolute(v).string() : v);
            }
        }
        if (o.outDir.empty()) throw std::runtime_error("--out DIR is needed");
        if (o.to < o.from) throw std::runtime_error("--to " + std::to_string(o.to) + " is below --from " + std::to_string(o.from));
        if (!run && !seedGiven) throw std::runtime_error("--seed S is needed");
        if (run && d.lastSeed == 0) throw std::runtime_error("--seeds A-B is needed");
        if (!profileNames.empty() || !profilesFile.empty()) {
            if (profilesFile.empty()) profilesFile = DefaultProfiles(argv[0]);
            const std::vector<bl::PlayerProfile> all = bl::LoadPlayerProfiles(profilesFile);
            if (profileNames.empty()) profileNames = {"expert"};
            for (const std::string& n : profileNames) profiles.push_back(bl::FindPlayerProfile(all, n, profilesFile));
            o.profile = profiles.front();
            d.passOn.push_back("--profiles");
            d.passOn.push_back(fs::absolute(profilesFile).string());
        }
        PrepareOutDir(o.outDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "balance: %s\n%s", e.what(), kUsage);
        return 2;
    }

    if (run) {
        try {
            if (profiles.size() <= 1) {
                if (!profiles.empty()) d.passOn.insert(d.passOn.end(), {"--profile", profiles.front().name});
                return bl::RunSeeds(o, d, argv[0]);
            }
            // Several profiles: each plays the same seeds into a folder of its own.
            int rc = 0;
            for (const bl::PlayerProfile& p : profiles) {
                bl::CampaignOptions po = o;
                bl::DriverOptions pd = d;
                po.profile = p;
                po.outDir = (fs::path(o.outDir) / p.name).string();
                pd.passOn.insert(pd.passOn.end(), {"--profile", p.name});
                std::printf("balance: profile %s\n", p.name.c_str());
                rc = std::max(rc, bl::RunSeeds(po, pd, argv[0]));
            }
            return rc;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "balance: %s\n", e.what());
            return 1;
        }
    }

    // One seed: rows as they come, to the CSV at once (a crash keeps what was played).
    std::ofstream csv(fs::path(o.outDir) / "results.csv", std::ios::trunc);
    csv << bl::CsvHeader() << "\n";
    if (!csv) {
        std::fprintf(stderr, "balance: --out %s: results.csv cannot be written\n", o.outDir.c_str());
        return 2;
    }
    int settled = 0;
    const int levels = o.to - o.from + 1;
    bl::Json rows = bl::Json::array();
    try {
        const std::vector<bl::TryRow> all = bl::PlayCampaign(o, [&](const bl::TryRow& r) {
            csv << bl::CsvLine(r) << "\n";
            csv.flush();
            rows.push_back(bl::RowJson(r));
            std::printf("try level %d attempt %d: %s, %.1f s, %d deliveries, cash %.0f\n", r.level, r.attempt,
                        r.result.c_str(), r.gameTime, r.deliveries, static_cast<double>(r.cashEnd));
            if (r.result == "won") {
                ++settled;
                std::printf("settled 1\n");
            } else if (r.attempt == 1 + o.retries) {
                std::printf("settled %d\n", levels - settled);  // the campaign ends here
                settled = levels;
            }
            std::fflush(stdout);
        });
        if (settled < levels) std::printf("settled %d\n", levels - settled);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "balance: seed %llu: %s\n", static_cast<unsigned long long>(o.seed), e.what());
        return 1;
    }
    std::ofstream json(fs::path(o.outDir) / "results.json", std::ios::trunc);
    json << bl::Json{{"seed", o.seed}, {"rows", rows}}.dump(1) << "\n";
    return json ? 0 : 1;
}
