/*
 * Paints one 256 pixel card per world and hands the PNG bytes to the asset writer. Write picks the
 * recipes, Draw lays out the card, and the tree and building helpers work from the theme's
 * colours. Later shapes cover earlier ones, so the order of calls in Draw puts the trees in front
 * of the houses and the badge on top. Positions are pixels with y growing downwards, mostly fixed
 * numbers fitted to the present size, so kSize cannot be changed alone. The theme's wall, roof and
 * foliage lists must each hold at least one colour.
 */
#include "town/WorldPictures.h"

#include <algorithm>
#include <cmath>

#include "common/JsonValues.h"
#include "common/Picture.h"
#include "town/WorldRecipe.h"

namespace contentgen {

namespace {

using bl::Color;

// Factors above 1 brighten, so each channel is capped at 1: a full red stays 1 at a factor of
// 1.15. Alpha passes through unchanged.
Color Shade(Color c, float f) { return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), c.a}; }

// Every offset is multiplied by s, so a tree scales about its foot at (x, base). The leaves take
// only the first and last foliage colours; a list of one serves for both.
void DrawTree(Picture& p, const Theme& t, float x, float base, float s) {
    const Color leaf = t.foliage.front(), leaf2 = t.foliage.back();
    switch (t.treeStyle) {
        case TreeStyle::Round:
            p.rect(x - 3 * s, base - 22 * s, x + 3 * s, base, t.trunk);
            p.circle(x, base - 30 * s, 15 * s, leaf);
            p.circle(x - 8 * s, base - 24 * s, 10 * s, leaf2);
            p.circle(x + 9 * s, base - 25 * s, 10 * s, Shade(leaf, 0.9f));
            for (int k = 0; k < 4; ++k)
                p.circle(x - 9 * s + 6 * s * static_cast<float>(k), base - 30 * s + 4 * s * static_cast<float>(k % 2), 2.2f * s,
                         t.foliageAccent);
            break;
        case TreeStyle::Pine:
            p.rect(x - 3 * s, base - 10 * s, x + 3 * s, base, t.trunk);
            for (int k = 0; k < 3; ++k) {
                // Each tier starts 13 s higher and is 5 s narrower per side, which puts the tip at
                // base - 56 s. The accent cap's half-width of 0.4 w follows the tier's slope,
                // which has narrowed to 9/22 of w (about 0.41) at that height.
                float y = base - 8 * s - 13 * s * static_cast<float>(k), w = (20 - 5 * static_cast<float>(k)) * s;
                p.polygon({x - w, y, x + w, y, x, y - 22 * s}, k % 2 ? leaf2 : leaf);
                p.polygon({x - w * 0.4f, y - 13 * s, x + w * 0.4f, y - 13 * s, x, y - 22 * s}, t.foliageAccent);
            }
            break;
        case TreeStyle::Palm:
            p.polygon({x - 3 * s, base, x + 3 * s, base, x + 9 * s, base - 44 * s, x + 4 * s, base - 44 * s}, t.trunk);
            for (int k = 0; k < 5; ++k) {
                // The angles run from -2.6 to -0.4 radians, left to right over the top. Adding 8 s
                // lowers the tips, so the outer two hang below the crown at base - 44 s while the
                // middle one ends about 4 s above it.
                float a = -2.6f + 0.55f * static_cast<float>(k);
                float ex = x + 6 * s + std::cos(a) * 22 * s, ey = base - 44 * s + std::sin(a) * 12 * s + 8 * s;
                p.polygon({x + 6 * s, base - 46 * s, ex, ey, x + 6 * s + std::cos(a) * 10 * s, base - 40 * s}, k % 2 ? leaf : leaf2);
            }
            p.circle(x + 6 * s, base - 42 * s, 3 * s, t.foliageAccent);
            break;
        case TreeStyle::Cactus:
            p.roundedRect(x - 6 * s, base - 40 * s, x + 6 * s, base, 6 * s, leaf);
            p.roundedRect(x - 18 * s, base - 30 * s, x - 10 * s, base - 14 * s, 4 * s, leaf2);
            p.rect(x - 14 * s, base - 18 * s, x - 5 * s, base - 13 * s, leaf2);
            p.roundedRect(x + 10 * s, base - 36 * s, x + 18 * s, base - 20 * s, 4 * s, leaf2);
            p.rect(x + 5 * s, base - 24 * s, x + 14 * s, base - 19 * s, leaf2);
            p.circle(x, base - 40 * s, 3 * s, t.foliageAccent);
            break;
        case TreeStyle::Cone:
            p.rect(x - 2.5f * s, base - 12 * s, x + 2.5f * s, base, t.trunk);
            p.polygon({x - 14 * s, base - 10 * s, x + 14 * s, base - 10 * s, x, base - 46 * s}, leaf);
            p.polygon({x - 9 * s, base - 28 * s, x + 9 * s, base - 28 * s, x, base - 52 * s}, leaf2);
            p.rect(x - 15 * s, base - 14 * s, x + 15 * s, base - 12 * s, t.foliageAccent);
            p.circle(x, base - 52 * s, 3 * s, t.foliageAccent);
            break;
    }
}

