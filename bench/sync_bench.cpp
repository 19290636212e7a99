// The engine's own work in a physics step measured apart from Bullet's step, in a world scene
// with the autopilot driving. A fixed step is: the sync before Bullet (changes and moved
// objects read into Bullet), Bullet's stepSimulation, the write-back of bodies to their
// objects, the contact bookkeeping (pairs found and compared with the last step's, removed
// slots let go of) and the delivery of the hooks. The benchmark's physics world times each
// part (PhysicsWorld::FixedStepTimed); the game's step reads no clock. Printed per world:
// microseconds per step of each part (medians over the rounds) and the engine's sync (sync,
// write-back and bookkeeping, hooks excluded) over Bullet's step.
//
//   sync_bench [--frames N] [--rounds R] [--world NAME]... [--json]   (pin it: taskset -c 10 sync_bench)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Median.h"
#include "autopilot/Autopilot.h"
#include "platform/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class TimedPhysicsWorld : public bl::PhysicsWorld {
public:
    StepTimes* times = nullptr;  // where the steps are added up
    void FixedStep(bl::Engine& e, float dt) override { FixedStepTimed(e, dt, *times); }
};

// One run: the world loaded, the autopilot driving for `frames` frames; the steps of the
// first second (the scene settling) are left out.
bl::PhysicsWorld::StepTimes Run(const std::string& world, int frames, size_t* colliders) {
    bl::EngineConfig cfg;
    cfg.seed = 1;
    cfg.quietErrors = true;
    bl::PhysicsWorld::StepTimes warm, times;
    bl::Engine e(cfg);
    auto* timed = new TimedPhysicsWorld;
    timed->times = &warm;
    e.addSystem(std::unique_ptr<bl::EngineSystem>(timed));
    e.loadBuildList();
    e.LoadSceneNow(world);
    bl::Autopilot pilot;
    for (int i = 0; i < frames; ++i) {
        if (i == 60) timed->times = &times;
        pilot.Step(e);
        e.Frame(kFrame);
    }
    *colliders = timed->colliderCount();
    return times;
}

using bl::bench::Median;

}  // namespace

int main(int argc, char** argv) {
    int frames = 1800, rounds = 5;
    bool json = false;
    std::vector<std::string> worlds;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) frames = std::max(61, std::atoi(argv[++i]));
        else if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--world" && i + 1 < argc) worlds.push_back(argv[++i]);
        else if (a == "--json") json = true;
        else {
            std::fprintf(stderr, "usage: sync_bench [--frames N] [--rounds R] [--world NAME]... [--json]\n");
            return 2;
        }
    }
    if (worlds.empty()) worlds = {"World1", "World5"};
    if (json) std::printf("{\"frames\": %d, \"rounds\": %d, \"worlds\": [", frames, rounds);
    else
        std::printf("%-8s %7s %9s %9s %9s %9s %9s %9s %9s   (us per step, medians of %d rounds)\n", "world", "steps",
                    "colliders", "sync", "bullet", "writeback", "contacts", "hooks", "ratio", rounds);
    bool first = true;
    for (const std::string& w : worlds) {
        std::vector<double> sync, bullet, writeBack, contacts, hooks, ratio;
        uint64_t steps = 0;
        size_t colliders = 0;
        for (int r = 0; r < rounds; ++r) {
            const bl::PhysicsWorld::StepTimes t = Run(w, frames, &colliders);
            const double n = static_cast<double>(std::max<uint64_t>(1, t.steps)) * 1000.0;
            steps = t.steps;
            sync.push_back(t.sync / n);
            bullet.push_back(t.bullet / n);
            writeBack.push_back(t.writeBack / n);
            contacts.push_back(t.contacts / n);
            hooks.push_back(t.hooks / n);
            ratio.push_back(t.bullet > 0 ? t.engineSync() / t.bullet : 0);
        }
        if (json) {
            std::printf("%s\n  {\"world\": \"%s\", \"steps\": %llu, \"colliders\": %zu, \"sync_us\": %.3f, \"bullet_us\": %.3f, "
                        "\"writeback_us\": %.3f, \"contacts_us\": %.3f, \"hooks_us\": %.3f, \"sync_over_bullet\": %.3f}",
                        first ? "" : ",", w.c_str(), static_cast<unsigned long long>(steps), colliders, Median(sync),
                        Median(bullet), Median(writeBack), Median(contacts), Median(hooks), Median(ratio));
        } else {
            std::printf("%-8s %7llu %9zu %9.2f %9.2f %9.2f %9.2f %9.2f %9.3f\n", w.c_str(),
                        static_cast<unsigned long long>(steps), colliders, Median(sync), Median(bullet), Median(writeBack), Median(contacts), Median(hooks), Median(ratio));
        }
        first = false;
    }
    if (json) std::printf("\n]}\n");
    return 0;
}
