#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "autopilot/Autopilot.h"
#include "frames/alloc_counter_fixture.h"
#include "platform/Engine.h"
#include "platform/PrefsStore.h"
#include "platform/PrefsWriter.h"
#include "platform/Random.h"
#include "platform/Replay.h"
#include "platform_services/TempDir.h"

namespace bl::test {
namespace {

// Heap allocations in steady frames of a world with the autopilot driving and a save file on
// disk. A steady frame creates and destroys no object and loads no scene; frames with such a
// scene event may allocate (the objects themselves, their components and index entries, and
// the scene's own load) and are left out of the count.
//
// Each allocation is put down to the innermost function of the game that made it, those of the
// physics world (src/platform/physics) apart from the rest, so that a failure says where to look.
struct Tally {
    int steady = 0;
    uint64_t ours = 0, physics = 0;
    std::map<std::string, uint64_t> oursBy, physicsBy;  // by function
    std::vector<std::string> firstFrames;               // the first frames where ours allocated
};

std::string List(const std::map<std::string, uint64_t>& by) {
    std::string s;
    for (const auto& [fn, n] : by) s += "\n  " + std::to_string(n) + " in " + (fn.empty() ? "(no name)" : fn);
    return s;
}

Tally Count(const std::string& scene) {
    Tally t;
    TempDir dir;
    ClockSeedPin clock(1);  // generators seeded from the clock repeat: the same frames every run
    EngineConfig cfg;
    cfg.seed = 1;
    cfg.quietErrors = true;
    Engine eng(cfg);
    eng.prefs().open(dir.str() + "/prefs.json", &eng.log());
    eng.loadBuildList();
    eng.LoadSceneNow(scene);
    Autopilot pilot;
    for (int i = 0; i < 300; ++i) {  // started and driving
        pilot.Step(eng);
        eng.Frame(1.0f / 60.0f);
    }
    for (int i = 0; i < 600; ++i) {
        const uint64_t serials = eng.serialsIssued();
        const size_t objects = eng.allObjects().size();
        const std::string sceneName = eng.sceneName();
        pilot.Step(eng);  // the player's input is not the game's frame
        AllocCounter::arm();
        eng.Frame(1.0f / 60.0f);
        const uint64_t n = AllocCounter::disarm();
        if (eng.serialsIssued() != serials || eng.allObjects().size() != objects || eng.sceneName() != sceneName)
            continue;  // a scene event
        ++t.steady;
        if (n == 0) continue;
        uint64_t ours = n;
        for (int k = 0; k < AllocCounter::traces(); ++k) {
            const std::string fn = AllocCounter::where(k);
            if (fn.rfind("bl::PhysicsWorld", 0) == 0) {
                ++t.physics;
                ++t.physicsBy[fn];
                --ours;
            } else {
                ++t.oursBy[fn];
            }
        }
        if (n > static_cast<uint64_t>(AllocCounter::traces())) t.oursBy["(beyond the stacks kept)"] += n - AllocCounter::traces();
        t.ours += ours;
        if (ours > 0 && t.firstFrames.size() < 5) t.firstFrames.push_back(std::to_string(eng.frameCount()));
        if (std::getenv("BL_ALLOC_TRACE")) {
            std::fprintf(stderr, "== %s frame %llu: %llu allocations\n", scene.c_str(),
                         static_cast<unsigned long long>(eng.frameCount()), static_cast<unsigned long long>(n));
            AllocCounter::printTraces();
        }
    }
    return t;
}

const Tally& CountOnce(const std::string& scene) {
    static std::map<std::string, Tally> done;
    auto it = done.find(scene);
    if (it == done.end()) it = done.emplace(scene, Count(scene)).first;
    return it->second;
}

const char* const kScenes[] = {"World1", "World5"};

TEST(SteadyFrames, AllocateNothingWithTheAutopilotDrivingAndASaveFile) {
    for (const char* scene : kScenes) {
        SCOPED_TRACE(scene);
        const Tally& t = CountOnce(scene);
        EXPECT_GT(t.steady, 300) << "most frames are steady";
        std::string frames;
        for (const auto& f : t.firstFrames) frames += " " + f;
        EXPECT_EQ(t.ours, 0u) << "over " << t.steady << " steady frames (first in frames" << frames << "):" << List(t.oursBy);
        EXPECT_EQ(t.physics, 0u) << "in the physics world over " << t.steady << " steady frames:" << List(t.physicsBy);
    }
}

// The window records every frame it plays (for a replay): keeping a frame's input allocates
// nothing, except on a frame after a control was pressed between frames (kept by its name).
TEST(SteadyFrames, RecordingAFrameAllocatesNothing) {
    ClockSeedPin clock(1);
    EngineConfig cfg;
    cfg.quietErrors = true;
    Engine eng(cfg);
    eng.loadBuildList();
    ReplayRecorder rec;
    rec.Begin(eng, "World1", 1);
    eng.LoadSceneNow("World1");
    Autopilot pilot;
    int counted = 0;
    uint64_t allocations = 0;
    for (int i = 0; i < 900; ++i) {
        const size_t presses = eng.events().count("press");
        pilot.Step(eng);
        const bool pressed = eng.events().count("press") != presses;
        AllocCounter::arm();
        rec.Capture(eng, 1.0f / 60.0f);
        const uint64_t n = AllocCounter::disarm();
        eng.Frame(1.0f / 60.0f);
        AllocCounter::arm();
        rec.AfterFrame(eng);
        const uint64_t after = AllocCounter::disarm();
        if (pressed) continue;
        ++counted;
        allocations += n + after;
    }
    EXPECT_GT(counted, 800);
    EXPECT_EQ(rec.frames(), 900u);
    EXPECT_EQ(allocations, 0u) << "over " << counted << " recorded frames";
}

// A frame that saves while the writer is still writing the last save fills the other buffer:
// that hand-over must allocate nothing either, the first time round too (on a busy machine the
// writer, at idle priority, is often still writing).
TEST(SaveWriter, HandsOverWithoutAllocatingWhileAWriteIsUnderWay) {
    TempDir dir;
    PrefsStore store;
    ASSERT_TRUE(store.open(dir.str() + "/a store with a path longer than a short string/prefs.json", nullptr));
    for (int k = 0; k < 40; ++k) store.SetInt("Key number " + std::to_string(k), k);
    store.SetFloat("Cash", 10.0f);
    PrefsWriter writer(true);
    std::mutex m;
    std::condition_variable cv;
    int started = 0;
    bool release = false;
    writer.setWriteStarting([&] {
        std::unique_lock<std::mutex> lock(m);
        ++started;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
    });
    writer.submit(store);  // the first save (at a scene load: it may allocate)
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return started == 1; });
    }
    store.SetInt("Key number 7", 70);
    store.SetFloat("Cash", 20.0f);
    AllocCounter::arm();
    writer.submit(store);  // the frame's save, with the first still being written
    const uint64_t n = AllocCounter::disarm();
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    writer.flush(store);
    EXPECT_EQ(n, 0u);
    // The flush writes the newest store itself; the first write, let go just before it, lands
    // first or is given up.
    EXPECT_GE(writer.written(), 1u);
    EXPECT_LE(writer.written(), 2u);
    PrefsStore back;
    ASSERT_TRUE(back.open(dir.str() + "/a store with a path longer than a short string/prefs.json", nullptr));
    EXPECT_EQ(back.GetInt("Key number 7"), 70);
    EXPECT_EQ(back.GetFloat("Cash"), 20.0f);
}

}  // namespace
}  // namespace bl::test
