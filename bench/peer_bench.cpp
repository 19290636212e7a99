// Our physics layer side by side with bare Bullet doing the same work, in one program, so the
// ratios compare like with like. Two workloads:
//   burst  - 1,000 cubes spawned with an impulse each above a ground, 250 steps of 0.02 s, then
//            all removed (spawn, per-step and removal times);
//   crowd  - 1,000 awake cubes (never sleeping) on a ground with 200 trigger volumes that watch
//            only cubes, 250 steps (per-step time; bare Bullet reads its touching pairs each step
//            as our layer does to deliver trigger hooks).
// Our spawn is objects, colliders and bodies created and taken into the simulation (a query
// makes the world take in what changed, as the first step would); our removal is the objects
// destroyed and the end of the frame that removes them. Rounds alternate between the two sides
// (which side goes first alternates too);
// medians are printed, and each ratio is the median of the rounds' own ratios (ours against
// bare Bullet in the same round), so that a machine whose speed drifts between rounds moves
// both sides of a ratio together.
//
//   peer_bench [--rounds N] [--json]        (pin it: taskset -c 2 peer_bench)
//   peer_bench --profile-spawn N [--bare] [--steps K]
//                                           one side's whole burst N times, each in a new world
//                                           as the rounds run it; the last spawn runs alone in
//                                           ProfiledSpawn, for a profiler to collect (callgrind:
//                                           --toggle-collect=*ProfiledSpawn*). --steps sets the
//                                           burst's steps (250), so that a quick comparison of
//                                           two builds' spawns can leave them out
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Median.h"
#include "platform/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace {
// Heap blocks taken so far, ours and Bullet's alike (Bullet's allocator is pointed at
// CountedAlloc at the start of main), so the spawn can be reported in blocks per cube.
size_t gHeapBlocks = 0;
void* CountedAlloc(size_t n) {
    ++gHeapBlocks;
    return std::malloc(n ? n : 1);
}
void CountedFree(void* p) { std::free(p); }
}  // namespace

void* operator new(std::size_t n) {
    ++gHeapBlocks;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCubes = 1000, kTriggers = 200, kSteps = 250;
constexpr float kDt = 0.02f;
constexpr int kCubeLayer = 8, kTriggerLayer = 9;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Times {
    double spawn = 0, step = 0, removal = 0;  // ms; step is per step
    double spawnBlocks = 0;                   // heap blocks per spawned cube
};

// Where cube i starts, and its impulse: a loose block above the ground.
void CubePlace(int i, float& x, float& y, float& z) {
    x = static_cast<float>(i % 10) * 1.5f - 7.0f;
    z = static_cast<float>((i / 10) % 10) * 1.5f - 7.0f;
    y = 1.0f + static_cast<float>(i / 100) * 1.5f;
}
void CubeImpulse(int i, float& x, float& y, float& z) {
    x = static_cast<float>((i * 7) % 5) - 2.0f;
    y = 2.0f;
    z = static_cast<float>((i * 3) % 5) - 2.0f;
}
void TriggerPlace(int i, float& x, float& z) {
    x = static_cast<float>(i % 20) * 4.0f - 40.0f;
    z = static_cast<float>(i / 20) * 4.0f - 20.0f;
}

// ---------------------------------------------------------------- bare Bullet

struct Bare {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(100, 0.5f, 100)};
    btBoxShape cubeShape{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape triggerShape{btVector3(1, 1, 1)};
    std::unique_ptr<btRigidBody> ground;
    std::vector<std::unique_ptr<btRigidBody>> cubes;
    std::vector<std::unique_ptr<btCollisionObject>> triggers;
    static constexpr int kCubeGroup = 1 << 6, kTriggerGroup = 1 << 7;

    Bare() {
        world.setGravity(btVector3(0, -9.81f, 0));
        ground = std::make_unique<btRigidBody>(0.0f, nullptr, &groundShape);
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addRigidBody(ground.get(), btBroadphaseProxy::StaticFilter, kCubeGroup);
    }
    ~Bare() {
        for (auto& t : triggers) world.removeCollisionObject(t.get());
        for (auto& c : cubes) world.removeRigidBody(c.get());
        world.removeRigidBody(ground.get());
    }
    void spawn(bool awake) {
        btVector3 inertia;
        cubeShape.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < kCubes; ++i) {
            float x, y, z, ix, iy, iz;
            CubePlace(i, x, y, z);
            btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, &cubeShape, inertia);
            ci.m_friction = 0.6f;
            auto b = std::make_unique<btRigidBody>(ci);
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x, y, z)));
            if (awake) b->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(b.get(), kCubeGroup, btBroadphaseProxy::StaticFilter | kCubeGroup | kTriggerGroup);
            if (!awake) {
                CubeImpulse(i, ix, iy, iz);
                b->applyCentralImpulse(btVector3(ix, iy, iz));
            }
            cubes.push_back(std::move(b));
        }
    }
    void addTriggers() {
        for (int i = 0; i < kTriggers; ++i) {
            float x, z;
            TriggerPlace(i, x, z);
            auto t = std::make_unique<btCollisionObject>();
            t->setCollisionShape(&triggerShape);
            t->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            t->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x, 1, z)));
            world.addCollisionObject(t.get(), kTriggerGroup, kCubeGroup);
            triggers.push_back(std::move(t));
        }
    }
    size_t step() {
        world.stepSimulation(kDt, 0);
        size_t touching = 0;  // what a game reads to learn about its triggers
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
            touching += dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0;
        return touching;
    }
    void removeAll() {
        for (auto& c : cubes) world.removeRigidBody(c.get());
        cubes.clear();
    }
};

