/*
 * Runs the Recast stages in sequence, from triangles to voxels, regions, contours and polygons,
 * then packs the result into one Detour tile. Each stage reads the output of the one before, so
 * their order is fixed. A failing stage sets an error text and leaves the mesh null, while the
 * Work struct releases whatever was allocated by then.
 */
#include "platform/nav/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <map>

namespace bl {

void NavMeshDeleter::operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }

namespace {

// The Recast intermediate results, freed together.
struct Work {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    // Recast's free functions accept null, so a return from the middle of the build needs no
    // bookkeeping about which stages ran.
    ~Work() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

constexpr unsigned short kWalkFlag = 1;  // every walkable polygon; the default query filter accepts it

}  // namespace

NavMeshBuilder::Result NavMeshBuilder::Build(const std::vector<Vec3>& verts, const std::vector<int>& tris,
                                             const NavMeshSettings& s) {
    auto t0 = std::chrono::steady_clock::now();
    Result out;
    // Each exit goes through here so that the elapsed time is filled in for failures too. It moves
    // out away, so nothing may use out afterwards.
    auto done = [&]() -> Result {
        out.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        return std::move(out);
    };
    // The form !(x > 0) also turns away NaN, which x <= 0 would let through.
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0 || s.maxClimb < 0) {
        out.error = "cell sizes and agent height must be positive, radius and climb not negative";
        return done();
    }
    if (verts.empty() || tris.size() < 3) {
        out.error = "no geometry to build from";
        return done();
    }
    const int nv = static_cast<int>(verts.size());
    // Integer division ignores trailing indices that do not make a full triangle: 7 indices give 2
    // triangles.
    const int nt = static_cast<int>(tris.size() / 3);
    std::vector<float> v(verts.size() * 3);
    for (size_t i = 0; i < verts.size(); ++i) {
        v[i * 3] = verts[i].x;
        v[i * 3 + 1] = verts[i].y;
        v[i * 3 + 2] = verts[i].z;
    }

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = Clamp(s.maxSlope, 0.0f, 90.0f);
    // The voxel counts round toward the stricter side. With cells of 0.25 by 0.2, a height of 1.9
    // needs 10 voxels (9.5 up), a climb of 0.5 allows 2 (2.5 down) and a radius of 0.6 erodes 3
    // (2.4 up).
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // Recast wants this in cells: 12 world units are 48 cells at size 0.25.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas count cells, so their world size follows cellSize: at 0.25, 64 cells cover 4
    // square units and 400 cover 25.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(v.data(), nv, cfg.bmin, cfg.bmax);
    // The region applies only when both horizontal sizes are positive. A height of 0 keeps the
    // vertical extent of the geometry.
    if (s.boundsSize.x > 0 && s.boundsSize.z > 0) {
        Vec3 lo = s.boundsCenter - s.boundsSize * 0.5f, hi = s.boundsCenter + s.boundsSize * 0.5f;
        cfg.bmin[0] = lo.x;
        cfg.bmin[2] = lo.z;
        cfg.bmax[0] = hi.x;
        cfg.bmax[2] = hi.z;
        if (s.boundsSize.y > 0) {
            cfg.bmin[1] = lo.y;
            cfg.bmax[1] = hi.y;
        }
    }
    // Recast puts a surface on top of the voxel it falls in, up to one cell height above the
    // geometry. Shift the voxel grid so that the largest flat walkable level (the ground of a
    // town) lies just under a voxel boundary: it then comes out at its true height.
    {
        // Keyed by exact height: triangles add up only when their y values are equal to the last
        // bit.
        std::map<float, float> areaAt;
        float cosSlope = std::cos(cfg.walkableSlopeAngle * kDeg2Rad);
        for (int t = 0; t < nt; ++t) {
            const Vec3& a = verts[tris[t * 3]];
            const Vec3& b = verts[tris[t * 3 + 1]];
            const Vec3& c = verts[tris[t * 3 + 2]];
            if (a.y != b.y || a.y != c.y) continue;
            Vec3 n = Cross(b - a, c - a);
            float len = n.magnitude();
            // The cross product's length is twice the triangle's area, and n.y / len is the cosine
            // of its slope: 1 for a flat triangle facing up, -1 for one facing down. Degenerate
            // triangles leave before the division.
            if (len <= 0 || n.y / len < cosSlope) continue;
            areaAt[a.y] += len * 0.5f;
        }
        float best = 0, level = 0;
        for (auto [y, area] : areaAt)
            if (area > best) {
                best = area;
                level = y;
            }
        if (best > 0 && level > cfg.bmin[1] && level <= cfg.bmax[1]) {
            // Example: level 0.5, bottom 0 and cell height 0.2 give k = 3 and a new bottom of 0.5
            // - 3.99 * 0.2 = -0.298. The level then lies 3.99 cells up, its voxel ends at 4 cells,
            // and the surface comes out at 0.502. As k is rounded up, the bottom only moves down
            // and no geometry is cut off.
            float k = std::ceil((level - cfg.bmin[1]) / cfg.ch);
            cfg.bmin[1] = level - (k + 0.99f) * cfg.ch;
        }
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // The product is taken in 64 bits, since two large int sizes could overflow. At cell size 0.25
    // the limit is a square of about 1581 units a side.
    if (cfg.width <= 0 || cfg.height <= 0 || static_cast<long long>(cfg.width) * cfg.height > 40'000'000LL) {
        out.error = "the region is empty or too large for the cell size (" + std::to_string(cfg.width) + " x " +
                    std::to_string(cfg.height) + " cells)";
        return done();
    }

    rcContext ctx(false);
    Work w;
    w.solid = rcAllocHeightfield();
    if (!w.solid || !rcCreateHeightfield(&ctx, *w.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        out.error = "out of memory for the heightfield";
        return done();
    }
    // Zero is Recast's unwalkable area. The marking call changes only triangles within the slope
    // limit; the steep ones are rasterised all the same and act as obstacles.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, v.data(), nv, tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, v.data(), nv, tris.data(), areas.data(), nt, *w.solid, cfg.walkableClimb)) {
        out.error = "rasterising the triangles failed";
        return done();
    }
    // The order matters: this first filter makes low steps within the climb walkable, and the next
    // two then take away spans at ledges or without headroom, including ones just added.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *w.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *w.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *w.solid);

    w.chf = rcAllocCompactHeightfield();
    if (!w.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *w.solid, *w.chf)) {
        out.error = "building the compact heightfield failed";
        return done();
    }
    // The compact heightfield replaces the solid one, so its memory goes back before the later
    // stages. The null keeps ~Work from freeing it twice.
    rcFreeHeightField(w.solid);
    w.solid = nullptr;
    // Erosion comes first so that regions form only where an agent's centre can stand. The region
    // split reads the distance field, so that has to exist before it.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *w.chf) || !rcBuildDistanceField(&ctx, *w.chf) ||
        !rcBuildRegions(&ctx, *w.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        out.error = "building the walkable regions failed";
        return done();
    }
    w.cset = rcAllocContourSet();
    if (!w.cset || !rcBuildContours(&ctx, *w.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *w.cset)) {
        out.error = "building the region contours failed";
        return done();
    }
    w.pmesh = rcAllocPolyMesh();
    if (!w.pmesh || !rcBuildPolyMesh(&ctx, *w.cset, cfg.maxVertsPerPoly, *w.pmesh)) {
        out.error = "building the polygons failed (too many vertices for one tile?)";
        return done();
    }
    w.dmesh = rcAllocPolyMeshDetail();
    if (!w.dmesh || !rcBuildPolyMeshDetail(&ctx, *w.pmesh, *w.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *w.dmesh)) {
        out.error = "building the detail mesh failed";
        return done();
    }
    if (w.pmesh->npolys == 0) {
        out.error = "no walkable surface (ground triangles must face up)";
        return done();
    }
    for (int i = 0; i < w.pmesh->npolys; ++i) {
        // Recast leaves the polygon flags at 0, and Detour's filter rejects a polygon that has
        // none of its included flags. Without kWalkFlag no search would find anything.
        if (w.pmesh->areas[i] == RC_WALKABLE_AREA) w.pmesh->areas[i] = 0;
        w.pmesh->flags[i] = kWalkFlag;
    }

