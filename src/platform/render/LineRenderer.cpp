/*
 * Stores a polyline's points with bounds-checked access and hands them out in world space.
 */
#include "platform/render/LineRenderer.h"

#include "platform/GameObject.h"

namespace bl {

void LineRenderer::setPosition(int i, Vec3 p) {
    // The sign is tested first, because a negative index cast to size_t would become a huge
    // number.
    if (i >= 0 && static_cast<size_t>(i) < points.size()) points[i] = p;
}

Vec3 LineRenderer::getPosition(int i) const {
    return i >= 0 && static_cast<size_t>(i) < points.size() ? points[i] : Vec3{};
}

std::vector<Vec3> LineRenderer::worldPoints() const {
    // Without an object there is no transform to apply, so the points are returned as they are.
    if (useWorldSpace || !gameObject()) return points;
    std::vector<Vec3> out;
    out.reserve(points.size());
    for (const Vec3& p : points) out.push_back(gameObject()->TransformPoint(p));
    return out;
}

void LineRenderer::Describe(TypeBuilder<LineRenderer>& t) {
    t.base<Renderer>()
        .field("points", &LineRenderer::points)
        .field("width", &LineRenderer::width)
        .field("color", &LineRenderer::color)
        .field("useWorldSpace", &LineRenderer::useWorldSpace);
}

BL_REGISTER(LineRenderer)

}  // namespace bl
