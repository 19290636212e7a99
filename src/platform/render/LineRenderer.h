#pragma once
// A polyline through `points` (world space, or the object's space when useWorldSpace is off),
// `width` world units wide, in `color`. Showing or hiding it is the enabled flag.
#include <vector>

#include "platform/Math.h"
#include "platform/render/Renderer.h"

namespace bl {

class LineRenderer : public Renderer {
public:
    std::vector<Vec3> points;
    float width = 0.05f;
    Color color = Color::white();
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(points.size()); }
    // Resizes the point list; new points are at the origin.
    void setPositionCount(int n) { points.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
    // Out-of-range indices are ignored (set) or read as the origin (get).
    void setPosition(int i, Vec3 p);
    Vec3 getPosition(int i) const;
    // The points in world space.
    std::vector<Vec3> worldPoints() const;

    BL_COMPONENT(LineRenderer)
};

}  // namespace bl
