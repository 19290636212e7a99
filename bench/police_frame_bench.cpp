// The busiest frame with police: World1 in test mode at wanted level 1.0 with the fifth star's
// loss held off, so five chasers hunt the standing bus and their officers shoot it, and a tree
// bursting into cubes. Counters give the share of the frame spent in the physics step (Bullet,
// with the contacts and their hooks), in the navigation crowd (Detour) and in the rest (our
// behaviours, animation, the user interface and the engine's loop).
#include <benchmark/benchmark.h>

#include "PhaseProbe.h"
#include "bus/CollectRiders.h"
#include "effects/ExplodeMesh.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "police/PoliceShooter.h"

namespace bl {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

void SetUpPoliceFrame(Engine& e) {
    e.loadBuildList();
    e.prefs().SetInt("WantedTutSeen", 1);
    e.LoadSceneNow("World1");
    GameManager* gm = e.FindObjectOfType<GameManager>();
    gm->isTest = true;
    gm->Testwantedlevel = 1.0f;
    gm->stop5StarPolice = true;
    for (int i = 0; i < 12; ++i) e.Frame(kFrame);
    e.CallOperation("GameManager.StartTheGame");
    // The chasers come to the standing bus and let their officers out, who take aim. The bus
    // gets health for a thousand hits, so ten officers' shots do not end the level first.
    e.Find("PlayerBus")->GetComponent<CollectRiders>()->BusHealthValue = 40;
    for (int i = 0; i < 60 * 12; ++i) e.Frame(kFrame);
    // A tree near the bus bursts; its cubes fly for the frames measured.
    const Vec3 bus = e.Find("PlayerBus")->position();
    ExplodeMesh* nearest = nullptr;
    for (ExplodeMesh* x : e.FindObjectsOfType<ExplodeMesh>())
        if (x->ItsATree && (!nearest || Distance(x->gameObject()->position(), bus) < Distance(nearest->gameObject()->position(), bus)))
            nearest = x;
    if (nearest) nearest->Explode();
    e.Frame(kFrame);
}

void BM_World1PoliceFrame(benchmark::State& state) {
    EngineConfig cfg;
    cfg.seed = 1;
    cfg.quietErrors = true;
    Engine e(cfg);
    SetUpPoliceFrame(e);
    const size_t cubes = e.CountWithTag("cube");
    bench::TimeFrames(state, e, kFrame);
    size_t aiming = 0;
    for (PoliceShooter* s : e.FindObjectsOfType<PoliceShooter>()) aiming += s->inDest ? 1 : 0;
    state.counters["chasers"] = static_cast<double>(e.CountWithTag("cop"));
    state.counters["officers_out"] = static_cast<double>(e.CountWithTag("copMan"));
    state.counters["officers_aiming"] = static_cast<double>(aiming);
    state.counters["cubes_at_start"] = static_cast<double>(cubes);
    state.counters["level_failed"] = GameManager::LevelFailed ? 1 : 0;
}
// One second of cubes in flight.
BENCHMARK(BM_World1PoliceFrame)->Unit(benchmark::kMicrosecond)->Iterations(60)->Repetitions(5);

}  // namespace
}  // namespace bl

BENCHMARK_MAIN();