// ---------------------------------------------------------------- our engine

struct Ours {
    bl::Engine eng{Config()};
    bl::PhysicsWorld& world = bl::PhysicsWorld::Of(eng);
    std::vector<bl::GameObject*> cubes;

    static bl::EngineConfig Config() {
        bl::EngineConfig c;
        c.quietErrors = true;
        return c;
    }
    Ours() {
        for (int l = 0; l < bl::PhysicsLayers::kCount; ++l) world.SetLayerCollision(kTriggerLayer, l, l == kCubeLayer);
        bl::GameObject* g = eng.CreateObject("Ground");
        g->localPosition = {0, -0.5f, 0};
        g->AddComponent<bl::BoxCollider>()->size = {200, 1, 200};
    }
    void spawn(bool awake) {
        for (int i = 0; i < kCubes; ++i) {
            float x, y, z, ix, iy, iz;
            CubePlace(i, x, y, z);
            bl::GameObject* o = eng.CreateObject("Cube");
            o->layer = kCubeLayer;
            o->localPosition = {x, y, z};
            o->AddComponent<bl::BoxCollider>();
            auto* rb = o->AddComponent<bl::RigidBody>();
            rb->neverSleep = awake;
            if (!awake) {
                CubeImpulse(i, ix, iy, iz);
                rb->AddImpulse({ix, iy, iz});
            }
            cubes.push_back(o);
        }
        world.Raycast({0, -1000, 0}, {0, -1, 0}, 0.001f);  // takes in what changed
    }
    void addTriggers() {
        for (int i = 0; i < kTriggers; ++i) {
            float x, z;
            TriggerPlace(i, x, z);
            bl::GameObject* o = eng.CreateObject("Trigger");
            o->layer = kTriggerLayer;
            o->localPosition = {x, 1, z};
            auto* b = o->AddComponent<bl::BoxCollider>();
            b->size = {2, 2, 2};
            b->isTrigger = true;
        }
        world.Raycast({0, -1000, 0}, {0, -1, 0}, 0.001f);
    }
    void step() { world.FixedStep(eng, kDt); }
    void removeAll() {
        for (bl::GameObject* o : cubes) eng.Destroy(o);
        cubes.clear();
        eng.Frame(0.0f);  // the end of the frame removes them
    }
};

template <class W>
Times Burst() {
    Times t;
    W w;
    const size_t blocks = gHeapBlocks;
    auto a = Clock::now();
    w.spawn(false);
    auto b = Clock::now();
    t.spawnBlocks = static_cast<double>(gHeapBlocks - blocks) / kCubes;
    for (int i = 0; i < kSteps; ++i) w.step();
    auto c = Clock::now();
    w.removeAll();
    auto d = Clock::now();
    t.spawn = Ms(a, b);
    t.step = Ms(b, c) / kSteps;
    t.removal = Ms(c, d);
    return t;
}

template <class W>
Times Crowd() {
    Times t;
    W w;
    w.addTriggers();
    w.spawn(true);
    for (int i = 0; i < 10; ++i) w.step();  // settled into piles, not timed
    auto a = Clock::now();
    for (int i = 0; i < kSteps; ++i) w.step();
    t.step = Ms(a, Clock::now()) / kSteps;
    return t;
}

using bl::bench::Median;

// The spawn a profiler collects alone (kept out of line so that it has a name to toggle on).
template <class W>
__attribute__((noinline)) void ProfiledSpawn(W& w) {
    w.spawn(false);
}

}  // namespace

