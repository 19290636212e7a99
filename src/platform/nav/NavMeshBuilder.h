#pragma once
// Builds a navigation mesh with Recast from world-space triangles (upward-facing triangles are
// ground; whatever stands on the ground higher than the climb, or leaves too little headroom,
// blocks it) and turns it into a single-tile Detour mesh.
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

class dtNavMesh;

namespace bl {

struct NavMeshSettings {
    float agentRadius = 0.5f;   // walkable area keeps this far from obstacles
    float agentHeight = 2.0f;   // headroom needed
    float maxClimb = 0.4f;      // steps up to this high are walkable
    float maxSlope = 45.0f;     // degrees
    float cellSize = 0.25f;     // horizontal voxel size
    float cellHeight = 0.2f;    // vertical voxel size
    Vec3 boundsCenter;          // the region built; a zero size means all the geometry
    Vec3 boundsSize;
};

struct NavMeshDeleter {
    void operator()(dtNavMesh* m) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

class NavMeshBuilder {
public:
    struct Result {
        NavMeshPtr mesh;
        std::string error;  // why there is no mesh
        int polygons = 0;
        int vertices = 0;
        double milliseconds = 0;
    };
    // Triangles face up when Cross(b - a, c - a) points up.
    static Result Build(const std::vector<Vec3>& verts, const std::vector<int>& tris, const NavMeshSettings& s);
};

}  // namespace bl
