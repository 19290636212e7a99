// The town recipes: every shipped recipe lays out, and a broken one is refused with a message
// naming the scene and what is wrong, before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "town/TownLayout.h"

namespace contentgen {
namespace {

// Builds a TownLayout from each shipped recipe and from deliberately broken copies of the first
// one. The constructor both lays out the town and checks the recipe, throwing std::runtime_error
// on a fault, so no further call is needed to validate. The good layouts are then checked for
// stages, passengers and spots, the broken ones for the text of their message.
TEST(TownRecipes, EveryShippedRecipeLaysOutFourStagesWithEnoughPassengers) {
    for (const WorldRecipe& r : WorldRecipes()) {
        TownLayout layout(r);
        ASSERT_EQ(layout.stages().size(), 4u) << r.scene;
        for (const auto& st : layout.stages()) EXPECT_GE(st.passengers(), PassengersNeeded(st.level)) << r.scene;
        // Every pool spot is on a pavement, clear of the streets.
        for (const auto& st : layout.stages())
            for (const auto& pool : st.pools)
                for (const bl::Vec3& p : pool.spots) {
                    // Streets run along both axes, so a spot is on one as soon as it is closer
                    // than roadHalf to any centre line in x or in z. A spot exactly at the edge
                    // counts as pavement.
                    bool onStreet = false;
                    for (float x : layout.roadX()) onStreet = onStreet || std::fabs(p.x - x) < layout.roadHalf();
                    for (float z : layout.roadZ()) onStreet = onStreet || std::fabs(p.z - z) < layout.roadHalf();
                    EXPECT_FALSE(onStreet) << r.scene << " " << pool.place;
                }
    }
}

// Trees along a pool's side (within 2 m past its ends) whose trunk comes within 0.3 m of the
// line where its people wait, measured from the kerb; each as "scene place".
std::vector<std::string> TreesInFrontOfWaitingPeople(const TownLayout& layout) {
    std::vector<std::string> found;
    const float pave = layout.recipe().pavementWidth;
    for (const auto& st : layout.stages())
        for (const auto& pool : st.pools) {
            const auto b = layout.block(pool.side.col, pool.side.row);
            const bool alongX = pool.side.dir == 'N' || pool.side.dir == 'S';
            auto along = [&](bl::Vec3 p) { return alongX ? p.x : p.z; };
            auto fromKerb = [&](bl::Vec3 p) {
                switch (pool.side.dir) {
                    case 'N': return b.z1 - p.z;
                    case 'S': return p.z - b.z0;
                    case 'E': return b.x1 - p.x;
                    default: return p.x - b.x0;
                }
            };
            float lo = 1e9f, hi = -1e9f, line = 0;
            for (const bl::Vec3& p : pool.spots) {
                lo = std::min(lo, along(p));
                hi = std::max(hi, along(p));
                line = fromKerb(p);
            }
            const float across0 = alongX ? b.x0 : b.z0, across1 = alongX ? b.x1 : b.z1;
            for (const auto& t : layout.trees()) {
                const float k = fromKerb(t.position), a = along(t.position);
                if (k < 0 || k > pave || a < across0 || a > across1) continue;  // not on this pavement
                if (a > lo - 2.0f && a < hi + 2.0f && k - 0.64f < line + 0.3f) found.push_back(layout.recipe().scene + " " + pool.place);
            }
        }
    return found;
}

TEST(TownRecipes, NoTreeStandsInFrontOfWaitingPeople) {
    for (const WorldRecipe& r : WorldRecipes()) {
        EXPECT_EQ(TreesInFrontOfWaitingPeople(TownLayout(r)), std::vector<std::string>{}) << r.scene;
    }
    // On narrow pavements the trees stand at the kerb: the ones in front of a pool are left out,
    // the others still line the streets.
    WorldRecipe narrow = WorldRecipes().front();
    narrow.pavementWidth = 1.6f;
    const TownLayout layout(narrow);
    EXPECT_EQ(TreesInFrontOfWaitingPeople(layout), std::vector<std::string>{});
    EXPECT_GT(layout.trees().size(), 60u);
}

TEST(TownRecipes, ABrokenRecipeIsRefusedWithTheSceneAndTheFault) {
    struct Case {
        const char* what;
        std::function<void(WorldRecipe&)> edit;
        const char* message;
    };
    // Each edit breaks one rule and tries to keep the others, so the expected message is the one
    // that appears. Both car wash and double pools list 6 + 30 = 36 passengers, above the 32
    // needed, while the case with too few has only 12.
    const Case cases[] = {
        {"unknown block", [](WorldRecipe& r) { r.stages[1].pools = "F9N:40"; }, "there is no block F9"},
        {"unknown side", [](WorldRecipe& r) { r.stages[1].pools = "A1Q:40"; }, "the side is N, S, E or W"},
        {"no count", [](WorldRecipe& r) { r.stages[1].pools = "A1E"; }, "is not place:count"},
        {"two pools on one side", [](WorldRecipe& r) { r.stages[1].pools = "A1E:6 A1E:30"; }, "two pools on A1E"},
        {"pool in the car wash", [](WorldRecipe& r) { r.stages[1].pools = "B3E:6 A1E:30"; }, "stands at the car wash"},
        {"too many for a side", [](WorldRecipe& r) { r.stages[1].pools = "A1E:40"; }, "do not fit along A1E"},
        {"too few for the level", [](WorldRecipe& r) { r.stages[1].pools = "A1E:6 B1W:6"; }, "it needs 32"},
        {"rings sharing a square", [](WorldRecipe& r) { r.orangeSquare = r.blueSquare; }, "share the square"},
        {"three stages", [](WorldRecipe& r) { r.stages.pop_back(); }, "four stages"},
        {"bus in the car wash", [](WorldRecipe& r) { r.busStart = r.carWash; }, "the bus starts inside the car wash"},
    };
    for (const Case& c : cases) {
        // A copy for each case, so one fault never reaches the next or the shared recipes.
        WorldRecipe r = WorldRecipes().front();
        c.edit(r);
        try {
            TownLayout layout(r);
            // Reached only if the constructor did not throw. It records a failure without
            // stopping, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& e) {
            std::string m = e.what();
            EXPECT_NE(m.find("World1"), std::string::npos) << c.what << ": " << m;
            // Only a fragment is compared, which leaves the rest of the wording free to change.
            EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": " << m;
        }
    }
}

}  // namespace
}  // namespace contentgen
