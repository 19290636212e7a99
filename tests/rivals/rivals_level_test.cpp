// The rivals on real level-3 content (World1, third stage) in the scenario runner, the player's
// bus standing still: released at the first tap and not before, each fills up to 20, drives to
// its chosen ring and lets out there only that ring's colour, one runner per passenger, while
// the player's delivery counter and cash stay where they are. Same seed, same dump.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "autopilot/Autopilot.h"
#include "bus/CollectRiders.h"
#include "effects/MaterialEmissionTransition.h"
#include "level/GameManager.h"
#include "people/RunToDestination.h"
#include "platform/Engine.h"
#include "platform/Scenario.h"
#include "platform/render/Material.h"
#include "rivals/AiMovementConttroller.h"
#include "rivals/AiPlayerController.h"

namespace bl {
namespace {

Json LevelThree(uint64_t seed, Json steps) {
    Json script = {{"scene", "World1"}, {"seed", seed}, {"frameTime", 1.0 / 30.0}};
    script["prefs"] = {{"ints", {{"Progress", 3}, {"SubProgress", 3}, {"WorldProgress", 1}}}};
    script["steps"] = std::move(steps);
    return script;
}

using Counts = std::array<int, 3>;  // blue, orange, purple on board

struct RivalWatch {
    int most = 0;
    int runs = 0;          // drop-off runs started
    int arrivals = 0;      // runs that ended at their ring
    int unloads = 0;       // falls of Collected at the ring of its run
    int wrongColour = 0;   // falls that took anything but the ring's colour
    bool wasDropping = false;
    int ring = -1;         // ring of the latest run
    int lastCollected = 0;
    Counts clean{};        // colours on board the last time every slot held a passenger
};

// Colours in slots 1..Collected; false while a slot there is already emptied (a visit under way).
bool Tally(const CollectRiders& cr, Counts& out) {
    const std::shared_ptr<Material> mats[3] = {cr.BlueManMat, cr.OrangeManMat, cr.PupleManMat};
    Counts c{};
    for (int i = 1; i <= cr.Collected; ++i) {
        int k = 0;
        while (k < 3 && !ColorEquals(cr.PickedUpColor[static_cast<size_t>(i)], mats[k]->color)) ++k;
        if (k == 3) return false;
        ++c[static_cast<size_t>(k)];
    }
    out = c;
    return true;
}

TEST(RivalsOnLevelThree, FillUpDriveToTheirRingAndLetOutOnlyItsColour) {
    std::map<std::string, RivalWatch> watch;
    std::set<uint64_t> runnersSeen;
    int runners = 0, ringColourLost = 0;
    bool releasedBeforeTap = false;
    ScenarioHooks hooks;
    hooks.beforeFrame = [&](Engine& e) {
        if (!GameManager::GameStarted) {
            for (GameObject* o : e.FindGameObjectsWithTag("AiBus")) releasedBeforeTap |= o->activeInHierarchy();
            return;
        }
        for (RunToDestination* r : e.FindObjectsOfType<RunToDestination>())
            runners += runnersSeen.insert(r->gameObject()->serial()).second ? 1 : 0;
        for (GameObject* o : e.FindGameObjectsWithTag("AiBus")) {
            const auto& cr = *o->GetComponent<CollectRiders>();
            const auto& mv = *o->GetComponent<AiMovementConttroller>();
            RivalWatch& w = watch[o->name()];
            w.most = std::max(w.most, cr.Collected);
            if (mv.DroppingOff && !w.wasDropping) {
                ++w.runs;
                w.ring = mv.RandomNum;
            }
            const bool clashNow = o->GetComponent<AiPlayerController>()->WhiteMenPopOnce != 0;
            if (!mv.DroppingOff && w.wasDropping && !clashNow) {
                // The run ended without a clash: within 1 of its ring, height included.
                const char* const ringNames[3] = {"DropCircleBlue", "DropCircleOrange", "DropCirclePurple"};
                w.arrivals += Distance(e.Find(ringNames[w.ring])->position(), o->position()) < 1.5f;
            }
            w.wasDropping = mv.DroppingOff;
            Counts now{};
            if (!Tally(cr, now)) continue;
            const bool clash = o->GetComponent<AiPlayerController>()->WhiteMenPopOnce != 0;
            if (cr.Collected < w.lastCollected && !clash) {
                // A rival lets out at whichever ring it drives through; the nearest one.
                const char* const rings[3] = {"DropCircleBlue", "DropCircleOrange", "DropCirclePurple"};
                size_t at = 0;
                for (size_t k = 1; k < 3; ++k)
                    if (Distance(e.Find(rings[k])->position(), o->position()) < Distance(e.Find(rings[at])->position(), o->position()))
                        at = k;
                w.unloads += static_cast<int>(at) == w.ring ? 1 : 0;
                for (size_t k = 0; k < 3; ++k) {
                    if (k == at) ringColourLost += w.clean[k] - now[k];
                    else if (now[k] < w.clean[k]) ++w.wrongColour;
                }
            }
            w.lastCollected = cr.Collected;
            w.clean = now;
        }
        EXPECT_EQ(GameManager::TotalMenCollectedIO, 0);
        EXPECT_EQ(e.prefs().GetFloat("Cash"), 0.0f);
    };
    // A roaming rival lets out its matching passengers at every ring it passes, so how soon each
    // one gets to 20 depends on the draws of its routes: with this seed all three do within a
    // quarter of an hour of play.
    Json steps = Json::array({{{"frames", 30}}, {{"press", "StartGameButton"}}, {{"frames", 30 * 900}}});
    ScenarioResult r = RunScenario(LevelThree(13, steps), BUSLOAD_ASSETS_DIR, hooks);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(releasedBeforeTap);
    ASSERT_EQ(watch.size(), 3u) << "three rivals came out";
    for (auto& [name, w] : watch) {
        EXPECT_GE(w.most, AiMovementConttroller::kDropOffLoad) << name;
        EXPECT_GE(w.runs, 1) << name;
        EXPECT_GE(w.arrivals, 1) << name << " reached the ring of a run";
        EXPECT_GE(w.unloads, 1) << name;
        EXPECT_EQ(w.wrongColour, 0) << name << " let out passengers of another ring's colour";
        std::printf("%s: most %d, runs %d, arrivals %d, unloads %d\n", name.c_str(), w.most, w.runs, w.arrivals, w.unloads);
    }
    EXPECT_EQ(runners, ringColourLost) << "one runner per passenger let out";
}

TEST(RivalsOnLevelThree, SameSeedSameDump) {
    Json steps = Json::array({{{"frames", 30}}, {{"press", "StartGameButton"}}, {{"frames", 30 * 60}}});
    ScenarioResult a = RunScenario(LevelThree(5, steps), BUSLOAD_ASSETS_DIR);
    ScenarioResult b = RunScenario(LevelThree(5, steps), BUSLOAD_ASSETS_DIR);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.dump.dump(), b.dump.dump());
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

// The autopilot gathers a load, then the stick is held toward the nearest rival until the two
// meet: the clash moves passengers by the rule (the emptier bus loses all, equal loads both).
TEST(RivalsOnLevelThree, SteeringIntoARivalClashesByTheRule) {
    Autopilot pilot;
    struct Seen {
        int player = -1, rival = -1, playerAfter = -1, rivalAfter = -1;
        bool flashed = false;
    } seen;
    std::map<const AiPlayerController*, int> cool;
    int lastPlayer = 0;
    std::map<const AiPlayerController*, int> lastRival;
    ScenarioHooks hooks;
    hooks.beforeFrame = [&](Engine& e) {
        GameObject* bus = e.Find("PlayerBus");
        const CollectRiders* mine = bus ? bus->GetComponent<CollectRiders>() : nullptr;
        for (AiPlayerController* c : e.FindObjectsOfType<AiPlayerController>()) {
            if (seen.player < 0 && c->WhiteMenPopOnce == 1 && cool[c] == 0) {
                seen = {lastPlayer, lastRival[c], mine->Collected, c->GetComponent<CollectRiders>()->Collected,
                        c->AnimatedChild->GetComponent<MaterialEmissionTransition>()->HasBeenHit};
            }
            cool[c] = c->WhiteMenPopOnce;
            lastRival[c] = c->GetComponent<CollectRiders>()->Collected;
        }
        if (mine) lastPlayer = mine->Collected;
        if (!GameManager::GameStarted || !mine || mine->Collected < 6) {
            pilot.Step(e);
            return;
        }
        GameObject* nearest = nullptr;
        for (GameObject* o : e.FindGameObjectsWithTag("AiBus"))
            if (!nearest || Distance(o->position(), bus->position()) < Distance(nearest->position(), bus->position())) nearest = o;
        Vec3 d = nearest->position() - bus->position();
        d.y = 0;
        d = d.normalized();
        e.input().axisOverride["Horizontal"] = d.x;
        e.input().axisOverride["Vertical"] = d.z;
    };
    Json steps = Json::array({{{"until", "GameManager.LevelFailed"}, {"maxFrames", 30 * 120}}});
    ScenarioResult r = RunScenario(LevelThree(2, steps), BUSLOAD_ASSETS_DIR, hooks);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_GE(seen.player, 0) << "the buses met";
    std::printf("clash: player %d, rival %d -> player %d, rival %d\n", seen.player, seen.rival, seen.playerAfter, seen.rivalAfter);
    if (seen.player > seen.rival) {
        EXPECT_EQ(seen.playerAfter, seen.player);
        EXPECT_EQ(seen.rivalAfter, 0);
        EXPECT_TRUE(seen.flashed);
    } else if (seen.player < seen.rival) {
        EXPECT_EQ(seen.playerAfter, 0);
        EXPECT_EQ(seen.rivalAfter, seen.rival);
    } else {
        EXPECT_EQ(seen.playerAfter, 0);
        EXPECT_EQ(seen.rivalAfter, 0);
        EXPECT_TRUE(seen.flashed);
    }
}

}  // namespace
}  // namespace bl
