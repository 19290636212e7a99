#pragma once
// A mesh that follows bone objects (a figure's body). Each vertex follows the bone given by the
// mesh's bone index (rigid skinning); vertices without a bone follow the renderer's own object.
// The binding is taken the first time the mesh is baked: from then on each vertex keeps its
// place relative to its bone, so moving a bone object moves its part of the body.
#include <memory>
#include <vector>

#include "platform/Object.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace bl {

class GameObject;

class SkinnedMeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> mesh;
    std::vector<Ref<GameObject>> bones;
    Ref<GameObject> rootBone;

    // The vertices in world space as the bones stand now (the drawing uses this).
    std::vector<Vec3> BakeWorldVertices();
    // Forgets the binding; the next bake binds again to the bones' current placement.
    void Rebind() { bound_.clear(); }

    BL_COMPONENT(SkinnedMeshRenderer)

private:
    std::vector<Vec3> bound_;  // per vertex: its position in its bone's (or the object's) space
    const Mesh* boundMesh_ = nullptr;
};

}  // namespace bl
