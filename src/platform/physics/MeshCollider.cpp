/*
 * Supplies mesh geometry to the simulation through shape() and to navigation building through
 * AppendWorldTriangles. Both go through currentMesh(), so they agree on which mesh is in use.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/GameObject.h"
#include "platform/render/MeshFilter.h"

namespace bl {

void MeshCollider::SetTriangles(std::vector<Vec3> vertices, std::vector<int> triangles) {
    // A fresh Mesh each time, rather than an edit of the old one, leaves other holders of the
    // previous mesh untouched and changes the pointer that ColliderShape compares.
    auto m = std::make_shared<Mesh>();
    m->resourceName = name() + " (collider)";
    m->vertices = std::move(vertices);
    m->triangles = std::move(triangles);
    sharedMesh = std::move(m);
}

std::shared_ptr<Mesh> MeshCollider::currentMesh() const {
    if (sharedMesh) return sharedMesh;
    if (auto* f = gameObject()->GetComponent<MeshFilter>()) return f->mesh;
    return nullptr;
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    std::shared_ptr<Mesh> m = currentMesh();
    s.mesh = m;
    s.meshScale = gameObject()->lossyScale();
    s.convex = convex;
    if (m) {
        // Without a mesh the counts keep their zero defaults and the shape carries a null mesh.
        s.meshVertices = static_cast<uint32_t>(m->vertices.size());
        s.meshIndices = static_cast<uint32_t>(m->triangles.size());
    }
    return s;
}

void MeshCollider::AppendWorldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const {
    std::shared_ptr<Mesh> m = currentMesh();
    if (!m) return;
    int base = static_cast<int>(verts.size());
    const GameObject* o = gameObject();
    Vec3 c = Scale(o->lossyScale(), center);
    int n = static_cast<int>(m->vertices.size());
    // TransformPoint does not know about `center`, so its scaled and rotated offset is added to
    // each point. Vertices are all appended, even unused ones, to keep base + index valid.
    for (const Vec3& v : m->vertices) verts.push_back(o->TransformPoint(v) + o->rotation() * c);
    // Leftover indices that form no full triangle are dropped: 7 indices give two triangles.
    // Adding 2 to i, instead of subtracting it from the unsigned size, avoids wrapping on short
    // lists.
    for (size_t i = 0; i + 2 < m->triangles.size(); i += 3) {
        int a = m->triangles[i], b = m->triangles[i + 1], d = m->triangles[i + 2];
        if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) continue;  // a broken mesh: skip the triangle
        tris.insert(tris.end(), {base + a, base + b, base + d});
    }
}

void MeshCollider::Describe(TypeBuilder<MeshCollider>& t) {
    t.base<Collider>().field("sharedMesh", &MeshCollider::sharedMesh).field("convex", &MeshCollider::convex);
}

BL_REGISTER(MeshCollider)

}  // namespace bl
