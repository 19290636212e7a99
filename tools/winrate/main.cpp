// winrate [--from L] [--to L] [--clearance UNITS] [--profile NAME] SEED...: for each seed, the autopilot plays from a
// save at level `from` (default 3) through level `to` (default 8) on the real content, one level
// after the other as a player would (win, next), and prints one line per level and seed:
//   seed 4 level 5: won, 60 deliveries, 88.2 s, attempt 1, 3 clashes, 0 passengers lost
// then a table per level: first-try wins, wins, mean game time of the wins, clashes, passengers lost.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "autopilot/Autopilot.h"
#include "playkit/ProfileChoice.h"
#include "bus/CollectRiders.h"
#include "rivals/AiPlayerController.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/Scenario.h"
#include "platform/ui/UISystem.h"
#include "playkit/ClashCounter.h"

namespace {

struct LevelResult {
    bool won = false;
    int attempts = 0;
    double seconds = 0;  // game time of the level's winning (or last) attempt
    int deliveries = 0;
    int clashes = 0;     // clashes between the player's bus and a rival
    int lost = 0;        // passengers the player's bus lost in them
};

}  // namespace

int main(int argc, char** argv) {
    int from = 3, to = 8;
    float clearance = -1;  // the autopilot's rival clearance; < 0: its default
    std::vector<uint64_t> seeds;
    bl::ProfileChoice profile;  // the expert unless --profile
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--from" && i + 1 < argc) from = std::atoi(argv[++i]);
        else if (a == "--to" && i + 1 < argc) to = std::atoi(argv[++i]);
        else if (a == "--clearance" && i + 1 < argc) clearance = static_cast<float>(std::atof(argv[++i]));
        else if (a == "--profile" && i + 1 < argc) profile.name = argv[++i];
        else if (a == "--profiles" && i + 1 < argc) profile.file = argv[++i];
        else seeds.push_back(std::strtoull(argv[i], nullptr, 10));
    }
    if (seeds.empty() || from < 1 || to < from) {
        std::fprintf(stderr, "usage: winrate [--from L] [--to L] [--clearance UNITS] [--profile NAME] [--profiles FILE] SEED...\n");
        return 2;
    }
    try {
        profile.Load(BUSLOAD_ASSETS_DIR "/../tools/balance/profiles.json");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "winrate: %s\n", e.what());
        return 2;
    }
    std::map<int, std::vector<LevelResult>> byLevel;
    for (uint64_t seed : seeds) {
        const int world = (from - 1) / 4 + 1, stage = (from - 1) % 4 + 1;
        bl::Json script = {{"scene", 0}, {"seed", seed}, {"frameTime", 1.0 / 60.0}};
        script["prefs"] = {{"ints", {{"Progress", from}, {"SubProgress", stage}, {"WorldProgress", world}}}};
        bl::Json steps = bl::Json::array();
        for (int l = from; l <= to; ++l) {
            steps.push_back({{"until", "GameManager.LevelPassed"}, {"maxFrames", 60 * 60 * 20}});
            steps.push_back({{"frames", 360}});  // the hook taps "next" once the win panel shows
        }
        script["steps"] = steps;
        bl::Autopilot pilot = profile.Pilot({}, seed);
        if (clearance >= 0) pilot.settings().rivalClearance = clearance;
        std::map<int, LevelResult> mine;
        double tapAt = -1;
        int playing = -1;  // the level of the attempt under way
        bool wasStarted = false, wasPassed = false;
        bl::ClashCounter clashes;
        bl::ScenarioHooks hooks;
        hooks.beforeFrame = [&](bl::Engine& e) {
            pilot.Step(e);
            if (pilot.finished() && bl::GameManager::LevelPassed) bl::UISystem::PressByName(e, "NextButton");
        };
        // Watch the level after each frame: the first frame with GameStarted is the start tap.
        bl::ScenarioHooks watch = hooks;
        watch.beforeFrame = [&](bl::Engine& e) {
            const bool started = bl::GameManager::GameStarted, passed = bl::GameManager::LevelPassed;
            if (started && !wasStarted) {
                playing = e.prefs().GetInt("Progress");
                tapAt = e.timeExact();
                ++mine[playing].attempts;
            }
            if (passed && !wasPassed && playing >= 0 && !mine[playing].won) {
                LevelResult& r = mine[playing];
                r.won = true;
                r.seconds = e.timeExact() - tapAt;
                r.deliveries = bl::GameManager::TotalMenCollectedIO;
            }
            wasStarted = started;
            wasPassed = passed;
            const bl::ClashCounter::Seen seen = clashes.Observe(e);
            if (playing >= 0) {
                mine[playing].clashes += seen.clashes;
                mine[playing].lost += seen.lost;
            }
            hooks.beforeFrame(e);
        };
        bl::ScenarioResult res = bl::RunScenario(script, BUSLOAD_ASSETS_DIR, watch);
        for (const auto& n : res.dump["notes"]) std::fprintf(stderr, "seed %llu: %s\n", static_cast<unsigned long long>(seed), n.dump().c_str());
        if (!res.ok) std::fprintf(stderr, "seed %llu: %s\n", static_cast<unsigned long long>(seed), res.error.c_str());
        for (int l = from; l <= to; ++l) {
            LevelResult r = mine.count(l) ? mine[l] : LevelResult{};
            std::printf("seed %llu level %d: %s, %d deliveries, %.1f s, attempt %d, %d clashes, %d passengers lost\n",
                        static_cast<unsigned long long>(seed), l, r.won ? "won" : "not won", r.deliveries, r.seconds, r.attempts,
                        r.clashes, r.lost);
            std::fflush(stdout);
            byLevel[l].push_back(r);
        }
    }
    std::printf("level  first-try wins  wins  mean game time of wins (s)  clashes  passengers lost\n");
    for (auto& [l, rs] : byLevel) {
        int first = 0, wins = 0, clashes = 0, lost = 0;
        double t = 0;
        for (const LevelResult& r : rs) {
            clashes += r.clashes;
            lost += r.lost;
            wins += r.won;
            first += r.won && r.attempts == 1;
            if (r.won) t += r.seconds;
        }
        std::printf("%5d  %11d/%zu  %4d/%zu  %26.1f  %7d  %15d\n", l, first, rs.size(), wins, rs.size(), wins ? t / wins : 0.0,
                    clashes, lost);
    }
    return 0;
}
