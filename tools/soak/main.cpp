// The soak: plays many seeded levels with the autopilot in one process, across every world and
// stage (and the loop after world 6), and prints one line per level. Built to run under the asan
// preset with leak checking (scripts/soak.sh), so memory faults, leaks and growth over a long
// session show up. Level n (counting from 0) plays world, stage and loop from its number and
// seed `--seed` + n, so one level is replayed with `--from n --levels 1` and the same seed.
//
// A stall is a level where neither a pick-up nor a delivery happens for `--stall` seconds of game
// time while the level is being played: it is printed with the seed, level and the bus position
// and the level is given up. A hang is a frame that does not end: a watchdog prints the level
// and stops the process. Exit code: 0 when every level was won, 1 otherwise.
//
//   soak [--levels N] [--from N] [--seed S] [--stall SECONDS] [--max-minutes M] [--profile NAME]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define BUSLOAD_SOAK_LEAK_CHECK 1
#endif

#include "autopilot/Autopilot.h"
#include "playkit/ProfileChoice.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/JsonRead.h"
#include "platform/GameObject.h"
#include "platform/Scenario.h"
#include "playkit/ProgressClock.h"

namespace {

constexpr int kWorlds = 6, kStages = 4;

struct Options {
    int levels = 100;
    int from = 0;
    uint64_t seed = 1;
    bl::ProfileChoice profile;  // the expert unless --profile
    double stallSeconds = 120;
    int maxMinutes = 15;  // game time per level
    int hangSeconds = 120;  // wall time a single frame may take before the watchdog stops all
};

struct Plan {
    int world, stage, progress, loop;
};

// Level n: worlds and stages in order, and every second round through them after the loop began.
Plan PlanFor(int n) {
    const int k = n % (kWorlds * kStages);
    const int loop = (n / (kWorlds * kStages)) % 2;
    return {k / kStages + 1, k % kStages + 1, k + 1 + loop * kWorlds * kStages, loop};
}

// Under AddressSanitizer: a leak check after every level, so a leak is tied to the level that
// made it and a soak stopped early has checked every level it finished. Returns the number of
// checks that found a leak (0 without the sanitizer).
int CheckLeaksNow() {
#ifdef BUSLOAD_SOAK_LEAK_CHECK
    return __lsan_do_recoverable_leak_check() ? 1 : 0;
#else
    return 0;
#endif
}

long RssKb() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Stall : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::atomic<uint64_t> framesRun{0};
std::atomic<int> levelNow{-1};

void Watchdog(int hangSeconds, uint64_t seed) {
    uint64_t seen = framesRun.load();
    int still = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const uint64_t now = framesRun.load();
        still = now == seen ? still + 1 : 0;
        seen = now;
        if (still >= hangSeconds) {
            const int n = levelNow.load();
            std::printf("HANG level %d seed %llu: no frame ended for %d s (replay: soak --from %d --levels 1 --seed %llu)\n", n,
                        static_cast<unsigned long long>(seed + static_cast<uint64_t>(n)), hangSeconds, n,
                        static_cast<unsigned long long>(seed));
            std::fflush(stdout);
            std::_Exit(3);
        }
    }
}

