#pragma once
// The mesh an object's MeshRenderer draws. `mesh` may be shared; ownMesh() gives the object its
// own copy on first use (like Renderer::material()), so shaping it changes only this object.
#include <memory>

#include "platform/Component.h"
#include "platform/render/Mesh.h"

namespace bl {

class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> mesh;

    // Never null: an empty mesh when there was none.
    Mesh* ownMesh();
    void setMesh(std::shared_ptr<Mesh> m);
    bool hasOwnMesh() const { return ownsMesh_; }

    BL_COMPONENT(MeshFilter)

private:
    bool ownsMesh_ = false;
};

}  // namespace bl
