/*
 * Connects one component's tunable mesh values to the engine's Navigation system, which does the
 * building. Enabling registers the component there, and disabling takes it out again.
 */
#include "platform/nav/NavigationMesh.h"

#include "platform/Engine.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/Navigation.h"

namespace bl {

NavMeshSettings NavigationMesh::settings() const {
    NavMeshSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.maxClimb = maxClimb;
    s.maxSlope = maxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.boundsCenter = boundsCenter;
    s.boundsSize = boundsSize;
    return s;
}

void NavigationMesh::Build() {
    // A component with no object, or whose object is in no engine, has nothing to build from, so
    // the call does nothing. The result of Rebuild is dropped here.
    if (gameObject() && gameObject()->engine()) Navigation::Of(engine()).Rebuild();
}

void NavigationMesh::OnEnable() { Navigation::Of(engine()).addSurface(*this); }

void NavigationMesh::OnDisable() {
    // Looks the system up by pointer, unlike OnEnable, so disabling with no Navigation present
    // skips the removal.
    if (Navigation* n = engine().system<Navigation>()) n->removeSurface(*this);
}

void NavigationMesh::Describe(TypeBuilder<NavigationMesh>& t) {
    t.field("agentRadius", &NavigationMesh::agentRadius)
        .field("agentHeight", &NavigationMesh::agentHeight)
        .field("maxClimb", &NavigationMesh::maxClimb)
        .field("maxSlope", &NavigationMesh::maxSlope)
        .field("cellSize", &NavigationMesh::cellSize)
        .field("cellHeight", &NavigationMesh::cellHeight)
        .field("boundsCenter", &NavigationMesh::boundsCenter)
        .field("boundsSize", &NavigationMesh::boundsSize)
        .field("layerMask", &NavigationMesh::layerMask)
        .op("Build", &NavigationMesh::Build);
}

BL_REGISTER(NavigationMesh)

}  // namespace bl