int main(int argc, char** argv) {
    btAlignedAllocSetCustom(CountedAlloc, CountedFree);
    int rounds = 5, profileSpawn = 0, profileSteps = kSteps;
    bool json = false, bareSide = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--json") json = true;
        else if (a == "--profile-spawn" && i + 1 < argc) profileSpawn = std::max(1, std::atoi(argv[++i]));
        else if (a == "--bare") bareSide = true;
        else if (a == "--steps" && i + 1 < argc) profileSteps = std::max(0, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: peer_bench [--rounds N] [--json] | --profile-spawn N [--bare] [--steps K]\n");
            return 2;
        }
    }
    if (profileSpawn == 0 && (bareSide || profileSteps != kSteps)) {
        std::fprintf(stderr, "peer_bench: --bare and --steps go with --profile-spawn\n");
        return 2;
    }
    if (profileSpawn > 0) {
        std::vector<double> spawn;
        auto run = [&](auto& w, bool last) {
            auto a = Clock::now();
            if (last) ProfiledSpawn(w);
            else w.spawn(false);
            spawn.push_back(Ms(a, Clock::now()));
            if (last) return;
            for (int i = 0; i < profileSteps; ++i) w.step();
            w.removeAll();
        };
        for (int r = 0; r < profileSpawn; ++r) {
            const bool last = r + 1 == profileSpawn;
            if (bareSide) {
                Bare w;
                run(w, last);
            } else {
                Ours w;
                run(w, last);
            }
        }
        std::sort(spawn.begin(), spawn.end());
        std::printf("%s: spawn median %.4f ms, fastest %.4f ms (of %d)\n", bareSide ? "bare" : "ours", Median(spawn),
                    spawn.front(), profileSpawn);
        return 0;
    }
    struct Series {
        std::vector<double> spawn, step, removal, spawnBlocks;
        void add(const Times& t) {
            spawnBlocks.push_back(t.spawnBlocks);
            spawn.push_back(t.spawn);
            step.push_back(t.step);
            removal.push_back(t.removal);
        }
    } bareBurst, oursBurst, bareCrowd, oursCrowd;
    for (int r = 0; r < rounds; ++r) {
        // Which side goes first changes every round: a workload finds the cache as the one
        // before it left it (the heap's blocks just freed, or the other side's steps), and
        // always going second would tilt every ratio the same way.
        if (r % 2 == 0) {
            bareBurst.add(Burst<Bare>());
            oursBurst.add(Burst<Ours>());
            bareCrowd.add(Crowd<Bare>());
            oursCrowd.add(Crowd<Ours>());
        } else {
            oursBurst.add(Burst<Ours>());
            bareBurst.add(Burst<Bare>());
            oursCrowd.add(Crowd<Ours>());
            bareCrowd.add(Crowd<Bare>());
        }
    }
    // The median of the rounds' ratios of ours to bare Bullet.
    auto ratio = [](const std::vector<double>& bare, const std::vector<double>& ours) {
        std::vector<double> r;
        for (size_t i = 0; i < bare.size() && i < ours.size(); ++i)
            if (bare[i] > 0) r.push_back(ours[i] / bare[i]);
        return r.empty() ? 0.0 : Median(r);
    };
    struct Row {
        const char* name;
        double bare, ours, ratio;
    } rows[] = {
        {"burst_spawn_ms", Median(bareBurst.spawn), Median(oursBurst.spawn), ratio(bareBurst.spawn, oursBurst.spawn)},
        {"burst_step_ms", Median(bareBurst.step), Median(oursBurst.step), ratio(bareBurst.step, oursBurst.step)},
        {"burst_removal_ms", Median(bareBurst.removal), Median(oursBurst.removal),
         ratio(bareBurst.removal, oursBurst.removal)},
        {"crowd_step_ms", Median(bareCrowd.step), Median(oursCrowd.step), ratio(bareCrowd.step, oursCrowd.step)},
        {"burst_spawn_blocks_per_cube", Median(bareBurst.spawnBlocks), Median(oursBurst.spawnBlocks),
         ratio(bareBurst.spawnBlocks, oursBurst.spawnBlocks)},
    };
    if (json) {
        std::printf("{\"rounds\": %d, \"cubes\": %d, \"triggers\": %d, \"steps\": %d", rounds, kCubes, kTriggers, kSteps);
        for (const Row& r : rows)
            std::printf(",\n \"%s\": {\"bullet\": %.4f, \"ours\": %.4f, \"ratio\": %.3f}", r.name, r.bare, r.ours, r.ratio);
        std::printf("\n}\n");
    } else {
        std::printf("%-28s %12s %12s %7s   (medians of %d rounds; ratio: of the rounds' ratios)\n", "", "bullet", "ours",
                    "ratio", rounds);
        for (const Row& r : rows) std::printf("%-28s %12.4f %12.4f %7.3f\n", r.name, r.bare, r.ours, r.ratio);
    }
    return 0;
}