    dtNavMeshCreateParams p;
    std::memset(&p, 0, sizeof(p));
    p.verts = w.pmesh->verts;
    p.vertCount = w.pmesh->nverts;
    p.polys = w.pmesh->polys;
    p.polyAreas = w.pmesh->areas;
    p.polyFlags = w.pmesh->flags;
    p.polyCount = w.pmesh->npolys;
    p.nvp = w.pmesh->nvp;
    p.detailMeshes = w.dmesh->meshes;
    p.detailVerts = w.dmesh->verts;
    p.detailVertsCount = w.dmesh->nverts;
    p.detailTris = w.dmesh->tris;
    p.detailTriCount = w.dmesh->ntris;
    // Detour takes these three in world units, unlike the voxel counts in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.maxClimb;
    // Polygon vertices are stored as cell offsets from the polygon mesh's own minimum corner, so
    // the bounds must come from there.
    rcVcopy(p.bmin, w.pmesh->bmin);
    rcVcopy(p.bmax, w.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        out.error = "packing the navigation mesh failed (too many vertices for one tile?)";
        return done();
    }
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);  // not taken over by the mesh when it failed
        out.error = "initialising the navigation mesh failed";
        return done();
    }
    // From here the mesh owns the tile data and frees it when it is destroyed.
    out.mesh = std::move(mesh);
    out.polygons = w.pmesh->npolys;
    out.vertices = w.pmesh->nverts;
    return done();
}

}  // namespace bl
