/*
 * Turns a world recipe into the fixed positions of one town: streets, ring squares, car wash, bus
 * start, buildings, waiting passengers, trees and route markers. The constructor does all the work
 * in order, each step reading what earlier ones stored: block rectangles come from the street
 * lines, stages need the car wash, and trees need both the car wash and the stages. Buildings,
 * trees and banana spots each draw from their own generator seeded from the recipe, so extra draws
 * in one do not shift the others. A recipe that breaks a checked rule ends construction with an
 * exception naming the scene.
 */
#include "town/TownLayout.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "platform/Random.h"

namespace contentgen {

namespace {

constexpr float kPoolFromKerb = 0.7f;    // passengers stand this far in from the road edge
constexpr float kPoolSpacing = 1.3f;     // between two passengers of a pool
// The spacing may shrink from kPoolSpacing down to this on a crowded side; a pool that would need
// less is refused.
constexpr float kPoolMinSpacing = 1.0f;
constexpr float kCornerClear = 2.5f;     // nothing of a pool within this of a block corner
constexpr float kTreeFromInner = 0.6f;   // trees stand this far out from the lots' edge
constexpr float kLotGap = 1.0f;          // alley between two buildings of a block
// Trees on the car wash's street keep this far along it from either end of the wash: the gap
// between a wall end and the nearest trunk stays wider than a bus (2.7 m), so no bus wedges in it.
constexpr float kTreeClearOfWash = 4.0f;
// In front of the people waiting along a kerb, a bus drives with its side on their line: no tree
// trunk (0.9 m square, up to 0.64 m from its centre when turned) comes within this of that
// line, along the pool and this far past either end of it.
constexpr float kTreeClearOfPool = 0.3f;
// Half the diagonal of the 0.9 m trunk: 0.9 * 1.414 / 2 = 0.636, rounded up.
constexpr float kTreeHalfDiagonal = 0.64f;
constexpr float kTreeClearPastPool = 2.0f;

// Yaw 0 looks along +z and 90 along +x, hence atan2 takes x first. Negative angles are moved up by
// a full turn, so a target straight toward -x gives 270, and the result is rounded to hundredths
// of a degree.
float YawToward(bl::Vec3 from, bl::Vec3 to) {
    float yaw = std::atan2(to.x - from.x, to.z - from.z) * bl::kRad2Deg;
    if (yaw < 0) yaw += 360.0f;
    return std::round(yaw * 100.0f) / 100.0f;
}

}  // namespace

// placeStages compares this total with the passengers the stage's level needs, so the pools must
// be filled before it is called.
int TownLayout::Stage::passengers() const {
    int n = 0;
    for (const Pool& p : pools) n += static_cast<int>(p.spots.size());
    return n;
}

TownLayout::TownLayout(const WorldRecipe& recipe) : r_(recipe) {
    // Two streets are the least that enclose a block, and the spacing below divides by the number
    // of streets minus one.
    if (r_.roadsX < 2 || r_.roadsZ < 2) fail("needs at least two streets each way");
    const float rw = r_.roadWidth;
    // Distance between the centre lines of the first and last street. With a size of 100, borders
    // of 10 and a road width of 8 it is 72, so three streets lie at 0, 36 and 72 from the first.
    const float spanX = r_.sizeX - 2 * r_.borderDepth - rw, spanZ = r_.sizeZ - 2 * r_.borderDepth - rw;
    for (int i = 0; i < r_.roadsX; ++i)
        roadX_.push_back(-halfX() + r_.borderDepth + rw * 0.5f + spanX * static_cast<float>(i) / static_cast<float>(r_.roadsX - 1));
    for (int j = 0; j < r_.roadsZ; ++j)
        roadZ_.push_back(-halfZ() + r_.borderDepth + rw * 0.5f + spanZ * static_cast<float>(j) / static_cast<float>(r_.roadsZ - 1));
    // Streets are evenly spaced, so checking one row covers every column width. The 6 left after
    // both pavements is the smallest lot placeBuildings has to fill.
    for (int c = 0; c < columns(); ++c)
        if (block(c, 0).w() < 2 * r_.pavementWidth + 6) fail("blocks are too narrow for buildings");
    for (int rr = 0; rr < rows(); ++rr)
        if (block(0, rr).d() < 2 * r_.pavementWidth + 6) fail("blocks are too shallow for buildings");

    // Squares are given as a block without a side. The added N only satisfies parsePlace, which
    // then checks that the block exists; the side is not used for squares.
    const std::string sq[3] = {r_.blueSquare, r_.orangeSquare, r_.purpleSquare};
    for (int k = 0; k < 3; ++k) {
        squares_[k] = parsePlace(sq[k] + "N");
        // Compares only with the squares already parsed, and by column and row rather than by
        // text, so B2 and B02 count as the same square.
        for (int m = 0; m < k; ++m)
            if (squares_[m].col == squares_[k].col && squares_[m].row == squares_[k].row)
                fail("two rings share the square " + sq[k]);
        Rect b = block(squares_[k].col, squares_[k].row);
        rings_[k] = {b.cx(), kRoadY, b.cz()};
    }

    // Kept as a side as well as a position, because the bus start and the pools are tested against
    // it with sameStreet.
    carWashSide_ = parsePlace(r_.carWash);
    {
        const Side& s = carWashSide_;
        Rect b = block(s.col, s.row);
        carWash_.width = rw;
        carWash_.length = 10;
        if (s.dir == 'N' || s.dir == 'S') {
            // Street k runs along the low edge of block k, so the north side of a block in row 1
            // faces street 2 and its south side street 1.
            float z = s.dir == 'N' ? roadZ_[s.row + 1] : roadZ_[s.row];
            carWash_.position = {b.cx(), kRoadY, z};
            // nearCarWash takes yaw 0 to mean that the wash runs along z and anything else along
            // x, so the yaw has to stay exactly 0 or 90.
            carWash_.yaw = 90;
            // The wash is centred on the block, so the extra 3 leaves at least 1.5 between each of
            // its ends and the block corners.
            if (b.w() < carWash_.length + 3) fail("the car wash does not fit along " + r_.carWash);
        } else {
            float x = s.dir == 'E' ? roadX_[s.col + 1] : roadX_[s.col];
            carWash_.position = {x, kRoadY, b.cz()};
            carWash_.yaw = 0;
            if (b.d() < carWash_.length + 3) fail("the car wash does not fit along " + r_.carWash);
        }
    }

    {
        Side s = parsePlace(r_.busStart);
        // Also refuses the same stretch of street named from the block across it, since sameStreet
        // ignores which pavement is meant.
        if (sameStreet(s, carWashSide_)) fail("the bus starts inside the car wash (" + r_.busStart + ")");
        Rect b = block(s.col, s.row);
        if (s.dir == 'N' || s.dir == 'S')
            busStart_ = {b.cx(), static_cast<float>(kBusY), s.dir == 'N' ? roadZ_[s.row + 1] : roadZ_[s.row]};
        else
            busStart_ = {s.dir == 'E' ? roadX_[s.col + 1] : roadX_[s.col], static_cast<float>(kBusY), b.cz()};
    }

    placeBuildings();
    placeStages();  // before the trees, which keep clear of every stage's waiting people
    placeTrees();
    placeMarkers();
}

// Does not return. Callers rely on that: the code after a failed check would otherwise index
// streets or divide with the values just refused.
void TownLayout::fail(const std::string& what) const {
    throw std::runtime_error("town recipe " + r_.scene + ": " + what);
}

// Matches what parsePlace reads: column 1, row 1 becomes B2, with letters counting from A and rows
// from 1.
std::string TownLayout::blockName(int col, int row) {
    return std::string(1, static_cast<char>('A' + col)) + std::to_string(row + 1);
}

// Splits a place into a column letter, a row number and a side: B12N gives column 1, row 11, side
// N. The row may have several digits, so the side is taken from the end. Every place in the recipe
// passes through here, which is what keeps later block lookups inside the street arrays.
TownLayout::Side TownLayout::parsePlace(const std::string& place) const {
    Side s;
    if (place.size() < 3 || place[0] < 'A' || place[0] > 'Z') fail("\"" + place + "\" is not a place such as B2N");
    s.col = place[0] - 'A';
    s.dir = place.back();
    std::string digits = place.substr(1, place.size() - 2);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        fail("\"" + place + "\" is not a place such as B2N");
    // Only digits are left by now. Row 0 becomes -1 and is caught by the range check below.
    s.row = std::stoi(digits) - 1;
    if (s.col >= columns() || s.row < 0 || s.row >= rows())
        fail("\"" + place + "\": there is no block " + place.substr(0, place.size() - 1) + " (the town has " +
             std::to_string(columns()) + " columns and " + std::to_string(rows()) + " rows)");
    if (s.dir != 'N' && s.dir != 'S' && s.dir != 'E' && s.dir != 'W')
        fail("\"" + place + "\": the side is N, S, E or W");
    return s;
}

// The ground between four streets, kerb to kerb, as x0, z0, x1, z1. It reads the street lines on
// both sides of the block, so both arrays must be filled and the indices must name a real block.
TownLayout::Rect TownLayout::block(int col, int row) const {
    const float h = roadHalf();
    return {roadX_[col] + h, roadZ_[row] + h, roadX_[col + 1] - h, roadZ_[row + 1] - h};
}

// What remains of the block once the pavement is taken off all four sides; buildings stand inside
// it.
TownLayout::Rect TownLayout::lots(int col, int row) const {
    Rect b = block(col, row);
    const float p = r_.pavementWidth;
    return {b.x0 + p, b.z0 + p, b.x1 - p, b.z1 - p};
}

// Returns the index of the ring on this block, or -1 for an ordinary block, so callers must test
// for >= 0 and not for non-zero.
int TownLayout::squareRing(int col, int row) const {
    for (int k = 0; k < 3; ++k)
        if (squares_[k].col == col && squares_[k].row == row) return k;
    return -1;
}

// The share along the side runs from the corner with the lower x or z, whichever side is asked
// for, so callers holding metres divide by the side's length first. The distance from the kerb
// goes inward, toward the middle of the block. Any side other than N, S or E is taken as W.
bl::Vec3 TownLayout::pavementPoint(const Side& s, float along, float fromKerb) const {
    Rect b = block(s.col, s.row);
    switch (s.dir) {
        case 'N': return {bl::LerpUnclamped(b.x0, b.x1, along), kPavementTop, b.z1 - fromKerb};
        case 'S': return {bl::LerpUnclamped(b.x0, b.x1, along), kPavementTop, b.z0 + fromKerb};
        case 'E': return {b.x1 - fromKerb, kPavementTop, bl::LerpUnclamped(b.z0, b.z1, along)};
        default: return {b.x0 + fromKerb, kPavementTop, bl::LerpUnclamped(b.z0, b.z1, along)};
    }
}

// Yaw that looks out of the block across its kerb, on the same scale as YawToward: N is +z and so
// 0, E is +x and so 90.
float TownLayout::facingStreet(const Side& s) {
    switch (s.dir) {
        case 'N': return 0;
        case 'S': return 180;
        case 'E': return 90;
        default: return 270;
    }
}

// The two pavements of one street belong to different blocks, so each side is reduced to its
// direction, street line and position along it. B1N and B2S both become H, 1, 1 and compare equal.
bool TownLayout::sameStreet(const Side& a, const Side& b) const {
    auto key = [](const Side& s) {
        if (s.dir == 'N') return std::make_tuple('H', s.row + 1, s.col);
        if (s.dir == 'S') return std::make_tuple('H', s.row, s.col);
        if (s.dir == 'E') return std::make_tuple('V', s.col + 1, s.row);
        return std::make_tuple('V', s.col, s.row);
    };
    return key(a) == key(b);
}

bool TownLayout::nearCarWash(bl::Vec3 p, float margin) const { return nearCarWash(p, margin, margin); }

// Tests a rectangle around the wash that takes in the pavements on both sides of the road, with a
// separate margin each way. With a length of 10 and a margin of 4 along the street, points less
// than 9 from the centre that way are inside.
bool TownLayout::nearCarWash(bl::Vec3 p, float alongMargin, float acrossMargin) const {
    const CarWash& c = carWash_;
    float along = c.yaw == 0 ? std::fabs(p.z - c.position.z) : std::fabs(p.x - c.position.x);
    float across = c.yaw == 0 ? std::fabs(p.x - c.position.x) : std::fabs(p.z - c.position.z);
    return along < c.length * 0.5f + alongMargin && across < c.width * 0.5f + r_.pavementWidth + acrossMargin;
}

void TownLayout::placeBuildings() {
    bl::Random rnd(r_.seed * 1000 + 1);
    const Theme& t = r_.theme;
    // A handful of looks per world, so buildings of one footprint share a few meshes.
    constexpr int kLooks = 6;
    // Wall and roof are indices into the theme's palettes, not colours.
    struct Look {
        int floors, style, wall, roof;
    };
    std::vector<Look> looks;
    for (int k = 0; k < kLooks; ++k) {
        Look l;
        // Spreads the looks evenly over the allowed heights: for 2 to 4 floors the six come out as
        // 2, 2, 3, 3, 4, 4.
        l.floors = t.floorsMin + (k * (t.floorsMax - t.floorsMin + 1)) / kLooks;
        // Low buildings alternate between styles 0 and 1. Taller ones take style 2 for every third
        // look and 0 otherwise, so style 1 stays with buildings of at most two floors.
        l.style = l.floors <= 2 ? k % 2 : (k % 3 == 2 ? 2 : 0);
        // Both palettes need at least one colour, as their sizes are the divisors here and in the
        // next line.
        l.wall = k % static_cast<int>(t.walls.size());
        l.roof = (k / 2) % static_cast<int>(t.roofs.size());
        looks.push_back(l);
    }
    // Draws one look per call, so adding, dropping or reordering calls changes the look of every
    // building after it. Sizes are rounded to hundredths so that equal plots do not differ by
    // float error.
    auto make = [&](float cx, float cz, float w, float d, float yaw) {
        const Look& l = looks[static_cast<size_t>(rnd.Range(0, kLooks))];
        Building b;
        b.position = {cx, kRoadY, cz};
        b.w = std::round(w * 100.0f) / 100.0f;
        b.d = std::round(d * 100.0f) / 100.0f;
        b.floors = l.floors;
        b.style = l.style;
        b.wall = l.wall;
        b.roof = l.roof;
        b.yaw = yaw;
        buildings_.push_back(b);
    };
    // The blocks: up to two by two buildings each, their doors toward the nearer street.
    for (int row = 0; row < rows(); ++row)
        for (int col = 0; col < columns(); ++col) {
            if (squareRing(col, row) >= 0) continue;
            Rect L = lots(col, row);
            // A lot side is split from 13 up, where two buildings get (13 - 1) / 2 = 6 each with
            // the alley between them.
            int nx = L.w() >= 13 ? 2 : 1, nz = L.d() >= 13 ? 2 : 1;
            float w = (L.w() - kLotGap * static_cast<float>(nx - 1)) / static_cast<float>(nx);
            float d = (L.d() - kLotGap * static_cast<float>(nz - 1)) / static_cast<float>(nz);
            for (int iz = 0; iz < nz; ++iz)
                for (int ix = 0; ix < nx; ++ix) {
                    float cx = L.x0 + w * 0.5f + static_cast<float>(ix) * (w + kLotGap);
                    float cz = L.z0 + d * 0.5f + static_cast<float>(iz) * (d + kLotGap);
                    // With two rows, the northern one faces north and the southern one south. A
                    // single row can face either way, and only then is a number drawn for it.
                    float yaw = nz == 2 ? (iz == 1 ? 0.0f : 180.0f) : (rnd.Range(0, 2) ? 0.0f : 180.0f);
                    make(cx, cz, w - 0.4f, d - 0.4f, yaw);
                }
        }
    // The border strips around the outer ring road, doors facing the town.
    const float p = r_.pavementWidth;
    // The strip runs from the town's edge to the outer pavement, so the pavement width comes off
    // the border depth.
    const float depth = r_.borderDepth - p;
    const float westEdge = roadX_.front() - roadHalf() - p, eastEdge = roadX_.back() + roadHalf() + p;
    const float southEdge = roadZ_.front() - roadHalf() - p, northEdge = roadZ_.back() + roadHalf() + p;
    // Cuts the strip into cells of at least 8, or a single cell if it is shorter: a length of 100
    // gives 12 cells of 8.33, each with a building 7.33 long. Along z the two sizes swap, because
    // width is measured on x and depth on z.
    auto strip = [&](float a0, float a1, bool alongZ, float fixedCentre, float yaw) {
        float len = a1 - a0;
        int n = std::max(1, static_cast<int>(std::floor(len / 8.0f)));
        float cell = len / static_cast<float>(n);
        for (int k = 0; k < n; ++k) {
            float c = a0 + cell * (static_cast<float>(k) + 0.5f);
            if (alongZ)
                make(fixedCentre, c, depth - 1.0f, cell - 1.0f, yaw);
            else
                make(c, fixedCentre, cell - 1.0f, depth - 1.0f, yaw);
        }
    };
    // The west and east strips take the full length including the corners, so the other two run
    // only between them and no corner is built on twice.
    strip(-halfZ(), halfZ(), true, (-halfX() + westEdge) * 0.5f, 90);
    strip(-halfZ(), halfZ(), true, (halfX() + eastEdge) * 0.5f, 270);
    strip(westEdge, eastEdge, false, (-halfZ() + southEdge) * 0.5f, 0);
    strip(westEdge, eastEdge, false, (halfZ() + northEdge) * 0.5f, 180);
}

void TownLayout::placeTrees() {
    bl::Random rnd(r_.seed * 1000 + 2);
    const float fromKerb = r_.pavementWidth - kTreeFromInner;
    for (int row = 0; row < rows(); ++row)
        for (int col = 0; col < columns(); ++col)
            for (char dir : {'N', 'E', 'S', 'W'}) {
                // Ring squares are not left out here, so trees line their pavements too.
                Side s{col, row, dir};
                Rect b = block(col, row);
                float len = (dir == 'N' || dir == 'S') ? b.w() : b.d();
                float usable = len - 2 * 3.5f;
                if (usable < 0) continue;
                // Rounding down keeps the gaps at or above the recipe's spacing before the random
                // shift: a usable length of 20 with spacing 6 gives four trees 6.67 apart.
                int n = static_cast<int>(std::floor(usable / r_.treeSpacing)) + 1;
                for (int k = 0; k < n; ++k) {
                    float pos = 3.5f + (n == 1 ? usable * 0.5f : usable * static_cast<float>(k) / static_cast<float>(n - 1));
                    pos += rnd.Range(-0.4f, 0.4f);
                    bl::Vec3 p = pavementPoint(s, pos / len, fromKerb);
                    p.y = kPavementTop;
                    // This skip comes before the variant and yaw draws, so changing its margin
                    // also changes the trees that follow.
                    if (nearCarWash(p, 2.0f)) continue;
                    Tree t;
                    t.position = p;
                    t.variant = rnd.Range(0, 2);
                    t.yaw = static_cast<float>(rnd.Range(0, 8)) * 45.0f;
                    // Dropped after its draws, so every other tree keeps its place and look.
                    if (nearCarWash(p, kTreeClearOfWash, 0.0f)) continue;
                    if (inFrontOfWaitingPeople(s, pos, fromKerb)) continue;
                    trees_.push_back(t);
                }
            }
}

// Takes the tree's distance along the side in metres from the low corner, and reads the stages, so
// placeStages must have run. The pools of all stages count, since one set of trees serves them
// all.
bool TownLayout::inFrontOfWaitingPeople(const Side& s, float along, float fromKerb) const {
    // With the constants above, a tree 1.64 or more from the kerb cannot reach the people's line
    // (1.64 - 0.64 = 0.7 + 0.3), so the pools need no look.
    if (fromKerb - kTreeHalfDiagonal >= kPoolFromKerb + kTreeClearOfPool) return false;  // behind the band
    Rect b = block(s.col, s.row);
    const float len = (s.dir == 'N' || s.dir == 'S') ? b.w() : b.d();
    for (const Stage& st : stages_)
        for (const Pool& pool : st.pools) {
            // Compares the exact side rather than using sameStreet, because people on the opposite
            // pavement are not blocked by this tree.
            if (pool.side.col != s.col || pool.side.row != s.row || pool.side.dir != s.dir) continue;
            // The pool's spots are centred along the side.
            float lo = len, hi = 0;
            for (const bl::Vec3& spot : pool.spots) {
                const float at = (s.dir == 'N' || s.dir == 'S') ? spot.x - b.x0 : spot.z - b.z0;
                lo = std::min(lo, at);
                hi = std::max(hi, at);
            }
            // Five people 1.3 apart on a side of 30 stand from 12.4 to 17.6, so trees are kept out
            // between 10.4 and 19.6.
            if (along > lo - kTreeClearPastPool && along < hi + kTreeClearPastPool) return true;
        }
    return false;
}

void TownLayout::placeMarkers() {
    const int nx = static_cast<int>(roadX_.size()), nz = static_cast<int>(roadZ_.size());
    // Must match the order of the loops below, row by row with x fastest. Links are stored as
    // these indices, and some point to crossings that are added only later.
    auto wpIndex = [&](int i, int j) { return j * nx + i; };
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            WayPoint w;
            w.id = "WayPoint_" + std::to_string(i + 1) + "_" + std::to_string(j + 1);
            w.position = {roadX_[i], kRoadY, roadZ_[j]};
            if (i > 0) w.links.push_back(wpIndex(i - 1, j));
            if (i + 1 < nx) w.links.push_back(wpIndex(i + 1, j));
            if (j > 0) w.links.push_back(wpIndex(i, j - 1));
            if (j + 1 < nz) w.links.push_back(wpIndex(i, j + 1));
            wayPoints_.push_back(w);
        }

