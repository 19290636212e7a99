// The scenery's colours stay clear of the passengers': no wall, roof, tree or plaza of any world
// is a vivid colour within 15 degrees of hue of blue, orange or purple, so a waiting figure never blends
// into what stands behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "town/WorldRecipe.h"

namespace contentgen {
namespace {

struct Hsv {
    float h, s, v;  // hue in degrees, saturation and value in [0, 1]
};

Hsv ToHsv(bl::Color c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
    float h = 0;
    if (d > 0) {
        if (mx == c.r) h = 60 * std::fmod((c.g - c.b) / d + 6, 6.0f);
        else if (mx == c.g) h = 60 * ((c.b - c.r) / d + 2);
        else h = 60 * ((c.r - c.g) / d + 4);
    }
    return {h, mx > 0 ? d / mx : 0, mx};
}

// Vivid (saturated and bright) and within 15 degrees of hue of a passenger colour: the names of
// those it looks like, empty when it is clear of all three.
std::string LooksLikeAPassenger(bl::Color c) {
    // The passenger materials' hues: blue #5f7eff, orange #ff8900, purple #9100ff.
    const struct {
        const char* name;
        float hue;
    } passengers[] = {{"blue", 228}, {"orange", 32}, {"purple", 274}};
    const Hsv x = ToHsv(c);
    if (x.s < 0.5f || x.v < 0.6f) return "";
    std::string near;
    for (const auto& p : passengers) {
        const float d = std::fabs(x.h - p.hue);
        if (std::min(d, 360 - d) < 15) near += p.name;
    }
    return near;
}

TEST(SceneryColours, NoWorldUsesAPassengersHueForWallsRoofsTreesOrPlazas) {
    for (const WorldRecipe& r : WorldRecipes()) {
        const Theme& t = r.theme;
        std::vector<std::pair<std::string, bl::Color>> parts = {
            {"plaza", t.plaza}, {"plaza pattern", t.plazaPattern}, {"doors", t.doors},
            {"windows", t.windows}, {"trunk", t.trunk}, {"foliage accent", t.foliageAccent}};
        for (size_t i = 0; i < t.walls.size(); ++i) parts.push_back({"wall " + std::to_string(i), t.walls[i]});
        for (size_t i = 0; i < t.roofs.size(); ++i) parts.push_back({"roof " + std::to_string(i), t.roofs[i]});
        for (size_t i = 0; i < t.foliage.size(); ++i) parts.push_back({"foliage " + std::to_string(i), t.foliage[i]});
        for (const auto& [what, c] : parts) EXPECT_EQ(LooksLikeAPassenger(c), "") << r.scene << " " << what;
    }
}

TEST(SceneryColours, TheHueTestTellsThePassengerColoursFromTheirNeighbours) {
    EXPECT_EQ(LooksLikeAPassenger({0.373f, 0.494f, 1, 1}), "blue");     // the passengers' own
    EXPECT_EQ(LooksLikeAPassenger({1, 0.537f, 0, 1}), "orange");
    EXPECT_EQ(LooksLikeAPassenger({0.569f, 0, 1, 1}), "purple");
    EXPECT_EQ(LooksLikeAPassenger({0.706f, 0.31f, 1, 1}), "purple");   // World5's old purple trees
    EXPECT_EQ(LooksLikeAPassenger({0.24f, 0.62f, 0.23f, 1}), "");       // green foliage
    EXPECT_EQ(LooksLikeAPassenger({0.55f, 0.36f, 0.24f, 1}), "");       // dull brown: not vivid
}

}  // namespace
}  // namespace contentgen
