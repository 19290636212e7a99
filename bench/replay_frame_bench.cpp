// Frame times of a world with the autopilot driving, with the window's replay recording on and
// off, measured side by side: the two runs alternate round by round, so both see the same
// machine. A recorded frame is timed with its recording (keeping the frame's input and, after
// it, the presses seen). Printed are the medians over the rounds of each run's mean and p99
// frame, and the ratio recorded over not.
//
//   replay_frame_bench [--frames N] [--rounds R]     (pin it: taskset -c 2 replay_frame_bench)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Median.h"
#include "autopilot/Autopilot.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Replay.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

struct Stats {
    double mean = 0, p99 = 0;  // milliseconds
};

Stats Run(const std::string& world, int frames, bool record) {
    bl::ClockSeedPin pin(1);
    bl::EngineConfig cfg;
    cfg.quietErrors = true;
    bl::Engine e(cfg);
    e.loadBuildList();
    bl::ReplayRecorder rec;
    if (record) rec.Begin(e, world, 1);
    e.LoadSceneNow(world);
    bl::Autopilot pilot;
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        pilot.Step(e);
        const auto t0 = Clock::now();
        if (record) rec.Capture(e, kFrame);
        e.Frame(kFrame);
        if (record) rec.AfterFrame(e);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    Stats s;
    for (double v : ms) s.mean += v;
    s.mean /= static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    s.p99 = ms[std::min(ms.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(ms.size())))];
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 1800, rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    std::printf("%-8s %9s %9s %9s %9s %7s\n", "world", "off mean", "off p99", "rec mean", "rec p99", "ratio");
    for (const char* world : {"World1", "World5"}) {
        std::vector<double> offMean, offP99, onMean, onP99;
        for (int r = 0; r < rounds; ++r) {
            const Stats off = Run(world, frames, false), on = Run(world, frames, true);
            offMean.push_back(off.mean), offP99.push_back(off.p99), onMean.push_back(on.mean), onP99.push_back(on.p99);
        }
        const double om = bl::bench::Median(offMean), rm = bl::bench::Median(onMean);
        std::printf("%-8s %9.4f %9.4f %9.4f %9.4f %7.3f\n", world, om, bl::bench::Median(offP99), rm, bl::bench::Median(onP99),
                    rm / om);
    }
    return 0;
}
