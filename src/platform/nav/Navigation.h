#pragma once
// Navigation of the running scene, on Detour: the navigation mesh (built from the scene's
// colliders with the settings of its NavigationMesh, see there), path queries, and the crowd
// that moves every NavAgent. One per engine: Navigation::Of(engine).
//
// Each frame (before the frame hooks) the crowd advances by the frame time: agents steer along
// their paths, avoid each other, and their objects are moved and turned. Paths are planned
// synchronously when a destination is set. Deterministic for the same inputs.
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/Services.h"

namespace bl {

class Engine;
class NavAgent;
class NavigationMesh;
struct NavMeshSettings;

struct NavPath {
    std::vector<Vec3> corners;  // from the start to the end, where the path turns
    bool complete = false;      // false: the end is the reachable point nearest the target
};

class Navigation : public EngineSystem {
public:
    Navigation();
    ~Navigation() override;
    static Navigation& Of(Engine& e);

    void PreFrame(Engine& e, float dt) override;

    // ---- The mesh ----
    // Builds the mesh now from the scene (the first NavigationMesh's settings, else defaults).
    bool Rebuild();
    // Builds it from given triangles instead of the scene.
    bool BuildFromTriangles(const std::vector<Vec3>& verts, const std::vector<int>& tris, const NavMeshSettings& s);
    bool hasMesh() const;
    int polygonCount() const;
    double lastBuildMilliseconds() const;

    // ---- Queries (the mesh is built first when needed) ----
    // A path between the mesh points nearest `from` and `to`; false when either is far from it.
    bool CalculatePath(Vec3 from, Vec3 to, NavPath& out);
    // The mesh point nearest `p` within maxDistance.
    bool SamplePosition(Vec3 p, float maxDistance, Vec3& onMesh);

    // ---- For the navigation components ----
    void addSurface(NavigationMesh& m);
    void removeSurface(NavigationMesh& m);
    void addAgent(NavAgent& a);
    void removeAgent(NavAgent& a);
    bool agentSetDestination(NavAgent& a, Vec3 target);
    bool agentWarp(NavAgent& a, Vec3 position);
    void agentResetPath(NavAgent& a);
    Vec3 agentDestination(const NavAgent& a) const;
    bool agentHasPath(const NavAgent& a) const;
    bool agentPartial(const NavAgent& a) const;
    bool agentOnMesh(const NavAgent& a) const;
    float agentRemaining(const NavAgent& a) const;
    Vec3 agentVelocity(const NavAgent& a) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace bl
