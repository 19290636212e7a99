// The passenger colours as the window draws them, told apart by every player: in each world's
// first stage the three passenger colours, in sun and in shade, stay at least 20 apart
// (CIEDE2000) from each other, from every street walker's clothes and from the world's road,
// sidewalk and grass, for normal vision and under simulated protanopia, deuteranopia and
// tritanopia. The pairs that can't get there are left to the colour-blind shapes and listed in
// docs/window.md, which this test reads.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "render/draw/colour_vision_fixture.h"
#include "render/render_fixture.h"
#include "town/WorldRecipe.h"

namespace bl::test {
namespace {

constexpr double kLine = 20;  // the least CIEDE2000 distance a phone player tells apart
const char* const kPassengers[3] = {"PassengerBlue", "PassengerOrange", "PassengerPurple"};
const char* const kShort[3] = {"blue", "orange", "purple"};

// Known CIEDE2000 pairs (Sharma, Wu and Dalal's test data) and the simulations' fixed points.
TEST(ColourVision, DistancesAndSimulationsMatchThePublishedFigures) {
    const struct {
        Lab x, y;
        double d;
    } pairs[] = {{{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
                 {{50, 0, 0}, {50, -1, 2}, 2.3669},
                 {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
                 {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
                 {{22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373}};
    for (const auto& p : pairs) {
        EXPECT_NEAR(Ciede2000(p.x, p.y), p.d, 1e-4);
        EXPECT_NEAR(Ciede2000(p.y, p.x), p.d, 1e-4);
    }
    // Grey stays grey under every simulation (each matrix's rows sum to one).
    for (Vision v : kVisions) {
        const Color g = Simulate({0.5f, 0.5f, 0.5f, 1}, v);
        EXPECT_NEAR(g.r, 0.5f, 0.002f) << VisionName(v);
        EXPECT_NEAR(g.g, 0.5f, 0.002f) << VisionName(v);
        EXPECT_NEAR(g.b, 0.5f, 0.002f) << VisionName(v);
    }
    // A primary becomes the matrix's column for it, encoded again: red a dim olive for a
    // protanope, a brighter one for a deuteranope; green turns teal for a tritanope.
    const struct {
        Vision v;
        Color in, out;
    } primaries[] = {{Vision::Protanopia, {1, 0, 0, 1}, {0.4266f, 0.3727f, 0, 1}},
                     {Vision::Deuteranopia, {1, 0, 0, 1}, {0.6401f, 0.5658f, 0, 1}},
                     {Vision::Tritanopia, {0, 1, 0, 1}, {0, 0.9689f, 0.8496f, 1}}};
    for (const auto& p : primaries) {
        const Color c = Simulate(p.in, p.v);
        EXPECT_NEAR(c.r, p.out.r, 0.002f) << VisionName(p.v);
        EXPECT_NEAR(c.g, p.out.g, 0.002f) << VisionName(p.v);
        EXPECT_NEAR(c.b, p.out.b, 0.002f) << VisionName(p.v);
    }
    // sRGB red in L*a*b* (D65).
    const Lab r = ToLab({1, 0, 0, 1});
    EXPECT_NEAR(r.L, 53.24, 0.02);
    EXPECT_NEAR(r.a, 80.09, 0.05);
    EXPECT_NEAR(r.b, 67.20, 0.05);
}

// One thing drawn, in the sun and in shade.
struct Drawn {
    std::string name;
    Color sun, shade;
};

// The pairs of docs/window.md's table of those the shapes cover: "colour / other" and vision.
std::vector<std::pair<std::string, std::string>> ListedPairs() {
    std::ifstream in(std::string(BUSLOAD_SOURCE_DIR) + "/docs/window.md");
    std::vector<std::pair<std::string, std::string>> out;
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line.rfind("| passenger colour / other |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (line.empty() || line[0] != '|') break;
        if (line.rfind("|---", 0) == 0) continue;
        std::vector<std::string> cells;
        std::stringstream ss(line.substr(1));
        std::string cell;
        while (std::getline(ss, cell, '|')) {
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
        }
        if (cells.size() >= 2) out.emplace_back(cells[0], cells[1]);
    }
    return out;
}

class PassengerColoursTest : public WindowTest {
protected:
    // Where a renderer's material shows: the pixels that change when its colour goes black
    // (drawn twice, one after the other, so nothing else has moved), as drawn with the colour.
    std::vector<Color> pixelsOf(Material& m) {
        capture();
        const std::vector<uint8_t> base = pixels;
        const Color keep = m.color;
        m.color = Color::black();
        capture();
        m.color = keep;
        std::vector<Color> out;
        for (size_t i = 0; i + 3 < base.size(); i += 4) {
            const int d = std::max({std::abs(base[i] - pixels[i]), std::abs(base[i + 1] - pixels[i + 1]),
                                    std::abs(base[i + 2] - pixels[i + 2])});
            if (d > 20) out.push_back({base[i] / 255.0f, base[i + 1] / 255.0f, base[i + 2] / 255.0f, 1});
        }
        pixels = base;
        return out;
    }
    // The figure's colour as drawn: the middle of its brighter half (the coat, not the darker
    // legs and shoes), channel by channel.
    static Color bodyColour(std::vector<Color> px) {
        auto lum = [](const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
        std::sort(px.begin(), px.end(), [&](const Color& a, const Color& b) { return lum(a) > lum(b); });
        px.resize(px.size() / 2);
        Color out;
        for (float Color::*ch : {&Color::r, &Color::g, &Color::b}) {
            std::vector<float> v;
            for (const Color& c : px) v.push_back(c.*ch);
            std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
            out.*ch = v[v.size() / 2];
        }
        return out;
    }
    // A flat stretch of ground of that albedo as drawn: the pixels within 3/255 of how the
    // renderer lights a level surface of it (there must be a good number of them).
    Color groundColour(Color albedo, const std::string& what) {
        const Color want = SceneRenderer::Shade(window->scene().lighting, albedo, {0, 1, 0});
        std::vector<Color> hits;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            const Color c{pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, 1};
            if (diff(c, want) <= 3.5f / 255) hits.push_back(c);
        }
        EXPECT_GE(hits.size(), 40u) << what << " not found on screen";
        return hits.empty() ? want : bodyColour(hits);
    }
};

TEST_F(PassengerColoursTest, PassengerColoursStandApartInEveryWorldForEveryVision) {
    if (!std::filesystem::exists(std::string(BUSLOAD_ASSETS_DIR) + "/scenes/World1.json"))
        GTEST_SKIP() << "no town scene generated yet";
    // least[vision][pair]: the least distance of a pair over the worlds, in sun and in shade.
    std::map<std::string, std::map<std::string, double>> least;
    for (const auto& recipe : contentgen::WorldRecipes()) {
        if (recipe.scene.rfind("World", 0) != 0) continue;
        const std::string world = recipe.scene;
        SCOPED_TRACE(world);
        loadLevel(recipe.world, 1);
        if (!window) open();
        ASSERT_NO_FATAL_FAILURE(steps(10));

        // Three waiting passengers, one of each colour, and four walkers in their clothes, on the
        // road behind the bus facing the follow camera, which sees them whole there (clear of
        // the start text and the missions button).
        GameObject* bus = engine->Find("PlayerBus");
        GameObject* stage = engine->Find("Stage1");
        ASSERT_NE(bus, nullptr);
        ASSERT_NE(stage, nullptr);
        Vec3 fwd = bus->forward(), right = bus->right();
        fwd.y = right.y = 0;
        fwd = fwd.normalized();
        right = right.normalized();
        const Vec3 base{bus->position().x, 2.039f, bus->position().z};
        const Quat facing = bus->rotation() * Euler({0, 180, 0});
        std::vector<GameObject*> figures;
        for (auto* r : stage->GetComponentsInChildren<SkinnedMeshRenderer>()) {
            GameObject* root = r->gameObject();
            while (root->parent() && root->parent()->parent() != stage) root = root->parent();
            if (std::find(figures.begin(), figures.end(), root) == figures.end()) figures.push_back(root);
            if (figures.size() == 3) break;
        }
        ASSERT_EQ(figures.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            figures[static_cast<size_t>(k)]->setPosition(base - fwd * 7.5f + right * (2.4f * static_cast<float>(k - 1)));
            figures[static_cast<size_t>(k)]->setRotation(facing);
            auto* body = figures[static_cast<size_t>(k)]->GetComponentInChildren<SkinnedMeshRenderer>();
            body->sharedMaterial = engine->resources().get<Material>(kPassengers[k]);
        }
        std::vector<std::shared_ptr<Material>> clothes;
        for (int k = 0; k < 4; ++k) {
            GameObject* w = engine->Find("Walker" + std::to_string(k + 1));
            ASSERT_NE(w, nullptr);
            w->setPosition(base - fwd * 11 + right * (1.8f * static_cast<float>(k) - 1.8f));
            w->setRotation(facing);
            clothes.push_back(w->GetComponentInChildren<SkinnedMeshRenderer>()->sharedMaterial);
        }

        // In the sun: no shadows, so nothing stands in a building's shade; in shade: the sun's
        // light off, which is what a shadow leaves (the ambient light and the glow).
        SceneRenderer& scene = window->scene();
        const SceneRenderer::Lighting lit = scene.lighting;
        scene.options.shadows = false;
        std::vector<Drawn> passengers(3), walkers(4), grounds(3);
        const Color albedos[3] = {recipe.theme.ground, recipe.theme.road, recipe.theme.pavement};
        const char* groundNames[3] = {"grass", "road", "sidewalk"};
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) scene.lighting.sunColor = {0, 0, 0, 1};
            capture();  // the first frame after the change redraws the shadow state
            capture();
            auto measure = [&](Material& m, const std::string& what) {
                const std::vector<Color> px = pixelsOf(m);
                EXPECT_GE(px.size(), 60u) << what << " not on screen";
                return px.size() < 2 ? Color::black() : bodyColour(px);
            };
            for (int k = 0; k < 3; ++k) {
                passengers[static_cast<size_t>(k)].name = kShort[k];
                Color c = measure(*engine->resources().get<Material>(kPassengers[k]), kShort[k]);
                (pass ? passengers[static_cast<size_t>(k)].shade : passengers[static_cast<size_t>(k)].sun) = c;
            }
            for (int k = 0; k < 4; ++k) {
                walkers[static_cast<size_t>(k)].name = "Walker" + std::to_string(k + 1);
                Color c = measure(*clothes[static_cast<size_t>(k)], walkers[static_cast<size_t>(k)].name);
                (pass ? walkers[static_cast<size_t>(k)].shade : walkers[static_cast<size_t>(k)].sun) = c;
            }
            for (int k = 0; k < 3; ++k) {
                grounds[static_cast<size_t>(k)].name = world + " " + groundNames[k];
                Color c = groundColour(albedos[k], grounds[static_cast<size_t>(k)].name);
                (pass ? grounds[static_cast<size_t>(k)].shade : grounds[static_cast<size_t>(k)].sun) = c;
            }
        }
        scene.lighting = lit;
        scene.options.shadows = true;
        auto compare = [&](const Drawn& p, const Drawn& o) {
            for (Vision v : kVisions) {
                const double d = std::min(SeenDifference(p.sun, o.sun, v), SeenDifference(p.shade, o.shade, v));
                auto [it, fresh] = least[VisionName(v)].emplace(p.name + " / " + o.name, d);
                if (!fresh) it->second = std::min(it->second, d);
            }
        };
        for (size_t a = 0; a < 3; ++a) {
            for (size_t b = a + 1; b < 3; ++b) compare(passengers[a], passengers[b]);
            for (const Drawn& w : walkers) compare(passengers[a], w);
            for (const Drawn& g : grounds) compare(passengers[a], g);
        }
    }

    // Below the line and not listed: a failure; listed but no longer below it: a stale entry.
    const auto listed = ListedPairs();
    auto isListed = [&](const std::string& pair, const std::string& vision) {
        return std::find(listed.begin(), listed.end(), std::make_pair(pair, vision)) != listed.end();
    };
    std::ostringstream below;
    for (const auto& [vision, pairs] : least)
        for (const auto& [pair, d] : pairs) {
            if (d < kLine) below << "| " << pair << " | " << vision << " | " << static_cast<int>(d * 10) / 10.0 << " |\n";
            EXPECT_TRUE(d >= kLine || isListed(pair, vision)) << pair << " under " << vision << ": " << d;
        }
    for (const auto& [pair, vision] : listed) {
        auto v = least.find(vision);
        ASSERT_NE(v, least.end()) << "docs/window.md lists an unknown vision: " << vision;
        auto p = v->second.find(pair);
        ASSERT_NE(p, v->second.end()) << "docs/window.md lists an unknown pair: " << pair;
        EXPECT_LT(p->second, kLine) << pair << " under " << vision << " reaches the line now; drop it from the list";
    }

    // The summary for docs/window.md: the least distance of each kind of pair per vision.
    std::ostringstream table;
    table << "| vision | blue / orange | blue / purple | orange / purple | least to a walker | least to a backdrop |\n"
          << "|---|---|---|---|---|---|\n";
    for (Vision v : kVisions) {
        const auto& pairs = least[VisionName(v)];
        auto leastOf = [&](const std::string& kind) {
            double m = 1e9;
            std::string which;
            for (const auto& [pair, d] : pairs)
                if ((kind == "walker" && pair.find("Walker") != std::string::npos) ||
                    (kind == "backdrop" && pair.find("World") != std::string::npos))
                    if (d < m) m = d, which = pair;
            std::ostringstream s;
            s << static_cast<int>(m * 10) / 10.0 << " (" << which << ")";
            return s.str();
        };
        auto of = [&](const std::string& pair) {
            std::ostringstream s;
            s << static_cast<int>(pairs.at(pair) * 10) / 10.0;
            return s.str();
        };
        table << "| " << VisionName(v) << " | " << of("blue / orange") << " | " << of("blue / purple") << " | "
              << of("orange / purple") << " | " << leastOf("walker") << " | " << leastOf("backdrop") << " |\n";
    }
    std::cout << table.str() << "\nBelow the line:\n" << below.str();
    if (const char* out = std::getenv("BUSLOAD_COLOUR_TABLE")) std::ofstream(out) << table.str() << "\n" << below.str();
}

}  // namespace
}  // namespace bl::test
