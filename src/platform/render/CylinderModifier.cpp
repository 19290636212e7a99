/*
 * Keeps a reshaped copy of the object's mesh in step with factor, radius and axis. OnEnable and
 * OnLateFrame ask stale() whether the mesh or a value has changed, and Apply() then rewrites
 * shaped_ from base_ and records the values used. The mesh pointer is the link between them: if
 * the object no longer holds shaped_, its current mesh becomes the new base.
 */
#include "platform/render/CylinderModifier.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace bl {

namespace {
// 0.5003 * 1024 is 512.3, which rounds to 512 and gives back 0.5.
float quantised(float r) { return static_cast<float>(std::round(static_cast<double>(r) * 1024.0) / 1024.0); }
}  // namespace

Vec3 CylinderModifier::Shape(Vec3 v, Vec3 ax, float f, float r) {
    Vec3 a = ax.normalized();
    if (a.sqrMagnitude() == 0) return v;
    float along = Dot(v, a);
    Vec3 perp = v - a * along;
    float d = perp.magnitude();
    if (d < 1e-6f) return v;
    // With d 1, factor 0.03 and radius 0.5 the new distance is 1 + 0.03 * -0.5 = 0.985.
    float nd = d + f * (quantised(r) - d);
    return a * along + perp * (nd / d);
}

bool CylinderModifier::stale() const {
    const GameObject* o = gameObject();
    if (!o) return false;
    auto* filter = o->GetComponent<MeshFilter>();
    auto* skinned = filter ? nullptr : o->GetComponent<SkinnedMeshRenderer>();
    std::shared_ptr<Mesh> current = filter ? filter->mesh : (skinned ? skinned->mesh : nullptr);
    if (!current) return false;
    // Radii are compared after rounding, so a change too small to move a vertex causes no rebuild.
    return !applied_ || current != shaped_ || appliedFactor_ != factor || quantised(appliedRadius_) != quantised(radius) ||
           appliedAxis_ != axis;
}

bool CylinderModifier::Apply() {
    GameObject* o = gameObject();
    if (!o) return false;
    auto* filter = o->GetComponent<MeshFilter>();
    auto* skinned = filter ? nullptr : o->GetComponent<SkinnedMeshRenderer>();
    std::shared_ptr<Mesh> current = filter ? filter->mesh : (skinned ? skinned->mesh : nullptr);
    if (!current) return false;
    if (!base_ || current != shaped_) {
        // First use, or someone gave the object another mesh: that one is the new base.
        base_ = current->Clone();
        // Clone adds a suffix to the name; the base keeps the original one.
        base_->resourceName = current->resourceName;
        shaped_ = current->Clone();
        if (filter) filter->setMesh(shaped_);
        else skinned->mesh = shaped_;
    }
    const Mesh& b = *base_;
    Mesh& s = *shaped_;
    s.vertices.resize(b.vertices.size());
    for (size_t i = 0; i < b.vertices.size(); ++i) s.vertices[i] = Shape(b.vertices[i], axis, factor, radius);
    // Normals are rebuilt from the triangles even at factor 0, so ones supplied with the mesh are
    // replaced.
    s.RecalculateNormals();
    appliedFactor_ = factor;
    appliedRadius_ = radius;
    appliedAxis_ = axis;
    applied_ = true;
    return true;
}

void CylinderModifier::OnEnable() {
    if (stale()) Apply();
}

void CylinderModifier::OnLateFrame() {
    if (stale()) Apply();
}

void CylinderModifier::Describe(TypeBuilder<CylinderModifier>& t) {
    t.field("factor", &CylinderModifier::factor)
        .field("radius", &CylinderModifier::radius)
        .field("axis", &CylinderModifier::axis);
}

BL_REGISTER(CylinderModifier)

}  // namespace bl
