// One frame of world 1 at its busiest: every passenger of the stage waiting, the bus full, and
// a ring visit letting passengers out (a runner and a coin per delivery); and the steady frame
// of world 1 with the bus standing and none, the scene's eight or 64 street walkers. Counters give the
// share of the frame spent in the physics step (contacts and their hooks included), in the
// navigation crowd, and in the rest: our behaviours, animation, the user interface and the
// engine's own loop.
#include <benchmark/benchmark.h>

#include "PhaseProbe.h"
#include "bus/CollectRiders.h"
#include "level/GameManager.h"
#include "people/MultiChoiceOnOff.h"
#include "people/Walker.h"
#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace bl {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// World 1, level 1 from a fresh save, started, with the stage's whole pool shown, a full bus of
// blue passengers, and the bus just driven into the blue ring.
void SetUpBusiestFrame(Engine& e) {
    e.loadBuildList();
    e.LoadSceneNow("World1");
    for (int i = 0; i < 12; ++i) e.Frame(kFrame);
    e.CallOperation("GameManager.StartTheGame");
    e.Frame(kFrame);
    GameObject* bus = e.Find("PlayerBus");
    CollectRiders* riders = bus->GetComponent<CollectRiders>();
    // Fill the bus through its own pick-up, with copies of the roadside passenger.
    GameObject* passenger = e.Template("templates/people/WaitingPassenger.json");
    std::vector<GameObject*> boarding;
    for (int i = 0; i < riders->maxPassengers(); ++i)
        boarding.push_back(e.Instantiate(passenger, {200.0f + 3.0f * static_cast<float>(i), 2.039f, 200}, Quat::identity()));
    e.Frame(kFrame);  // their start hooks choose a colour; make it blue
    auto blue = e.resources().get<Material>("PassengerBlue");
    for (GameObject* p : boarding) {
        p->child(1)->GetComponent<SkinnedMeshRenderer>()->setMaterial(blue);
        riders->OnTriggerEnter(*p->GetComponent<Collider>());
    }
    // Every passenger of the stage waiting.
    for (MultiChoiceOnOff* pool : e.FindObjectsOfType<MultiChoiceOnOff>())
        for (auto& o : pool->gameObjectsArray)
            if (o) o->SetActive(true);
    GameObject* ring = e.Find("DropCircleBlue");
    const Vec3 r = ring->position();
    bus->setPosition({r.x, bus->position().y, r.z});
    e.Frame(kFrame);  // the next physics step delivers the ring contact
}

void BM_World1BusiestFrame(benchmark::State& state) {
    EngineConfig cfg;
    cfg.seed = 1;
    cfg.quietErrors = true;
    Engine e(cfg);
    SetUpBusiestFrame(e);
    CollectRiders* riders = e.Find("PlayerBus")->GetComponent<CollectRiders>();
    const int before = GameManager::TotalMenCollectedIO;
    bench::TimeFrames(state, e, kFrame);
    state.counters["delivered"] = GameManager::TotalMenCollectedIO - before;
    state.counters["objects"] = static_cast<double>(e.allObjects().size());
    state.counters["visit_running"] = riders->inDropArea ? 1 : 0;
}
// 2.4 s of visit at 60 frames per second: 120 frames stay inside it.
BENCHMARK(BM_World1BusiestFrame)->Unit(benchmark::kMicrosecond)->Iterations(120)->Repetitions(5);

// World 1, level 1 started, the bus standing where it starts, with `walkers` street walkers:
// none (the scene's own switched off), the scene's own eight, or the eight and copies of them
// (each copy starting where its original stands, 1.5 units further along x per copy, and
// strolling between the same points). Frames run for a few seconds first, so the copies have
// spread out and every figure is walking.
void SetUpWalkerFrame(Engine& e, int walkers) {
    e.prefs().SetInt("WantedTutSeen", 1);
    e.loadBuildList();
    e.LoadSceneNow("World1");
    for (int i = 0; i < 12; ++i) e.Frame(kFrame);
    e.CallOperation("GameManager.StartTheGame");
    e.Frame(kFrame);
    std::vector<GameObject*> own;
    for (Walker* w : e.FindObjectsOfType<Walker>()) own.push_back(w->gameObject());
    if (walkers == 0) {
        for (GameObject* o : own) o->SetActive(false);
    } else {
        for (int made = static_cast<int>(own.size()), k = 1; made < walkers; ++k)
            for (size_t i = 0; i < own.size() && made < walkers; ++i, ++made) {
                const Vec3 p = own[i]->position() + Vec3{1.5f * static_cast<float>(k), 0, 0};
                e.Instantiate(own[i], p, own[i]->rotation());
            }
    }
    for (int i = 0; i < 180; ++i) e.Frame(kFrame);
}

void BM_World1WalkersFrame(benchmark::State& state) {
    EngineConfig cfg;
    cfg.seed = 1;
    cfg.quietErrors = true;
    Engine e(cfg);
    SetUpWalkerFrame(e, static_cast<int>(state.range(0)));
    bench::TimeFrames(state, e, kFrame);
    state.counters["walkers"] = static_cast<double>(e.FindObjectsOfType<Walker>().size());
}
// Two seconds of steady frames for each count.
BENCHMARK(BM_World1WalkersFrame)->Arg(0)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond)->Iterations(120)->Repetitions(5);

}  // namespace
}  // namespace bl

BENCHMARK_MAIN();
