/*
 * Copies a shared mesh only when ownMesh is asked for one to change; setMesh returns to sharing.
 */
#include "platform/render/MeshFilter.h"

namespace bl {

Mesh* MeshFilter::ownMesh() {
    if (!ownsMesh_) {
        mesh = mesh ? mesh->Clone() : std::make_shared<Mesh>();
        // Later calls return this same mesh, keeping earlier edits.
        ownsMesh_ = true;
    }
    return mesh.get();
}

void MeshFilter::setMesh(std::shared_ptr<Mesh> m) {
    mesh = std::move(m);
    ownsMesh_ = false;
}

void MeshFilter::Describe(TypeBuilder<MeshFilter>& t) {
    t.field("mesh", &MeshFilter::mesh).hidden("ownMesh", &MeshFilter::ownsMesh_);
}

BL_REGISTER(MeshFilter)

}  // namespace bl
