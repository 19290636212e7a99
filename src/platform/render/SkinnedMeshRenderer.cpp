/*
 * Places mesh vertices in the world by rigid skinning, in two passes. The first stores each vertex
 * in the space of its bone, or of the object when it has none; the second transforms the stored
 * positions by the current placements.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/GameObject.h"

namespace bl {

std::vector<Vec3> SkinnedMeshRenderer::BakeWorldVertices() {
    std::vector<Vec3> out;
    GameObject* self = gameObject();
    if (!mesh || !self) return out;
    const Mesh& m = *mesh;
    auto boneOf = [&](size_t v) -> GameObject* {
        if (v >= m.boneIndices.size()) return nullptr;
        int b = m.boneIndices[v];
        if (b < 0 || static_cast<size_t>(b) >= bones.size()) return nullptr;
        return bones[b].get();
    };
    // Binds again for another mesh or a changed vertex count, which includes the empty list Rebind
    // leaves.
    if (boundMesh_ != &m || bound_.size() != m.vertices.size()) {
        bound_.resize(m.vertices.size());
        for (size_t v = 0; v < m.vertices.size(); ++v) {
            Vec3 w = self->TransformPoint(m.vertices[v]);
            GameObject* b = boneOf(v);
            // For unrotated, unscaled bones: a vertex at world y 1.5 with its bone at y 1 is
            // stored as 0.5, and raising the bone to y 3 bakes it at 3.5.
            bound_[v] = b ? b->InverseTransformPoint(w) : m.vertices[v];
        }
        boundMesh_ = &m;
    }
    out.resize(m.vertices.size());
    for (size_t v = 0; v < m.vertices.size(); ++v) {
        GameObject* b = boneOf(v);
        out[v] = b ? b->TransformPoint(bound_[v]) : self->TransformPoint(bound_[v]);
    }
    return out;
}

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.base<Renderer>()
        .field("mesh", &SkinnedMeshRenderer::mesh)
        .field("bones", &SkinnedMeshRenderer::bones)
        .field("rootBone", &SkinnedMeshRenderer::rootBone);
}

BL_REGISTER(SkinnedMeshRenderer)

}  // namespace bl
