#pragma once
// A collider made of a mesh's triangles. Without a mesh of its own (`sharedMesh` empty) it uses
// the mesh of the MeshFilter on the same object. On static and kinematic objects the triangles
// are used as they are (a hollow surface, touched from either side); with `convex` set, or on a
// dynamic body, the convex hull of the vertices stands in for the mesh.
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"

namespace bl {

class MeshCollider : public Collider {
public:
    std::shared_ptr<Mesh> sharedMesh;
    bool convex = false;

    // Gives the collider its own mesh from plain vertex positions and triangle indices.
    void SetTriangles(std::vector<Vec3> vertices, std::vector<int> triangles);
    // The mesh in use: sharedMesh, else the MeshFilter's, else nullptr.
    std::shared_ptr<Mesh> currentMesh() const;

    ColliderShape shape() const override;
    void AppendWorldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;
    BL_COMPONENT(MeshCollider)
};

}  // namespace bl
