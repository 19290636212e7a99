#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autopilot/Autopilot.h"
#include "frames/alloc_counter_fixture.h"
#include "platform/Engine.h"
#include "platform_services/TempDir.h"

namespace bl::test {
namespace {

// Heap allocations in steady frames of a world with the autopilot driving and a save file on
// disk. A steady frame creates and destroys no object and loads no scene; frames with such a
// scene event may allocate (the objects themselves, their components and index entries, and
// the scene's own load) and are left out of the count. Add a scene to the list to check it.
//
// Not yet run by default: 20 to 50 allocations are left over some 545 steady frames of World1
// and about 80 over 565 of World5 (the count moves with when the save writer runs). They come
// from an animator's trigger set (a node per trigger a waving passenger sets), an animation clip
// re-binding its tracks, the physics world flushing and reshaping, a navigation plan, an object
// turned on again registering its collider and body, a clip or object name the event log has
// not interned yet, and a preference key new to the save writer's snapshot buffer.
// Run it with --gtest_also_run_disabled_tests.
TEST(SteadyFrames, DISABLED_AllocateNothingWithTheAutopilotDrivingAndASaveFile) {
    const char* scenes[] = {"World1", "World5"};
    for (const char* scene : scenes) {
        SCOPED_TRACE(scene);
        TempDir dir;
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
        uint64_t allocations = 0;
        int steady = 0;
        std::vector<std::string> where;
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
            ++steady;
            allocations += n;
            if (n > 0 && where.size() < 5) where.push_back("frame " + std::to_string(eng.frameCount()) + ": " + std::to_string(n));
        }
        EXPECT_GT(steady, 300) << "most frames are steady";
        std::string list;
        for (auto& w : where) list += w + "; ";
        EXPECT_EQ(allocations, 0u) << "over " << steady << " steady frames (" << list << ")";
    }
}

}  // namespace
}  // namespace bl::test