    // Chasers come in from the outer ring road, facing the middle of the town.
    const bl::Vec3 centre{0, kRoadY, 0};
    for (const WayPoint& w : wayPoints_) {
        // A crossing on the first or last street in either direction is on the ring road; of three
        // by three crossings, all but the middle one qualify.
        bool edge = std::fabs(w.position.x - roadX_.front()) < 0.01f || std::fabs(w.position.x - roadX_.back()) < 0.01f ||
                    std::fabs(w.position.z - roadZ_.front()) < 0.01f || std::fabs(w.position.z - roadZ_.back()) < 0.01f;
        if (!edge) continue;
        Marker m;
        m.name = "ChaserSpawn" + std::to_string(chaserSpawns_.size() + 1);
        m.position = w.position;
        m.yaw = YawToward(w.position, centre);
        chaserSpawns_.push_back(m);
    }

    // Rival route points: every crossing and the middle of every street between two crossings.
    auto route = [&](bl::Vec3 p) {
        Marker m;
        m.name = "RoutePoint" + std::to_string(routePoints_.size() + 1);
        m.position = p;
        routePoints_.push_back(m);
    };
    // Crossings go first, so RoutePoint numbers start in way point order and the street middles
    // follow. Three by three streets give 9 + 6 + 6 = 21 points.
    for (const WayPoint& w : wayPoints_) route(w.position);
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i + 1 < nx; ++i) route({(roadX_[i] + roadX_[i + 1]) * 0.5f, kRoadY, roadZ_[j]});
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j + 1 < nz; ++j) route({roadX_[i], kRoadY, (roadZ_[j] + roadZ_[j + 1]) * 0.5f});

    // Walker points: the four pavement corners of every block.
    const float in = r_.pavementWidth * 0.5f;
    for (int row = 0; row < rows(); ++row)
        for (int col = 0; col < columns(); ++col) {
            Rect b = block(col, row);
            // Half a pavement width in from both kerbs puts each point in the middle of the
            // pavement's corner.
            for (bl::Vec3 p : {bl::Vec3{b.x0 + in, kPavementTop, b.z0 + in}, bl::Vec3{b.x1 - in, kPavementTop, b.z0 + in},
                               bl::Vec3{b.x1 - in, kPavementTop, b.z1 - in}, bl::Vec3{b.x0 + in, kPavementTop, b.z1 - in}}) {
                Marker m;
                m.name = "WalkerPoint" + std::to_string(walkerPoints_.size() + 1);
                m.position = p;
                walkerPoints_.push_back(m);
            }
        }

    // Banana spots: on pavements and squares, apart from each other and from the car wash.
    bl::Random rnd(r_.seed * 1000 + 3);
    // Spots are found by trial, so a crowded or small town might never fit them all. The guard
    // ends the search after 10000 tries and the check after the loop reports the shortage.
    int guard = 0;
    while (static_cast<int>(bananas_.size()) < r_.bananaSpots && guard++ < 10000) {
        // Braces evaluate from left to right, so column, row and side are drawn in a fixed order
        // and one seed gives the same spots.
        Side s{rnd.Range(0, columns()), rnd.Range(0, rows()), "NESW"[rnd.Range(0, 4)]};
        bl::Vec3 p = pavementPoint(s, rnd.Range(0.2f, 0.8f), r_.pavementWidth * 0.5f);
        if (nearCarWash(p, 3.0f)) continue;
        bool close = false;
        for (const Marker& m : bananas_) close = close || bl::Distance(m.position, p) < 8.0f;
        if (close) continue;
        Marker m;
        m.name = "Banana" + std::to_string(bananas_.size() + 1);
        m.position = p;
        bananas_.push_back(m);
    }
    if (static_cast<int>(bananas_.size()) < r_.bananaSpots) fail("no room for " + std::to_string(r_.bananaSpots) + " banana spots");
}