void DrawBuilding(Picture& p, const Theme& t, float x0, float x1, float top, float base, int wall, int roof, bool pitched) {
    const Color w = t.walls[static_cast<size_t>(wall) % t.walls.size()], r = t.roofs[static_cast<size_t>(roof) % t.roofs.size()];
    p.rect(x0, top, x1, base, w);
    if (pitched)
        p.polygon({x0 - 4, top, x1 + 4, top, (x0 + x1) * 0.5f, top - (x1 - x0) * 0.45f}, r);
    else
        p.rect(x0 - 2, top - 5, x1 + 2, top + 1, r);
    const float ww = 9, wh = 11;
    // A column takes 15 pixels, with 6 more for the last gap: a front of 60 gets 3 columns, and gx
    // shares the remaining 33 pixels among 4 gaps of 8.25.
    int cols = static_cast<int>((x1 - x0 - 6) / (ww + 6));
    // The 26 is the 8 above the first row plus the door's height of 18, so no window reaches the
    // door. From top 92 to base 168 this leaves 50, enough for 2 rows.
    int rows = static_cast<int>((base - top - 26) / (wh + 8));
    float gx = (x1 - x0 - static_cast<float>(cols) * ww) / static_cast<float>(cols + 1);
    for (int ry = 0; ry < rows; ++ry)
        for (int cx = 0; cx < cols; ++cx) {
            float wx = x0 + gx + static_cast<float>(cx) * (ww + gx), wy = top + 8 + static_cast<float>(ry) * (wh + 8);
            p.rect(wx, wy, wx + ww, wy + wh, t.windows);
        }
    float dm = (x0 + x1) * 0.5f;
    p.rect(dm - 6, base - 18, dm + 6, base, t.doors);
}

}  // namespace

std::string WorldPictures::Draw(int world, const Theme* theme) {
    const float S = static_cast<float>(kSize);
    Picture p(kSize, kSize);
    if (!theme) {
        p.roundedRect(4, 4, S - 4, S - 4, 28, Color{0.55f, 0.57f, 0.6f, 1});
        p.roundedRect(14, 14, S - 14, S - 14, 20, Color{0.68f, 0.7f, 0.73f, 1});
        return p.png();
    }
    const Theme& t = *theme;
    // A card: sky on top, the town on the ground below, a street across the front.
    Picture sky(kSize, kSize);
    sky.verticalGradient(Shade(t.sky, 0.85f), Shade(t.sky, 1.15f));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Rounded corners: copy the sky inside the card's outline only.
            float cx = std::clamp(static_cast<float>(x) + 0.5f, 28.0f, S - 28.0f), cy = std::clamp(static_cast<float>(y) + 0.5f, 28.0f, S - 28.0f);
            // (cx, cy) is the nearest point of a rectangle inset by 28, and pixels within 24 of it
            // belong to the card. At mid-height x = 3 is 24.5 away and stays out, while x = 4 is
            // 23.5 away and is copied.
            float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= 24.0f * 24.0f) p.rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 1), static_cast<float>(y + 1), sky.at(x, y));
        }
    // The cone tree style doubles as the switch for the night sky. The multipliers scatter the
    // dots without a random generator, so each run gives the same picture; k = 3 lands at (23,
    // 53).
    if (t.treeStyle == TreeStyle::Cone) {
        for (int k = 0; k < 14; ++k)
            p.circle(20.0f + static_cast<float>((k * 73) % 216), 20.0f + static_cast<float>((k * 41) % 90), 1.6f, Color{1, 1, 1, 0.9f});
        p.circle(200, 48, 16, Color{0.96f, 0.94f, 0.8f, 1});
    } else {
        p.circle(200, 50, 18, Color{1, 0.96f, 0.7f, 0.95f});
    }
    const float ground = 168;
    DrawBuilding(p, t, 22, 82, 92, ground, 0, 0, t.floorsMax <= 3);
    DrawBuilding(p, t, 92, 150, t.floorsMax >= 6 ? 40 : 70, ground, 1, 1, false);
    DrawBuilding(p, t, 160, 226, 104, ground, 2, 0, t.floorsMax <= 3);
    p.rect(8, ground, S - 8, 200, t.ground);
    p.rect(8, ground, S - 8, ground + 6, t.pavement);
    DrawTree(p, t, 88, ground + 4, 1.0f);
    DrawTree(p, t, 212, ground + 6, 0.8f);
    p.rect(8, 200, S - 8, 236, t.road);
    for (int k = 0; k < 7; ++k) p.rect(14.0f + 36.0f * static_cast<float>(k), 216, 34.0f + 36.0f * static_cast<float>(k), 220, t.roadLine);
    p.roundedRect(8, 236, S - 8, S - 8, 12, Shade(t.ground, 0.8f));
    // The world's number on a badge.
    p.circle(46, 46, 30, Color{1, 1, 1, 0.95f});
    // The badge reaches down to y 76 and so must follow the left building, whose pitched roof
    // peaks at y 65.
    p.ring(46, 46, 30, 4, Shade(t.roofs.front(), 0.9f));
    std::string n = std::to_string(world);
    float size = 5.2f, w = Picture::TextWidth(n, size);
    p.text(n, 46 - w * 0.5f, 46 - 3.5f * size, size, Color{0.12f, 0.13f, 0.16f, 1});
    return p.png();
}

void WorldPictures::Write(AssetWriter& w) {
    w.bytes("sprites/WorldPicture0.png", Draw(0, nullptr));
    // The loop scene also has world 1; comparing the scene name keeps it from writing
    // WorldPicture1 a second time.
    for (const WorldRecipe& r : WorldRecipes())
        if (r.scene == "World" + std::to_string(r.world))
            w.bytes("sprites/WorldPicture" + std::to_string(r.world) + ".png", Draw(r.world, &r.theme));
}

}  // namespace contentgen
