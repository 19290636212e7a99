// Frame times of every world scene with the autopilot driving, with the preference store kept in
// memory and with a save file on disk (the way a player plays), measured side by side: the two
// runs of a world alternate round by round, so both see the same machine. Each round gives a
// mean, p99 and worst frame; printed are their medians over the rounds (one disturbed round
// moves a median little, where the worst of all rounds would be that round's), and the ratio
// with a save file over without one.
//
//   save_frame_bench [--frames N] [--rounds R] [--json]     (pin it: taskset -c 2 save_frame_bench)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Median.h"
#include "autopilot/Autopilot.h"
#include "platform/Engine.h"
#include "platform/PrefsStore.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

struct Stats {
    double mean = 0, p99 = 0, worst = 0;  // milliseconds
    uint64_t saves = 0;
};

// One run: the world loaded, the autopilot driving for `frames` frames; every frame timed.
std::vector<double> Run(const std::string& world, int frames, const std::string& saveFile, uint64_t* saves) {
    bl::EngineConfig cfg;
    cfg.seed = 1;
    cfg.quietErrors = true;
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(frames));
    {
        bl::Engine e(cfg);
        if (!saveFile.empty()) {
            std::filesystem::remove(saveFile);
            std::filesystem::remove(saveFile + ".bak");
            e.prefs().open(saveFile, &e.log());
        }
        e.loadBuildList();
        e.LoadSceneNow(world);
        bl::Autopilot pilot;
        for (int i = 0; i < frames; ++i) {
            pilot.Step(e);
            const auto t0 = Clock::now();
            e.Frame(kFrame);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        if (const bl::PrefsWriter* w = e.prefsWriter()) *saves += w->written();
    }
    return ms;
}

Stats Summarise(std::vector<double> ms) {
    Stats s;
    if (ms.empty()) return s;
    for (double v : ms) s.mean += v;
    s.mean /= static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    s.p99 = ms[std::min(ms.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(ms.size())))];
    s.worst = ms.back();
    return s;
}

using bl::bench::Median;

// The median of each figure over the rounds.
Stats Medians(const std::vector<Stats>& rounds, uint64_t saves) {
    std::vector<double> mean, p99, worst;
    for (const Stats& r : rounds) {
        mean.push_back(r.mean);
        p99.push_back(r.p99);
        worst.push_back(r.worst);
    }
    Stats s;
    s.mean = Median(mean);
    s.p99 = Median(p99);
    s.worst = Median(worst);
    s.saves = saves;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 900, rounds = 7;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
        else if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--json") json = true;
        else {
            std::fprintf(stderr, "usage: save_frame_bench [--frames N] [--rounds R] [--json]\n");
            return 2;
        }
    }
    const char* dataDir = std::getenv("BUSLOAD_DATA_DIR");  // our own temp folder (OwnDataDir)
    const std::string saveFile = std::string(dataDir ? dataDir : ".") + "/bench-prefs.json";
    std::vector<std::string> worlds;
    {
        bl::EngineConfig cfg;
        cfg.quietErrors = true;
        bl::Engine e(cfg);
        e.loadBuildList();
        for (const std::string& s : e.buildList())
            if (s.find("World") != std::string::npos) worlds.push_back(std::filesystem::path(s).stem().string());
    }
    if (json) std::printf("{\"frames\": %d, \"rounds\": %d, \"worlds\": [", frames, rounds);
    else std::printf("%-8s %-10s %9s %9s %9s %6s\n", "world", "store", "mean ms", "p99 ms", "worst ms", "saves");
    bool first = true;
    for (const std::string& w : worlds) {
        std::vector<Stats> without, with;
        uint64_t savesWithout = 0, savesWith = 0;
        for (int r = 0; r < rounds; ++r) {
            without.push_back(Summarise(Run(w, frames, "", &savesWithout)));
            with.push_back(Summarise(Run(w, frames, saveFile, &savesWith)));
        }
        Stats n = Medians(without, savesWithout), s = Medians(with, savesWith);
        const double p99Ratio = n.p99 > 0 ? s.p99 / n.p99 : 0, worstRatio = n.worst > 0 ? s.worst / n.worst : 0;
        const double meanRatio = n.mean > 0 ? s.mean / n.mean : 0;
        if (json) {
            std::printf("%s\n  {\"world\": \"%s\", \"memory\": {\"mean_ms\": %.4f, \"p99_ms\": %.4f, \"worst_ms\": %.4f}, "
                        "\"file\": {\"mean_ms\": %.4f, \"p99_ms\": %.4f, \"worst_ms\": %.4f, \"saves\": %llu}, "
                        "\"ratio\": {\"mean\": %.3f, \"p99\": %.3f, \"worst\": %.3f}}",
                        first ? "" : ",", w.c_str(), n.mean, n.p99, n.worst, s.mean, s.p99, s.worst,
                        static_cast<unsigned long long>(s.saves), meanRatio, p99Ratio, worstRatio);
        } else {
            std::printf("%-8s %-10s %9.3f %9.3f %9.3f %6s\n", w.c_str(), "memory", n.mean, n.p99, n.worst, "-");
            std::printf("%-8s %-10s %9.3f %9.3f %9.3f %6llu\n", w.c_str(), "save file", s.mean, s.p99, s.worst,
                        static_cast<unsigned long long>(s.saves));
            std::printf("%-8s %-10s %9.3f %9.3f %9.3f\n", w.c_str(), "ratio", meanRatio, p99Ratio, worstRatio);
        }
        first = false;
    }
    if (json) std::printf("\n]}\n");
    std::filesystem::remove(saveFile);
    std::filesystem::remove(saveFile + ".bak");
    return 0;
}
