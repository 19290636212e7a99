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
#include "people/ManWaiting.h"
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
    int unloads = 0;       // frames in which passengers got out at the ring of the run
    int wrongColour = 0;   // frames in which anything but the ring's colour got out
    bool wasDropping = false;
    bool wasClash = false;
    int ring = -1;         // ring of the latest run
    Counts aboard{};       // colours in the seats at the last look
    Counts boarded{};      // passengers of each colour who boarded since the last look
};

int ColourIndex(const CollectRiders& cr, const Color& c) {
    const std::shared_ptr<Material> mats[3] = {cr.BlueManMat, cr.OrangeManMat, cr.PupleManMat};
    for (int k = 0; k < 3; ++k)
        if (ColorEquals(c, mats[k]->color)) return k;
    return -1;
}

// Colours in every seat slot. A passenger who gets out leaves the empty colour in the slot and
// the tidy-up only moves the others: between two looks, what was aboard and boarded less what is
// aboard now got out (or was thrown out in a clash), also when both happen during one ring visit.
Counts Aboard(const CollectRiders& cr) {
    Counts c{};
    for (size_t i = 1; i < cr.PickedUpColor.size(); ++i)
        if (int k = ColourIndex(cr, cr.PickedUpColor[i]); k >= 0) ++c[static_cast<size_t>(k)];
    return c;
}

TEST(RivalsOnLevelThree, FillUpDriveToTheirRingAndLetOutOnlyItsColour) {
    std::map<std::string, RivalWatch> watch;
    std::set<uint64_t> runnersSeen;
    std::vector<Ref<GameObject>> waiting;  // passengers waiting at the last look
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
        // Who boarded since the last look, in the colour they took (a thrown-out passenger gets
        // one as it boards). Each goes to the nearest rival whose seats gained that colour and
        // are not yet explained, else to the nearest rival (it boarded and got out at once).
        const std::vector<GameObject*> rivals = e.FindGameObjectsWithTag("AiBus");
        std::map<const GameObject*, Counts> unexplained;
        for (GameObject* o : rivals) {
            RivalWatch& w = watch[o->name()];
            const Counts now = Aboard(*o->GetComponent<CollectRiders>());
            for (size_t k = 0; k < 3; ++k) unexplained[o][k] = std::max(0, now[k] - w.aboard[k]);
        }
        for (const Ref<GameObject>& p : waiting) {
            GameObject* man = p.get();
            if (!man || !man->GetComponent<ManWaiting>()->WasCollected || rivals.empty()) continue;
            const int k = ColourIndex(*rivals[0]->GetComponent<CollectRiders>(), CollectRiders::PassengerColor(man));
            if (k < 0) continue;
            const size_t kk = static_cast<size_t>(k);
            GameObject* by = nullptr;
            GameObject* nearest = nullptr;
            for (GameObject* o : rivals) {
                const float d = Distance(o->position(), man->position());
                if (!nearest || d < Distance(nearest->position(), man->position())) nearest = o;
                if (unexplained[o][kk] > 0 && (!by || d < Distance(by->position(), man->position()))) by = o;
            }
            if (!by) by = nearest;
            if (unexplained[by][kk] > 0) --unexplained[by][kk];
            ++watch[by->name()].boarded[kk];
        }
        waiting.clear();
        for (ManWaiting* m : e.FindObjectsOfType<ManWaiting>())
            if (!m->WasCollected) waiting.emplace_back(m->gameObject());
        for (GameObject* o : rivals) {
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
            // Looked at every frame: passengers boarding during a visit neither hide the ones
            // getting out nor count as lost.
            const Counts now = Aboard(cr);
            Counts out{};
            bool any = false;
            for (size_t k = 0; k < 3; ++k) {
                // A passenger shown again by its pool and taken in the same frame was never seen
                // waiting: a rise past the boardings seen is such a boarding.
                out[k] = std::max(0, w.aboard[k] + w.boarded[k] - now[k]);
                any |= out[k] > 0;
            }
            w.aboard = now;
            w.boarded = {};
            // The look after a clash starts: a lost clash throws everybody out.
            const bool clashStarts = clashNow && !w.wasClash;
            w.wasClash = clashNow;
            if (!any || (clashStarts && now == Counts{})) continue;
            // A rival lets out at whichever ring it drives through; the nearest one.
            const char* const rings[3] = {"DropCircleBlue", "DropCircleOrange", "DropCirclePurple"};
            size_t at = 0;
            for (size_t k = 1; k < 3; ++k)
                if (Distance(e.Find(rings[k])->position(), o->position()) < Distance(e.Find(rings[at])->position(), o->position()))
                    at = k;
            for (size_t k = 0; k < 3; ++k) {
                if (out[k] <= 0) continue;
                if (k == at) ringColourLost += out[k];
                else ++w.wrongColour;
            }
            w.unloads += out[at] > 0 && static_cast<int>(at) == w.ring ? 1 : 0;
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
