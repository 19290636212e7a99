// Bananas: the random choice of the level's bananas, and a banana taken once by the player's
// bus and never by a rival.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "economy/Banana.h"
#include "economy/BananaRandom.h"
#include "economy/MissionsManager.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "rivals/AiPlayerController.h"

namespace bl {
namespace {

// The cast is sound because the component is created from T's own type descriptor.
template <class T>
T* Add(Engine& e, GameObject* o) {
    return static_cast<T*>(e.AddComponent(o, T::StaticType()));
}

EngineConfig Config(uint64_t seed = 1) {
    return EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = seed, .quietErrors = true};
}

// `n` inactive candidates and the chooser; `refs` lists which candidate each entry names.
std::vector<GameObject*> Spots(Engine& e, int n, int allowed, const std::vector<int>& refs = {}) {
    // The candidates start inactive, so one found active after a frame was switched on by the
    // chooser. The chooser's list and limit are set after the component is added, so the choice
    // has to fall in the first Frame, which callers run themselves.
    std::vector<GameObject*> spots;
    for (int i = 0; i < n; ++i) {
        GameObject* o = e.CreateObject("Spot" + std::to_string(i));
        o->SetActive(false);
        spots.push_back(o);
    }
    BananaRandom* r = Add<BananaRandom>(e, e.CreateObject("Bananas"));
    if (refs.empty())
        for (GameObject* o : spots) r->gameObjects.push_back(o);
    // Only one of the two loops fills the list, as this one does nothing when refs is empty. Refs
    // {0, -1, 1, 0} give Spot0, null, Spot1, Spot0, which leaves Spot2 unlisted.
    for (int i : refs) r->gameObjects.push_back(i < 0 ? nullptr : spots[static_cast<size_t>(i)]);
    r->BananasAllowed = allowed;
    return spots;
}

// Returns indices as a set, so two choices compare equal whatever order they were made in.
std::set<int> ActiveOnes(const std::vector<GameObject*>& spots) {
    std::set<int> on;
    for (size_t i = 0; i < spots.size(); ++i)
        if (spots[i]->activeSelf()) on.insert(static_cast<int>(i));
    return on;
}

TEST(BananaRandom, SwitchesOnExactlyTheAllowedNumberOfDistinctBananas) {
    // Equal choices collapse into one entry, so eight seeds must give at least five different
    // selections.
    std::set<std::set<int>> choices;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        Engine e(Config(seed));
        auto spots = Spots(e, 10, 6);
        e.Frame(0.02f);
        std::set<int> on = ActiveOnes(spots);
        EXPECT_EQ(on.size(), 6u);
        choices.insert(on);
    }
    EXPECT_GT(choices.size(), 4u) << "a new choice with each seed";
}

TEST(BananaRandom, AsManyAsOrMoreThanThereAreSwitchesOnEveryCandidate) {
    struct Case {
        int candidates, allowed;
        std::vector<int> refs;  // entries of gameObjects by candidate, -1 unset; empty: each once
        size_t active;
    };
    // Where refs are given, the expected count is the smaller of the limit and the distinct
    // non-null entries: {0, 0, 1, 2, 1} names three spots, so 4 allowed gives 3, and {0, -1, 1, 0}
    // names two, so 3 allowed gives 2.
    for (const Case& c : {Case{10, 10, {}, 10}, Case{10, 12, {}, 10}, Case{4, 0, {}, 0}, Case{4, -3, {}, 0},
                          // repeated and unset entries: three distinct bananas to give
                          Case{3, 4, {0, 0, 1, 2, 1}, 3}, Case{3, 3, {0, -1, 1, 0}, 2}, Case{0, 6, {}, 0}}) {
        SCOPED_TRACE(testing::Message() << c.candidates << " candidates, " << c.allowed << " allowed");
        Engine e(Config());
        auto spots = Spots(e, c.candidates, c.allowed, c.refs);
        e.Frame(0.02f);  // ends: never a draw that cannot finish
        EXPECT_EQ(ActiveOnes(spots).size(), c.active);
    }
}

// A banana spot as the content makes it, a ground, and a bus that drives through it.
struct Road {
    Engine eng{Config()};
    GameObject* banana = nullptr;
    GameObject* inner = nullptr;