bool ParseArgs(int argc, char** argv, Options& o) {
    try {
        for (int i = 1; i < argc; ++i) {
            std::string a = argv[i];
            if (i + 1 >= argc) throw std::runtime_error(a + ": needs a value");
            std::string v = argv[++i];
            if (a == "--levels") o.levels = static_cast<int>(bl::ParseWhole(v, "--levels", 1, 1000000));
            else if (a == "--from") o.from = static_cast<int>(bl::ParseWhole(v, "--from", 0, 1000000));
            else if (a == "--seed") o.seed = bl::ParseSeed(v, "--seed");
            else if (a == "--stall") o.stallSeconds = static_cast<double>(bl::ParseWhole(v, "--stall", 5, 3600));
            else if (a == "--max-minutes") o.maxMinutes = static_cast<int>(bl::ParseWhole(v, "--max-minutes", 1, 600));
            else if (a == "--hang") o.hangSeconds = static_cast<int>(bl::ParseWhole(v, "--hang", 5, 3600));
            else if (a == "--profile") o.profile.name = v;
            else if (a == "--profiles") o.profile.file = v;
            else throw std::runtime_error("unknown option " + a);
        }
        o.profile.Load(BUSLOAD_ASSETS_DIR "/../tools/balance/profiles.json");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak: %s\nusage: soak [--levels N] [--from N] [--seed S] [--stall SECONDS] [--max-minutes M] [--hang SECONDS]\n"
                     "            [--profile NAME] [--profiles FILE]\n",
                     e.what());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, o)) return 2;
    std::thread(Watchdog, o.hangSeconds, o.seed).detach();

    int won = 0, lost = 0, stalls = 0, unfinished = 0, leakyLevels = 0;
    long rssFirst = 0, rssTenth = 0, rssLast = 0;
    for (int i = 0; i < o.levels; ++i) {
        const int n = o.from + i;
        const uint64_t seed = o.seed + static_cast<uint64_t>(n);
        const Plan p = PlanFor(n);
        levelNow = n;

        bl::Json script = {{"scene", 0}, {"seed", seed}, {"frameTime", 1.0 / 60.0}};
        script["prefs"] = {{"ints",
                            {{"Progress", p.progress}, {"WorldProgress", p.world}, {"SubProgress", p.stage},
                             {"LoopStarted", p.loop}}}};
        // Until the win (the autopilot retries a loss), then time for the win panel to save.
        script["steps"] = bl::Json::array({{{"until", "GameManager.LevelPassed"}, {"maxFrames", 60 * 60 * o.maxMinutes}},
                                            {{"frames", 150}}});

        bl::Autopilot pilot = o.profile.Pilot({}, seed);
        bl::ScenarioHooks hooks = pilot.hooks();
        const auto step = hooks.beforeFrame;
        bl::ProgressClock clock;
        double failedSince = -1;
        bl::Vec3 busAt;
        hooks.beforeFrame = [&](bl::Engine& e) {
            step(e);
            ++framesRun;
            const double t = e.timeExact();
            clock.Observe(t, pilot.summary().pickUps + pilot.summary().deliveries,
                          bl::GameManager::LevelPassed || !bl::GameManager::GameStarted || bl::GameManager::LevelFailed);
            if (bl::GameObject* bus = e.Find("PlayerBus")) busAt = bus->position();
            // A loss the autopilot no longer retries ends the level.
            if (bl::GameManager::LevelFailed) {
                if (failedSince < 0) failedSince = t;
                if (t - failedSince > 30) throw std::runtime_error("lost");
            } else {
                failedSince = -1;
            }
            if (clock.StillFor(t) > o.stallSeconds) throw Stall("stall");
        };
        const auto started = std::chrono::steady_clock::now();
        bl::ScenarioResult r = bl::RunScenario(script, "", hooks);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const bl::Autopilot::Summary& s = pilot.summary();

        std::string result = s.result;
        if (!r.ok && r.error == "stall") result = "STALL";
        else if (!r.ok && r.error == "lost") result = "lost";
        else if (!r.ok) result = "FAILED (" + r.error + ")";
        if (result == "won") ++won;
        else if (result == "lost") ++lost;
        else if (result == "STALL") ++stalls;
        else ++unfinished;

        const int leaked = CheckLeaksNow();
        leakyLevels += leaked;
        const long rss = RssKb();
        if (i == 0) rssFirst = rss;
        if (i == 9) rssTenth = rss;
        rssLast = rss;
        std::printf("level %d (world %d stage %d%s, seed %llu): %s, %d deliveries, %d pick-ups, game time %.1f s, wall %.1f s, rss %ld kB\n",
                    n, p.world, p.stage, p.loop ? " loop" : "", static_cast<unsigned long long>(seed), result.c_str(),
                    s.deliveries, s.pickUps, s.gameTime, wall, rss);
        if (leaked)
            std::printf("  LEAK after level %d (LeakSanitizer's report above); replay: soak --from %d --levels 1 --seed %llu\n", n, n,
                        static_cast<unsigned long long>(o.seed));
        if (result == "STALL")
            std::printf("  STALL: no pick-up or delivery for %.0f s of game time, bus at (%.2f, %.2f, %.2f); replay: soak --from %d --levels 1 --seed %llu\n",
                        o.stallSeconds, static_cast<double>(busAt.x), static_cast<double>(busAt.y), static_cast<double>(busAt.z), n,
                        static_cast<unsigned long long>(o.seed));
        if (result == "STALL")
            std::printf("  autopilot at the stall: carried %d, goal %s%s%s at (%.2f, %.2f)\n", s.carried, s.goal.empty() ? "none" : s.goal.c_str(),
                        s.goalObject.empty() ? "" : " ", s.goalObject.c_str(), static_cast<double>(s.goalAt.x),
                        static_cast<double>(s.goalAt.z));
        std::fflush(stdout);
    }
    std::printf("soak: %d levels: %d won, %d lost, %d stalls, %d unfinished, %d with leaks; rss first %ld kB, 10th %ld kB, last %ld kB\n",
                o.levels, won, lost, stalls, unfinished, leakyLevels, rssFirst, rssTenth, rssLast);
    if (rssTenth > 0)
        std::printf("soak: rss last vs 10th: %+.1f%%\n", 100.0 * static_cast<double>(rssLast - rssTenth) / static_cast<double>(rssTenth));
    return won == o.levels ? 0 : 1;
}
