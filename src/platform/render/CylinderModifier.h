#pragma once
// Bends its object's mesh toward a cylinder around `axis` (a direction in the mesh's own space,
// through its origin). Every vertex at distance d from the axis is moved, away from the axis,
// to d + factor * (radius - d): factor 0 leaves the mesh as it is, factor 1 puts every vertex on
// the cylinder of that radius. So each +1 of radius moves every off-axis vertex `factor` units
// outward (a visibly fatter body), and vertices on the axis stay.
//
// The modifier works on its own copy of the mesh (the object's MeshFilter, else its
// SkinnedMeshRenderer, gets the copy) and always computes it from the unmodified base mesh
// taken the first time it applies, so the shape depends only on the current values:
// radius + 1 then - 1 restores every vertex exactly. The radius is read to 1/1024 of a unit,
// so the rounding of repeated float steps of 1 does not show. Changes are applied in the
// late-frame hook (before drawing) or at once by Apply().
#include <memory>

#include "platform/Component.h"
#include "platform/render/Mesh.h"

namespace bl {

class CylinderModifier : public Component {
public:
    float factor = 0.03f;
    float radius = 0.5f;
    Vec3 axis{0, 0, 1};

    // Reshapes now (takes the base mesh first if it has none yet). False when the object has no mesh.
    bool Apply();
    const Mesh* baseMesh() const { return base_.get(); }
    const Mesh* shapedMesh() const { return shaped_.get(); }
    // The shape function on its own: one vertex for the given values.
    static Vec3 Shape(Vec3 v, Vec3 axis, float factor, float radius);

    void OnEnable() override;
    void OnLateFrame() override;

    BL_COMPONENT(CylinderModifier)

private:
    bool stale() const;
    std::shared_ptr<Mesh> base_;    // snapshot of the unmodified mesh
    std::shared_ptr<Mesh> shaped_;  // the object's own copy, rewritten from base_
    float appliedFactor_ = 0, appliedRadius_ = 0;
    Vec3 appliedAxis_;
    bool applied_ = false;
};

}  // namespace bl