void TownLayout::placeStages() {
    if (r_.stages.size() != 4) fail("a world has four stages");
    for (size_t si = 0; si < r_.stages.size(); ++si) {
        const StageRecipe& sr = r_.stages[si];
        // The list position sets the level below, so the stage numbers have to agree with it.
        if (sr.stage != static_cast<int>(si) + 1) fail("stages are listed in order 1 to 4");
        Stage st;
        st.stage = sr.stage;
        st.level = r_.firstLevel + static_cast<int>(si);
        st.tutorial = sr.tutorial;
        std::istringstream in(sr.pools);
        std::string token;
        std::set<std::string> used;
        // Pools are separated by white space, each as place:count, such as B2N:12 C1E:8.
        while (in >> token) {
            auto colon = token.find(':');
            if (colon == std::string::npos) fail("stage " + std::to_string(sr.stage) + ": \"" + token + "\" is not place:count");
            Pool pool;
            pool.place = token.substr(0, colon);
            pool.side = parsePlace(pool.place);
            int count = 0;
            try {
                // stoi throws when the count is missing or too large; catching it here turns that
                // into an error naming the stage and the entry.
                count = std::stoi(token.substr(colon + 1));
            } catch (const std::exception&) {
                fail("stage " + std::to_string(sr.stage) + ": \"" + token + "\" has no count");
            }
            if (count < 1) fail("stage " + std::to_string(sr.stage) + ": a pool holds at least one passenger");
            if (!used.insert(pool.place).second) fail("stage " + std::to_string(sr.stage) + ": two pools on " + pool.place);
            // Refuses both pavements beside the wash, not only the side named in the recipe.
            if (sameStreet(pool.side, carWashSide_))
                fail("stage " + std::to_string(sr.stage) + ": the pool " + pool.place + " stands at the car wash");
            Rect b = block(pool.side.col, pool.side.row);
            float len = (pool.side.dir == 'N' || pool.side.dir == 'S') ? b.w() : b.d();
            float usable = len - 2 * kCornerClear;
            // A side of 20 leaves 15 between the corners: 12 people stand 1.3 apart, 15 close up
            // to 1.07, and 17 would need 0.94 and are refused. One person has no gap, which also
            // avoids dividing by zero.
            float spacing = count > 1 ? std::min(kPoolSpacing, usable / static_cast<float>(count - 1)) : 0.0f;
            if (count > 1 && spacing < kPoolMinSpacing)
                fail("stage " + std::to_string(sr.stage) + ": " + std::to_string(count) + " passengers do not fit along " + pool.place);
            pool.facing = facingStreet(pool.side);
            // Centres the row on the side, so a lone passenger stands exactly in the middle.
            float start = len * 0.5f - spacing * static_cast<float>(count - 1) * 0.5f;
            for (int k = 0; k < count; ++k) {
                bl::Vec3 p = pavementPoint(pool.side, (start + spacing * static_cast<float>(k)) / len, kPoolFromKerb);
                // Replaces the pavement height with the one used for figures.
                p.y = static_cast<float>(kFigureY);
                pool.spots.push_back(p);
            }
            st.pools.push_back(pool);
        }
        if (st.pools.empty()) fail("stage " + std::to_string(sr.stage) + " has no passenger pools");
        // Stops a stage whose people could not meet the level's need even if every one of them
        // were collected.
        if (st.passengers() < PassengersNeeded(st.level))
            fail("stage " + std::to_string(sr.stage) + " (level " + std::to_string(st.level) + ") has " +
                 std::to_string(st.passengers()) + " passengers; it needs " + std::to_string(PassengersNeeded(st.level)));
        stages_.push_back(st);
    }
}

// Compares squared distances on the ground plane, so height is ignored and no root is needed.
// Between equally near crossings the lower index wins. The result indexes the way points, which
// the constructor has filled with at least four.
int TownLayout::nearestCrossing(bl::Vec3 p) const {
    int best = 0;
    float bd = 1e30f;
    for (size_t i = 0; i < wayPoints_.size(); ++i) {
        bl::Vec3 d = wayPoints_[i].position - p;
        float dist = d.x * d.x + d.z * d.z;
        if (dist < bd) {
            bd = dist;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace contentgen
