#pragma once
// The scene's navigation mesh settings. The mesh is built with Recast from the static solid
// colliders on `layerMask` (no rigid body, capsule mover or navigation agent on the object or
// its parents): upward-facing surfaces are ground, everything standing on it higher than
// `maxClimb` is an obstacle. It is built once, the first time anything needs it after the scene
// has loaded (agents moving, a path query); Build() builds it again from the scene as it is now.
// A scene without one gets a mesh with these default settings.
#include "platform/Component.h"
#include "platform/Math.h"

namespace bl {

struct NavMeshSettings;

class NavigationMesh : public Component {
public:
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;
    float cellSize = 0.25f;
    float cellHeight = 0.2f;
    Vec3 boundsCenter;
    Vec3 boundsSize;  // zero: all the geometry
    int layerMask = -1;

    void Build();
    NavMeshSettings settings() const;

    void OnEnable() override;
    void OnDisable() override;

    BL_COMPONENT(NavigationMesh)
};

}  // namespace bl
