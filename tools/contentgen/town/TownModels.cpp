/*
 * Builds the town's models from coloured primitive shapes and writes them out as JSON meshes and
 * materials. WriteShared covers what no theme or layout affects, while WriteWorld covers the
 * ground, streets, car wash, trees and buildings of one world. Streets and Ground use town
 * coordinates and read the finished layout; the other models are built round an origin of their
 * own. WriteWorld also stores a mesh name in each building of the layout, so code that reads those
 * names has to run after it.
 */
#include "town/TownModels.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "common/FigureModel.h"
#include "platform/Random.h"

namespace contentgen {

namespace {

using bl::Color;
using bl::Vec3;

// Scales the colour but leaves alpha alone, so a shaded part keeps its opacity; factors below 1
// darken.
Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

const Color kBlack = Hex("#1c1f26"), kWhite = Hex("#f4f6f8"), kGlass = Hex("#2a3b4f"), kGrey = Hex("#8a9099");

}  // namespace

// Odd and even variants differ in shape, while the leaf colours step through the foliage palette,
// which must not be empty. With a single foliage colour, leaf and leaf2 are the same.
MeshRecipe TownModels::Tree(const Theme& t, int variant) {
    MeshRecipe m;
    const bool alt = variant % 2 == 1;
    const float flip = alt ? -1.0f : 1.0f;
    const Color leaf = t.foliage[static_cast<size_t>(variant) % t.foliage.size()];
    const Color leaf2 = t.foliage[static_cast<size_t>(variant + 1) % t.foliage.size()];
    switch (t.treeStyle) {
        case TreeStyle::Round:
            m.add("cylinder", {0, 0.9f, 0}, {0.32f, 1.8f, 0.32f}, t.trunk, 8);
            m.add("sphere", {0, 2.55f, 0}, {2.2f, 2.0f, 2.2f}, leaf, 10);
            m.add("sphere", {0.6f * flip, 2.2f, 0.3f}, {1.5f, 1.4f, 1.5f}, leaf2, 10);
            m.add("sphere", {-0.5f * flip, 2.3f, -0.4f}, {1.6f, 1.5f, 1.6f}, Shade(leaf, 0.9f), 10);
            if (alt) m.add("sphere", {0.1f, 3.35f, 0.1f}, {1.3f, 1.1f, 1.3f}, leaf2, 10);
            // Steps of 1.26 radians share a full turn among the five accents; every other one sits
            // 0.35 higher, and the odd variant turns the whole set by 0.6.
            for (int k = 0; k < 5; ++k) {
                float a = static_cast<float>(k) * 1.26f + (alt ? 0.6f : 0.0f);
                m.add("sphere", {1.05f * std::cos(a), 2.3f + 0.35f * static_cast<float>(k % 2), 1.05f * std::sin(a)},
                      {0.24f, 0.24f, 0.24f}, t.foliageAccent, 6);
            }
            break;
        case TreeStyle::Pine: {
            // The odd pine is slimmer and taller: s scales widths and tall scales heights. Every
            // part above the trunk has to use them, or it would come away from its tier.
            float s = alt ? 0.85f : 1.0f, tall = alt ? 1.2f : 1.0f;
            m.add("cylinder", {0, 0.5f, 0}, {0.3f, 1.0f, 0.3f}, t.trunk, 8);
            const float ys[3] = {1.45f, 2.35f, 3.15f}, ws[3] = {2.5f, 1.95f, 1.35f}, hs[3] = {1.7f, 1.5f, 1.3f};
            for (int k = 0; k < 3; ++k) {
                // The tiers overlap so that no trunk shows between them: the first ends at 2.3 and
                // the second begins at 1.6 in the even variant.
                m.add("cone", {0, ys[k] * tall, 0}, {ws[k] * s, hs[k] * tall, ws[k] * s}, k % 2 ? leaf2 : leaf, 12);
                // The cap starts just above the middle of its tier, where the cone has narrowed to
                // about 0.45 of its width. At half the width the cap lies outside it, and its tip
                // ends slightly above the tier's.
                m.add("cone", {0, (ys[k] + hs[k] * 0.28f) * tall, 0}, {ws[k] * s * 0.5f, hs[k] * 0.45f * tall, ws[k] * s * 0.5f},
                      t.foliageAccent, 12);
            }
            for (int k = 0; k < 4; ++k) {
                float a = static_cast<float>(k) * 1.5708f + 0.4f;
                m.add("sphere", {1.0f * s * std::cos(a), 0.75f * tall, 1.0f * s * std::sin(a)}, {0.26f, 0.18f, 0.26f},
                      t.foliageAccent, 6);
            }
            break;
        }
        case TreeStyle::Palm: {
            // Carries the lean of the trunk: each piece is set 0.09 further sideways, and the
            // crown is then built on the final x. Pieces are 0.74 tall but only 0.72 apart, so the
            // joints stay closed.
            float x = 0;
            for (int k = 0; k < 5; ++k) {
                float w = 0.3f - 0.02f * static_cast<float>(k);
                m.add("cylinder", {x, 0.37f + 0.72f * static_cast<float>(k), 0}, {w, 0.74f, w},
                      k % 2 ? Shade(t.trunk, 0.85f) : t.trunk, 8);
                x += 0.09f * flip;
            }
            const Vec3 top{x, 3.65f, 0};
            for (int k = 0; k < 6; ++k) {
                // The same angle places the frond and turns it, so its long z axis points away
                // from the trunk. The odd variant is turned by 30 degrees, half the step between
                // fronds.
                float yaw = static_cast<float>(k) * 60.0f + (alt ? 30.0f : 0.0f);
                float r = yaw * bl::kDeg2Rad;
                m.add("sphere", top + Vec3{std::sin(r) * 1.05f, -0.25f, std::cos(r) * 1.05f}, {0.55f, 0.12f, 2.3f},
                      k % 2 ? leaf2 : leaf, 8, {22.0f, yaw, 0});
            }
            for (int k = 0; k < 3; ++k) {
                float r = (static_cast<float>(k) * 120.0f + 15.0f) * bl::kDeg2Rad;
                m.add("sphere", top + Vec3{std::sin(r) * 0.25f, -0.3f, std::cos(r) * 0.25f}, {0.3f, 0.3f, 0.3f},
                      t.foliageAccent, 6);
            }
            break;
        }
        case TreeStyle::Cactus: {
            m.add("capsule", {0, 1.35f, 0}, {0.72f, 1.35f, 0.72f}, leaf, 10);
            // Heights of the left and right arms. Each arm is a piece laid on its side plus an
            // upright one, and the left also carries an accent, so all of them are placed from the
            // same height.
            float hl = alt ? 1.5f : 1.1f, hr = alt ? 1.0f : 1.6f;
            m.add("cylinder", {-0.55f, hl, 0}, {0.36f, 0.6f, 0.36f}, leaf2, 8, {0, 0, 90});
            m.add("capsule", {-0.85f, hl + 0.45f, 0}, {0.4f, 0.5f, 0.4f}, leaf2, 8);
            m.add("cylinder", {0.55f, hr, 0}, {0.34f, 0.6f, 0.34f}, leaf2, 8, {0, 0, 90});
            m.add("capsule", {0.85f, hr + 0.4f, 0}, {0.36f, 0.45f, 0.36f}, leaf2, 8);
            m.add("sphere", {0, 2.75f, 0}, {0.3f, 0.2f, 0.3f}, t.foliageAccent, 6);
            m.add("sphere", {-0.85f, hl + 0.95f, 0}, {0.2f, 0.15f, 0.2f}, t.foliageAccent, 6);
            m.add("cylinder", {0, 0.12f, 0}, {1.1f, 0.24f, 1.1f}, Hex("#c9a26b"), 10);
            break;
        }
        case TreeStyle::Cone:
            m.add("cylinder", {0, 0.6f, 0}, {0.26f, 1.2f, 0.26f}, t.trunk, 8);
            m.add("cone", {0, 2.2f, 0}, {1.9f, 2.4f, 1.9f}, leaf, 16);
            m.add("cone", {0, 3.25f, 0}, {1.25f, 1.6f, 1.25f}, leaf2, 16);
            // Both discs are wider than the cone where they cross it, so they show as rings: at
            // 1.3 the lower cone is about 1.66 wide against 2.1 for the disc.
            m.add("cylinder", {0, 1.3f, 0}, {2.1f, 0.08f, 2.1f}, t.foliageAccent, 16);
            m.add("cylinder", {0, 2.6f, 0}, {1.4f, 0.06f, 1.4f}, t.foliageAccent, 16);
            m.add("sphere", {0, 4.15f, 0}, {0.35f, 0.35f, 0.35f}, t.foliageAccent, 8);
            break;
    }
    return m;
}

// Faces +z, with pale lamps in front and red ones behind. The origin is at ground level: the
// wheels are 0.72 across with their axles at 0.36.
MeshRecipe TownModels::PoliceCar() {
    MeshRecipe m;
    const Color blue = Hex("#1f4fbf");
    m.add("cube", {0, 0.62f, 0}, {1.9f, 0.5f, 4.2f}, kBlack);
    // Each layer on the sides is slightly wider than the one beneath, 1.9, 1.93 and then 1.95, so
    // the panels stand out instead of sharing a plane with the body and flickering.
    m.add("cube", {0, 0.78f, -0.1f}, {1.93f, 0.32f, 2.0f}, kWhite);
    m.add("cube", {0, 0.9f, -0.1f}, {1.95f, 0.08f, 2.0f}, blue);
    m.add("cube", {0, 0.91f, 1.45f}, {1.86f, 0.1f, 1.25f}, kWhite);
    m.add("cube", {0, 0.91f, -1.65f}, {1.86f, 0.1f, 0.85f}, kWhite);
    m.add("cube", {0, 1.22f, -0.2f}, {1.7f, 0.56f, 2.1f}, kWhite);
    m.add("cube", {0, 1.22f, 0.86f}, {1.5f, 0.44f, 0.05f}, kGlass);
    m.add("cube", {0, 1.22f, -1.26f}, {1.5f, 0.4f, 0.05f}, kGlass);
    for (float s : {-1.0f, 1.0f}) {
        m.add("cube", {0.855f * s, 1.22f, 0.28f}, {0.03f, 0.38f, 0.8f}, kGlass);
        m.add("cube", {0.855f * s, 1.22f, -0.68f}, {0.03f, 0.38f, 0.8f}, kGlass);
        m.add("cube", {0.6f * s, 0.72f, 2.11f}, {0.36f, 0.14f, 0.04f}, Hex("#fff6c8"));
        m.add("cube", {0.62f * s, 0.72f, -2.11f}, {0.32f, 0.12f, 0.04f}, Hex("#e0322f"));
        for (float f : {-1.0f, 1.0f}) {
            // A cylinder's axis is y, so a roll of 90 degrees lays it across the car and its y
            // size becomes the tyre's width. The hub is a little wider and set further out, which
            // keeps it visible on the outer face.
            m.add("cylinder", {0.88f * s, 0.36f, 1.35f * f}, {0.72f, 0.3f, 0.72f}, Hex("#15171c"), 12, {0, 0, 90});
            m.add("cylinder", {0.9f * s, 0.36f, 1.35f * f}, {0.36f, 0.32f, 0.36f}, kGrey, 6, {0, 0, 90});
        }
    }
    m.add("cube", {0, 0.45f, 2.12f}, {1.96f, 0.2f, 0.14f}, kGrey);
    m.add("cube", {0, 0.45f, -2.12f}, {1.96f, 0.2f, 0.14f}, kGrey);
    m.add("cube", {0, 1.53f, -0.2f}, {1.1f, 0.08f, 0.36f}, kGrey);
    return m;
}

// The street runs along z here and the layout's yaw turns the model for streets along x. The
// origin is at road height.
MeshRecipe TownModels::CarWash(float length, float width) {
    MeshRecipe m;
    const Color wall = Hex("#e8eef5"), stripe = Hex("#1fae9b"), sign = Hex("#ffcc33");
    // Half the road plus half the wall's thickness of 0.6, so the inner faces stand exactly at the
    // road's edges: a road of 8 puts the wall centres at 4.3.
    const float wx = width * 0.5f + 0.3f;
    for (float s : {-1.0f, 1.0f}) {
        m.add("cube", {wx * s, 1.8f, 0}, {0.6f, 3.6f, length}, wall);
        m.add("cube", {wx * s, 2.9f, 0}, {0.64f, 0.5f, length + 0.02f}, stripe);
        // The rollers reach 0.95 in from each wall, leaving 6.1 between them on a road of 8. Their
        // 2.3 along the street is fixed and does not follow length.
        for (float f : {-1.0f, 1.0f})
            m.add("cylinder", {(width * 0.5f - 0.55f) * s, 1.85f, 2.3f * f}, {0.8f, 2.9f, 0.8f},
                  f > 0 ? Hex("#4fe3c6") : Hex("#ff6fa8"), 10);
    }
    // The roof's underside is at 3.6, the height of the walls, and it overhangs their outer faces
    // by 0.3.
    m.add("cube", {0, 3.85f, 0}, {width + 1.8f, 0.5f, length + 0.6f}, stripe);
    m.add("cube", {0, 4.65f, -length * 0.5f + 0.6f}, {width * 0.6f, 1.1f, 0.3f}, sign);
    for (int k = 0; k < 3; ++k)
        m.add("sphere", {-1.2f + 1.2f * static_cast<float>(k), 4.7f, -length * 0.5f + 0.42f}, {0.5f, 0.5f, 0.2f}, kWhite, 8);
    // A thin floor from road height up to 0.02, higher than the lane dashes, which end at 0.006,
    // so the dashes do not show through.
    m.add("cube", {0, 0.01f, 0}, {width, 0.02f, length}, Hex("#39b3a2"));
    return m;
}

// Twelve posts stand 30 degrees apart with their centres on the given radius, each from the ground
// to 0.5 with a slightly wider rounded cap.
MeshRecipe TownModels::RingRim(float radius) {
    MeshRecipe m;
    for (int k = 0; k < 12; ++k) {
        float a = static_cast<float>(k) * 30.0f * bl::kDeg2Rad;
        m.add("cylinder", {radius * std::cos(a), 0.25f, radius * std::sin(a)}, {0.32f, 0.5f, 0.32f}, kWhite, 8);
        m.add("sphere", {radius * std::cos(a), 0.52f, radius * std::sin(a)}, {0.34f, 0.2f, 0.34f}, kWhite, 8);
    }
    return m;
}

MeshRecipe TownModels::Coin() {
    MeshRecipe m;
    // The turn of 90 degrees about x stands the coin on edge with its faces along z. The inner
    // disc is thicker, 0.15 against 0.12, so it shows on both faces.
    m.add("cylinder", {0, 0, 0}, {0.8f, 0.12f, 0.8f}, Hex("#ffc93c"), 16, {90, 0, 0});
    m.add("cylinder", {0, 0, 0}, {0.56f, 0.15f, 0.56f}, Hex("#ffe07a"), 16, {90, 0, 0});
    return m;
}

MeshRecipe TownModels::EmojiCop() {
    // The face looks toward -z, where the camera is.
    MeshRecipe m;
    m.add("sphere", {0, 0, 0}, {1, 1, 1}, Hex("#ffd43b"), 16);
    // The ball's surface is 0.5 from its centre, so features near -0.44 are partly sunk into it
    // and leave no gap behind them.
    for (float s : {-1.0f, 1.0f}) m.add("sphere", {0.18f * s, 0.05f, -0.44f}, {0.14f, 0.18f, 0.1f}, kBlack, 8);
    m.add("cube", {0, -0.22f, -0.46f}, {0.34f, 0.06f, 0.06f}, Hex("#7a3b12"));
    m.add("cylinder", {0, 0.48f, 0.02f}, {0.95f, 0.3f, 0.95f}, Hex("#1d3a8a"), 12);
    m.add("cube", {0, 0.36f, -0.42f}, {0.75f, 0.06f, 0.32f}, kBlack);
    m.add("cube", {0, 0.52f, -0.47f}, {0.18f, 0.18f, 0.04f}, Hex("#ffc93c"));
    return m;
}

MeshRecipe TownModels::EmojiAngry() {
    MeshRecipe m;
    m.add("sphere", {0, 0, 0}, {1, 1, 1}, Hex("#ff5a3c"), 16);
    for (float s : {-1.0f, 1.0f}) {
        m.add("sphere", {0.18f * s, 0.02f, -0.44f}, {0.14f, 0.14f, 0.1f}, kBlack, 8);
        // The 0 only fills the segment argument so that the rotation can follow it. Multiplying
        // the roll by s mirrors the slant between the two brows.
        m.add("cube", {0.18f * s, 0.2f, -0.45f}, {0.26f, 0.06f, 0.06f}, kBlack, 0, {0, 0, -22.0f * s});
    }
    m.add("cube", {0, -0.25f, -0.46f}, {0.36f, 0.07f, 0.06f}, kBlack);
    m.add("cube", {0.16f, -0.21f, -0.46f}, {0.08f, 0.1f, 0.06f}, kBlack);
    m.add("cube", {-0.16f, -0.21f, -0.46f}, {0.08f, 0.1f, 0.06f}, kBlack);
    return m;
}

MeshRecipe TownModels::Banana() {
    // Stands along +y; the banana behaviour lays it on its side at start.
    MeshRecipe m;
    const Color yellow = Hex("#ffe135"), tip = Hex("#5a3b1a");
    const float ang[4] = {-30, -10, 10, 30};
    for (int k = 0; k < 4; ++k) {
        float a = ang[k] * bl::kDeg2Rad;
        // Sets the four pieces on an arc of radius 0.55. The outer ones, at 30 degrees, sit about
        // 0.07 further toward +x than the middle pair, which gives the curve.
        m.add("capsule", {0.55f * (1 - std::cos(a)) - 0.12f, 0.55f * std::sin(a), 0}, {0.22f, 0.16f, 0.22f}, yellow, 8,
              {0, 0, ang[k]});
    }
    m.add("sphere", {0.06f, -0.38f, 0}, {0.1f, 0.1f, 0.1f}, tip, 6);
    m.add("cylinder", {0.06f, 0.42f, 0}, {0.08f, 0.14f, 0.08f}, tip, 6, {0, 0, -25});
    return m;
}

MeshRecipe TownModels::BusBody() {
    // Centred on its origin (so a cylinder modifier along z swells it evenly), +z forward,
    // 7.6 long, 2.5 wide, 2.7 tall. Built of tiles along its length so the swelling bends it.
    MeshRecipe m;
    const Color paint = Hex("#ffc21a"), stripe = Hex("#ffffff"), dark = Hex("#2c3e50");
    const int tiles = 8;
    const float len = 7.6f, tile = len / static_cast<float>(tiles);
    for (int k = 0; k < tiles; ++k) {
        // Centre of each 0.95 long tile, from -3.325 to 3.325, so the eight together fill the
        // length exactly.
        float z = -len * 0.5f + tile * (static_cast<float>(k) + 0.5f);
        m.add("cube", {0, -0.8f, z}, {2.5f, 1.1f, tile}, paint);
        // The stripe is 2.52 wide against 2.5 for the paint, so it stands just clear of the side.
        m.add("cube", {0, -0.18f, z}, {2.52f, 0.16f, tile}, stripe);
        m.add("cube", {0, 0.4f, z}, {2.46f, 1.0f, tile}, dark);
        m.add("cube", {0, 1.1f, z}, {2.5f, 0.4f, tile}, paint);
        m.add("cube", {0, 1.33f, z}, {2.3f, 0.06f, tile}, stripe);
    }
    // One more pillar than tiles, since both ends get one. The clamp pulls the end pillars in by
    // half their thickness so that they finish flush with the body, and all of them stand wider
    // than the dark window band to divide it.
    for (int k = 0; k <= tiles; ++k) {
        float z = -len * 0.5f + tile * static_cast<float>(k);
        m.add("cube", {0, 0.4f, std::clamp(z, -len * 0.5f + 0.06f, len * 0.5f - 0.06f)}, {2.52f, 1.0f, 0.12f}, paint);
    }
    // Only the +z end gets a windscreen and the dark board above it, so this end must remain the
    // front.
    m.add("cube", {0, 0.45f, len * 0.5f + 0.02f}, {2.2f, 0.95f, 0.05f}, dark);
    m.add("cube", {0, -0.95f, len * 0.5f + 0.05f}, {2.4f, 0.3f, 0.12f}, kGrey);
    m.add("cube", {0, -0.95f, -len * 0.5f - 0.05f}, {2.4f, 0.3f, 0.12f}, kGrey);
    for (float s : {-1.0f, 1.0f}) {
        m.add("cube", {0.85f * s, -0.55f, len * 0.5f + 0.03f}, {0.4f, 0.2f, 0.06f}, Hex("#fff6c8"));
        m.add("cube", {0.9f * s, -0.55f, -len * 0.5f - 0.03f}, {0.3f, 0.2f, 0.06f}, Hex("#e0322f"));
    }
    m.add("cube", {0, 1.05f, len * 0.5f + 0.03f}, {1.6f, 0.3f, 0.05f}, kBlack);
    return m;
}

MeshRecipe TownModels::BusWheel() {
    MeshRecipe m;
    // The radius of 0.34 matches the height at which the bus origin rides over the road, so a
    // wheel at that height just touches the surface.
    m.add("cylinder", {0, 0, 0}, {0.68f, 0.34f, 0.68f}, Hex("#15171c"), 12, {0, 0, 90});
    m.add("cylinder", {0, 0, 0}, {0.34f, 0.36f, 0.34f}, kGrey, 8, {0, 0, 90});
    return m;
}

// W and D are the sizes before the building is turned, with the door on the +z face; they can be
// b.w and b.d swapped, so use them and not the fields of b for any size here.
MeshRecipe TownModels::Building(const Theme& t, const TownLayout::Building& b, float W, float D) {
    MeshRecipe m;
    const Color wall = t.walls[static_cast<size_t>(b.wall)], roof = t.roofs[static_cast<size_t>(b.roof)];
    const float floorH = 3.0f;
    // The 0.4 leaves a band of wall above the top floor: three floors give 9.4. Everything on the
    // roof is placed from this height.
    const float h = static_cast<float>(b.floors) * floorH + 0.4f;
    m.add("cube", {0, h * 0.5f, 0}, {W, h, D}, wall);
    struct Face {
        Vec3 normal;
        float len;
    };
    // The +z face must stay first, because the door is only given to face 0. The length is the
    // size of the face along the wall.
    const Face faces[4] = {{{0, 0, 1}, W}, {{0, 0, -1}, W}, {{-1, 0, 0}, D}, {{1, 0, 0}, D}};
    for (int f = 0; f < 4; ++f) {
        const Face& fc = faces[f];
        // Roughly one window per 2.3 of wall, and at least one on a narrow face: a wall of 8 gets
        // 3, spaced 2.67 apart.
        int n = std::max(1, static_cast<int>(std::lround((fc.len - 0.6f) / 2.3f)));
        float step = fc.len / static_cast<float>(n);
        for (int fl = 0; fl < b.floors; ++fl)
            for (int k = 0; k < n; ++k) {
                float along = -fc.len * 0.5f + step * (static_cast<float>(k) + 0.5f);
                float y = static_cast<float>(fl) * floorH + 1.75f;
                // The door takes the place of the middle ground-floor window; with an even count
                // such as 4 it is index 2, just past the centre.
                bool door = f == 0 && fl == 0 && k == n / 2;
                Vec3 size = door ? Vec3{1.4f, 2.2f, 0.12f} : Vec3{1.1f, 1.3f, 0.12f};
                if (door) y = 1.1f;
                // Centred on the wall's plane, so half of the 0.12 thickness shows outside and the
                // other half is buried in the wall.
                Vec3 pos = fc.normal.z != 0 ? Vec3{along, y, fc.normal.z * D * 0.5f} : Vec3{fc.normal.x * W * 0.5f, y, along};
                // Side walls run along z, so the width and the thickness trade axes.
                if (fc.normal.x != 0) size = {size.z, size.y, size.x};
                m.add("cube", pos, size, door ? t.doors : t.windows);
                // The canopy sits at 2.45, clear of the door's top at 2.2, and reaches out along
                // the face's normal.
                if (door) m.add("cube", pos + Vec3{0, 1.35f, fc.normal.z * 0.4f}, {2.2f, 0.1f, 0.8f}, roof);
            }
    }
    switch (b.style) {
        case 1:  // a pyramid roof
            // Four segments are what make the cone a pyramid. Its centre is half its height above
            // h, so the base rests on the walls.
            m.add("cone", {0, h + 0.8f, 0}, {W * 1.35f, 1.6f, D * 1.35f}, roof, 4, {0, 45, 0});
            break;
        case 2:  // a stepped top with a mast
            m.add("cube", {0, h + 1.2f, 0}, {W * 0.6f, 2.4f, D * 0.6f}, Shade(wall, 0.9f));
            // The parts stack without gaps: the upper block ends at h + 2.4, this slab at h + 2.5,
            // and the mast starts there.
            m.add("cube", {0, h + 2.45f, 0}, {W * 0.64f, 0.1f, D * 0.64f}, roof);
            m.add("cylinder", {0, h + 3.6f, 0}, {0.12f, 2.2f, 0.12f}, kGrey, 6);
            break;
        default:  // a flat roof behind a parapet, with a rooftop box
            m.add("cube", {0, h + 0.02f, 0}, {W - 0.2f, 0.06f, D - 0.2f}, roof);
            for (float s : {-1.0f, 1.0f}) {
                m.add("cube", {0, h + 0.25f, s * (D * 0.5f - 0.1f)}, {W, 0.5f, 0.2f}, Shade(wall, 0.85f));
                // Shorter than the depth by the thickness of both other parapets, so the corners
                // are not built twice.
                m.add("cube", {s * (W * 0.5f - 0.1f), h + 0.25f, 0}, {0.2f, 0.5f, D - 0.4f}, Shade(wall, 0.85f));
            }
            m.add("cube", {W * 0.2f, h + 0.5f, -D * 0.15f}, {1.4f, 0.9f, 1.0f}, kGrey);
            break;
    }
    return m;
}

MeshRecipe TownModels::Streets(const TownLayout& L) {
    MeshRecipe m;
    const Theme& t = L.recipe().theme;
    const float rw = L.recipe().roadWidth, rh = rw * 0.5f, pav = L.recipe().pavementWidth;
    const auto& xs = L.roadX();
    const auto& zs = L.roadZ();
    const float xMin = xs.front() - rh, xMax = xs.back() + rh, zMin = zs.front() - rh, zMax = zs.back() + rh;
    // Road surface: top at the road height.
    for (float x : xs) m.add("cube", {x, kRoadY - 0.01f, (zMin + zMax) * 0.5f}, {rw, 0.02f, zMax - zMin}, t.road);
    for (float z : zs) m.add("cube", {(xMin + xMax) * 0.5f, kRoadY - 0.01f, z}, {xMax - xMin, 0.02f, rw}, t.road);
    // Blocks: pavement slab with a kerb, then the yard under the buildings or the paved square.
    const float pavH = kPavementTop - kRoadY;
    // Takes the height of the top and builds downward, so layers can be stacked by the heights of
    // their visible faces.
    auto slab = [&](float x0, float z0, float x1, float z1, float top, float thick, Color c) {
        m.add("cube", {(x0 + x1) * 0.5f, top - thick * 0.5f, (z0 + z1) * 0.5f}, {x1 - x0, thick, z1 - z0}, c);
    };
    for (int row = 0; row < L.rows(); ++row)
        for (int col = 0; col < L.columns(); ++col) {
            TownLayout::Rect b = L.block(col, row), in = L.lots(col, row);
            slab(b.x0, b.z0, b.x1, b.z1, kPavementTop, pavH, t.pavement);
            // The kerb rises 0.008 above the pavement and is thicker by the same amount, so its
            // foot still meets the road. Two strips take the corners and the other two fit between
            // them.
            const float k = 0.22f, kt = kPavementTop + 0.008f;
            slab(b.x0, b.z0, b.x1, b.z0 + k, kt, pavH + 0.008f, t.kerb);
            slab(b.x0, b.z1 - k, b.x1, b.z1, kt, pavH + 0.008f, t.kerb);
            slab(b.x0, b.z0 + k, b.x0 + k, b.z1 - k, kt, pavH + 0.008f, t.kerb);
            slab(b.x1 - k, b.z0 + k, b.x1, b.z1 - k, kt, pavH + 0.008f, t.kerb);
            if (L.squareRing(col, row) >= 0) {
                // The layers of a square end at different heights, 0.006 for the paving and 0.01
                // for the pattern above the pavement, because faces at one height would flicker.
                slab(in.x0, in.z0, in.x1, in.z1, kPavementTop + 0.006f, 0.006f, t.plaza);
                slab(in.cx() - 0.7f, in.z0 + 0.4f, in.cx() + 0.7f, in.z1 - 0.4f, kPavementTop + 0.01f, 0.004f, t.plazaPattern);
                slab(in.x0 + 0.4f, in.cz() - 0.7f, in.x1 - 0.4f, in.cz() + 0.7f, kPavementTop + 0.01f, 0.004f, t.plazaPattern);
            } else {
                slab(in.x0, in.z0, in.x1, in.z1, kPavementTop + 0.006f, 0.006f, t.ground);
            }
        }
    // The outer pavements around the ring road, and the strips of border buildings.
    slab(xMin - pav, zMin - pav, xMax + pav, zMin, kPavementTop, pavH, t.pavement);
    slab(xMin - pav, zMax, xMax + pav, zMax + pav, kPavementTop, pavH, t.pavement);
    slab(xMin - pav, zMin, xMin, zMax, kPavementTop, pavH, t.pavement);
    slab(xMax, zMin, xMax + pav, zMax, kPavementTop, pavH, t.pavement);
    // Lane dashes, clear of the crossings.
    const float clear = rh + 1.5f;
    auto nearAny = [&](float v, const std::vector<float>& lines) {
        for (float l : lines)
            if (std::fabs(v - l) < clear) return true;
        return false;
    };
    // Dashes of 1.8 every 4 leave gaps of 2.2. Stopping 1 short of the end keeps the last one, 0.9
    // to either side of its centre, on the road.
    for (float x : xs)
        for (float z = zMin + 2.0f; z < zMax - 1.0f; z += 4.0f)
            if (!nearAny(z, zs)) m.add("cube", {x, kRoadY + 0.003f, z}, {0.25f, 0.006f, 1.8f}, t.roadLine);
    for (float z : zs)
        for (float x = xMin + 2.0f; x < xMax - 1.0f; x += 4.0f)
            if (!nearAny(x, xs)) m.add("cube", {x, kRoadY + 0.003f, z}, {1.8f, 0.006f, 0.25f}, t.roadLine);
    // Zebra crossings on every street leaving a crossing.
    for (size_t i = 0; i < xs.size(); ++i)
        for (size_t j = 0; j < zs.size(); ++j) {
            // Stripes are 2 long, so this offset places them from 0.3 to 2.3 beyond the edge of
            // the crossing road.
            const float x = xs[i], z = zs[j], off = rh + 1.3f;
            for (int k = -2; k <= 2; ++k) {
                float across = static_cast<float>(k) * 1.6f;
                // The index tests leave out the sides where the grid ends and no street leaves the
                // crossing.
                if (i + 1 < xs.size()) m.add("cube", {x + off, kRoadY + 0.004f, z + across}, {2.0f, 0.008f, 0.65f}, t.roadLine);
                if (i > 0) m.add("cube", {x - off, kRoadY + 0.004f, z + across}, {2.0f, 0.008f, 0.65f}, t.roadLine);
                if (j + 1 < zs.size()) m.add("cube", {x + across, kRoadY + 0.004f, z + off}, {0.65f, 0.008f, 2.0f}, t.roadLine);
                if (j > 0) m.add("cube", {x + across, kRoadY + 0.004f, z - off}, {0.65f, 0.008f, 2.0f}, t.roadLine);
            }
        }
    return m;
}

MeshRecipe TownModels::Ground(const TownLayout& L) {
    MeshRecipe m;
    const Theme& t = L.recipe().theme;
    const float sx = L.recipe().sizeX, sz = L.recipe().sizeZ;
    // Lies 0.02 below the road surface so the two never share a plane, and is 100 larger than the
    // town on each side.
    m.add("plane", {0, kRoadY - 0.02f, 0}, {sx + 200, 1, sz + 200}, t.ground);
    // Low hills around the town so its edge does not end in a flat void.
    bl::Random rnd(L.recipe().seed * 1000 + 4);
    for (int k = 0; k < 14; ++k) {
        float a = static_cast<float>(k) / 14.0f * 6.2832f + rnd.Range(-0.2f, 0.2f);
        float rx = sx * 0.5f + rnd.Range(18.0f, 45.0f), rz = sz * 0.5f + rnd.Range(18.0f, 45.0f);
        float w = rnd.Range(18.0f, 30.0f);
        // One draw per statement: the order of two draws in one argument list is the compiler's.
        const float shade = rnd.Range(0.82f, 0.95f);
        const float height = rnd.Range(5.0f, 10.0f);
        // The centre is 1 below the road, so a height of 5 to 10 leaves a low dome rising 1.5 to 4
        // above it.
        m.add("sphere", {std::cos(a) * rx, kRoadY - 1.0f, std::sin(a) * rz}, {w, height, w}, Shade(t.ground, shade), 12);
    }
    return m;
}

void TownModels::WriteShared(AssetWriter& w) {
    w.json("meshes/PoliceCar.json", PoliceCar().json());
    w.json("meshes/DropRingRim.json", RingRim(kRingRadius).json());
    w.json("meshes/Coin.json", Coin().json());
    w.json("meshes/EmojiCop.json", EmojiCop().json());
    w.json("meshes/EmojiAngry.json", EmojiAngry().json());
    w.json("meshes/Banana.json", Banana().json());
    w.json("meshes/BusBody.json", BusBody().json());
    w.json("meshes/BusWheel.json", BusWheel().json());
    w.json("meshes/Figure.json", FigureModel::BodyMesh().json());

    // A null emission leaves the properties out of the file altogether; the two police lights pass
    // their own colour so that they glow in it.
    auto mat = [&](const std::string& name, const char* shader, Color c, const Color* emission) {
        Json j = {{"shader", shader}, {"color", Col(c)}};
        if (emission) j["properties"] = {{"_EmissionColor", Col(*emission)}};
        w.json("materials/" + name + ".json", j);
    };
    const Color red{1, 0.12f, 0.1f, 1}, blue{0.15f, 0.35f, 1, 1};
    mat("PoliceLightRed", "standard", red, &red);
    mat("PoliceLightBlue", "standard", blue, &blue);
    mat("TownMarker", "unlit", Color{1, 0.85f, 0.2f, 1}, nullptr);
    mat("WashWater", "unlit", Color{0.55f, 0.85f, 1, 0.6f}, nullptr);
    mat("TutorialHint", "unlit", Color{0.3f, 1, 0.45f, 1}, nullptr);
}

// With write false no file is produced, but every building still gets its mesh name. The names do
// not depend on the flag, so they match those of a run that does write.
void TownModels::WriteWorld(AssetWriter& w, TownLayout& L, bool write) {
    const int world = L.recipe().world;
    const Theme& t = L.recipe().theme;
    if (write) {
        w.json("meshes/" + GroundMesh(world) + ".json", Ground(L).json());
        w.json("meshes/" + StreetsMesh(world) + ".json", Streets(L).json());
        w.json("meshes/" + CarWashMesh(world) + ".json", CarWash(L.carWash().length, L.carWash().width).json());
        // The two variants are the ones placeTrees draws; a third there would need its mesh
        // written here as well.
        for (int v = 0; v < 2; ++v) w.json("meshes/" + TreeMesh(world, v) + ".json", Tree(t, v).json());
    }
    // Buildings sharing a footprint and a look share a mesh.
    std::map<std::tuple<int, int, int, int, int, int>, std::string> made;
    for (TownLayout::Building& b : L.buildings()) {
        // The layout measures w along x after turning, while the model has its door on +z. A west
        // strip building 10 by 7.33 with yaw 90 is therefore modelled 7.33 wide and 10 deep.
        bool turned = b.yaw == 90 || b.yaw == 270;
        float mw = turned ? b.d : b.w, md = turned ? b.w : b.d;
        // Sizes become whole hundredths so that equal footprints compare equal. The key must hold
        // everything Building reads from b; a field left out would give different buildings the
        // same mesh.
        auto key = std::make_tuple(static_cast<int>(std::lround(mw * 100)), static_cast<int>(std::lround(md * 100)),
                                   b.floors, b.style, b.wall, b.roof);
        auto it = made.find(key);
        if (it == made.end()) {
            // Numbered by first appearance, so the order of the buildings decides the names. The
            // world prefix keeps towns apart, as each has its own palette.
            std::string name = "W" + std::to_string(world) + "_Building" + std::to_string(made.size() + 1);
            if (write) w.json("meshes/" + name + ".json", Building(t, b, mw, md).json());
            it = made.emplace(key, name).first;
        }
        b.mesh = it->second;
    }
}

}  // namespace contentgen
