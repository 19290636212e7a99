// The engine's own cost: one frame over many objects whose behaviours do nothing, and tag lookups.
#include <benchmark/benchmark.h>

#include "platform/Engine.h"

namespace bl {

// A behaviour with empty frame, late-frame and physics-step hooks.
class IdleBehaviour : public Component {
public:
    void OnFrame() override { benchmark::ClobberMemory(); }
    void OnLateFrame() override {}
    void OnPhysicsStep() override {}
    BL_COMPONENT(IdleBehaviour)
};
void IdleBehaviour::Describe(TypeBuilder<IdleBehaviour>&) {}
BL_REGISTER(IdleBehaviour)

namespace {

// 2,000 objects carrying 5,000 behaviours; a tenth of the objects tagged "WaitingMan".
void populate(Engine& e) {
    for (int i = 0; i < 2000; ++i) {
        GameObject* o = e.CreateObject("o" + std::to_string(i));
        if (i % 10 == 0) o->setTag("WaitingMan");
        int n = (i % 2 == 0) ? 3 : 2;  // 1,000 x 3 + 1,000 x 2
        for (int k = 0; k < n; ++k) e.AddComponent(o, IdleBehaviour::StaticType());
    }
    e.Frame(1.0f / 60.0f);  // start hooks out of the way
}

void BM_FrameWith5000IdleBehaviours(benchmark::State& state) {
    EngineConfig cfg;
    cfg.quietErrors = true;
    Engine e(cfg);
    populate(e);
    for (auto _ : state) e.Frame(1.0f / 60.0f);
    state.counters["ns_per_object"] =
        benchmark::Counter(2000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWith5000IdleBehaviours)->Unit(benchmark::kMicrosecond);

void BM_1000TagLookups(benchmark::State& state) {
    EngineConfig cfg;
    cfg.quietErrors = true;
    Engine e(cfg);
    populate(e);
    size_t found = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) found += e.FindGameObjectsWithTag("WaitingMan").size();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_1000TagLookups)->Unit(benchmark::kMicrosecond);

void BM_1000FirstWithTag(benchmark::State& state) {
    EngineConfig cfg;
    cfg.quietErrors = true;
    Engine e(cfg);
    populate(e);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(e.FindWithTag("WaitingMan"));
}
BENCHMARK(BM_1000FirstWithTag)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bl

BENCHMARK_MAIN();