    Road() {
        GameObject* ground = eng.CreateObject("Ground");
        Add<BoxCollider>(eng, ground)->size = {100, 1, 100};
        // Lowered by half its height, so the top of the ground is at y 0, where the trigger box of
        // the banana begins.
        ground->localPosition = {0, -0.5f, 0};
        banana = eng.CreateObject("Banana1");
        banana->localPosition = {5, 0, 0};
        BoxCollider* box = Add<BoxCollider>(eng, banana);
        box->isTrigger = true;
        box->size = {1.6f, 2, 1.6f};
        box->center = {0, 1, 0};
        Add<AudioSource>(eng, banana)->clip = eng.resources().get<AudioClip>("synth:coin");
        // Off from the start, so finding it enabled later shows that a pick-up happened.
        Add<Animator>(eng, banana)->setEnabled(false);
        inner = eng.CreateObject("InnerBanana", banana);
        Add<Banana>(eng, banana)->InnerBanana = inner;
    }
    // Rival and player carry the same "bus" tag and differ here only by name and the
    // AiPlayerController.
    GameObject* bus(const std::string& name, bool rival, float z = 0) {
        GameObject* b = eng.CreateObject(name);
        b->setTag("bus");
        b->localPosition = {0, 1.02f, z};
        Add<CapsuleMover>(eng, b);
        if (rival) Add<AiPlayerController>(eng, b);
        return b;
    }
    // Drives the bus along x by `dx` in 0.1 steps.
    void drive(GameObject* b, float dx) {
        // A dx of 10 makes 100 steps of one 0.02 s frame each, so 2 s of game time pass. The small
        // downward part of each move holds the bus on the ground.
        for (int i = 0; i < static_cast<int>(std::fabs(dx) * 10); ++i) {
            b->GetComponent<CapsuleMover>()->Move({dx > 0 ? 0.1f : -0.1f, -0.05f, 0});
            eng.Frame(0.02f);
        }
    }
    // The search includes inactive objects, so a banana that is merely switched off does not count
    // as gone.
    bool gone() const { return eng.Find("Banana1", true) == nullptr; }
};

TEST(Banana, LiesOnItsSideTurnedAtRandom) {
    std::set<int> turns;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        Road r;
        // The seed must be set before the first Frame, in which the turn is drawn.
        r.eng.random().setSeed(seed);
        r.eng.Frame(0.02f);
        // Euler (0, a, 90) for a whole number of degrees a from 0 to 358.
        int found = -1;
        // Tries each whole degree until one matches the rotation; found stays -1 if none does.
        for (int a = 0; a <= 358 && found < 0; ++a)
            if (Angle(r.inner->rotation(), Euler(0, static_cast<float>(a), 90)) < 0.01f) found = a;
        EXPECT_GE(found, 0);
        turns.insert(found);
    }
    EXPECT_GT(turns.size(), 3u);
}

// The turn is a whole degree from 0 to 358: a seed whose draw over [0, 360) would give 359
// still lies within 0 to 358, and a seed whose draw over [0, 359) gives 358 turns it by 358.
TEST(Banana, TheTurnReachesThreeHundredFiftyEightAndNeverThreeHundredFiftyNine) {
    auto turnOf = [](uint64_t seed) {
        Road r;
        r.eng.random().setSeed(seed);
        r.eng.Frame(0.02f);
        for (int a = 0; a < 360; ++a)
            if (Angle(r.inner->rotation(), Euler(0, static_cast<float>(a), 90)) < 0.01f) return a;
        return -1;
    };
    auto seedWhere = [](int span, int value) {
        for (uint64_t seed = 1; seed < 200000; ++seed) {
            Random probe(seed);
            if (probe.Range(0, span) == value) return seed;
        }
        return uint64_t{0};
    };
    const uint64_t past = seedWhere(360, 359), top = seedWhere(359, 358);
    ASSERT_NE(past, 0u);
    ASSERT_NE(top, 0u);
    const int turnPast = turnOf(past);
    EXPECT_GE(turnPast, 0);
    EXPECT_LE(turnPast, 358);
    EXPECT_EQ(turnOf(top), 358);
}

TEST(Banana, ThePlayersBusTakesItOnceARivalPassesThrough) {
    Road r;
    GameObject* rival = r.bus("RivalBus", true, 0);
    r.drive(rival, 10);  // through and past
    EXPECT_EQ(MissionsManager::BananaMissionCount, 0);
    EXPECT_EQ(r.eng.events().count("sound"), 0u);
    EXPECT_FALSE(r.banana->GetComponent<Animator>()->enabled());
    // One frame longer than the 4 s removal delay, so a removal wrongly started by the rival would
    // show here.
    r.eng.Frame(5.0f);
    EXPECT_FALSE(r.gone()) << "a rival leaves it where it is";

    GameObject* player = r.bus("PlayerBus", false, 0);
    r.drive(player, 10);  // through: taken
    ASSERT_FALSE(r.gone()) << "it stays for its pick-up animation";
    EXPECT_EQ(MissionsManager::BananaMissionCount, 1);
    EXPECT_EQ(r.eng.prefs().GetInt("MissionCountBanana"), 1);
    EXPECT_TRUE(r.banana->GetComponent<Animator>()->enabled()) << "the pick-up animation plays";
    EXPECT_EQ(r.eng.events().count("sound"), 1u);
    // Both drives together last 4 s and the touch comes after the start of the first, so the 4 s
    // delay is still running when this one ends. The touch comes within the first second, so the 2
    // s loop below is long enough to see the removal.
    r.drive(player, -10);  // and back through it while it disappears
    EXPECT_EQ(MissionsManager::BananaMissionCount, 1);
    EXPECT_EQ(r.eng.prefs().GetInt("MissionCountBanana"), 1);
    EXPECT_EQ(r.eng.events().count("sound"), 1u);
    EXPECT_FALSE(r.gone()) << "gone only 4 s after the touch";
    for (int i = 0; i < 100 && !r.gone(); ++i) r.eng.Frame(0.02f);
    EXPECT_TRUE(r.gone());
}

}  // namespace
}  // namespace bl
