/*
 * Ties a collider to the physics world and works out where its shape stands. Enabling registers it
 * with the engine's world, and disabling or destroying it takes it out again. For triangle output,
 * the virtual shape() supplies sizes already scaled to the world, and the centre and rotation come
 * from the object at the moment of the call.
 */
#include "platform/physics/Collider.h"

#include "platform/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace bl {

// Floats are compared exactly. The vertex and index counts are compared besides the mesh pointer,
// so a mesh resized in place still counts as a different shape.
bool ColliderShape::operator==(const ColliderShape& o) const {
    return kind == o.kind && halfExtents == o.halfExtents && radius == o.radius && height == o.height &&
           axis == o.axis && mesh == o.mesh && meshScale == o.meshScale && convex == o.convex &&
           meshVertices == o.meshVertices && meshIndices == o.meshIndices;
}

ColliderShape Collider::shape() const { return {}; }

RigidBody* Collider::attachedRigidbody() const {
    if (!gameObject()) return nullptr;
    RigidBody* rb = gameObject()->GetComponent<RigidBody>();
    return rb && rb->enabled() ? rb : nullptr;
}

const std::string& Collider::tag() const { return gameObject()->tag(); }
bool Collider::CompareTag(const std::string& t) const { return gameObject()->CompareTag(t); }
int Collider::layer() const { return gameObject()->layer; }

Vec3 Collider::worldCenter() const {
    const GameObject* o = gameObject();
    // Scale first, then rotate, then translate: a centre of (0, 1, 0) with y scale 2 sits 2 units
    // along the object's own up direction.
    return o->position() + o->rotation() * Scale(o->lossyScale(), center);
}

Quat Collider::worldRotation() const { return gameObject()->rotation(); }

void Collider::AppendBox(Vec3 c, Quat r, Vec3 h, std::vector<Vec3>& verts, std::vector<int>& tris) {
    // Indices are offset by what the list already holds, so several colliders can share the same
    // lists.
    int base = static_cast<int>(verts.size());
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the signs: bit 0 is x, bit 1 y, bit 2 z. Corner 5 is (+x, -y, +z).
        Vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        verts.push_back(c + r * local);
    }
    // Six faces as corner quads, each listed so that Cross(b - a, c - a) points outward.
    static const int kFaces[6][4] = {
        {0, 2, 3, 1},  // -z
        {4, 5, 7, 6},  // +z
        {0, 4, 6, 2},  // -x
        {1, 3, 7, 5},  // +x
        {0, 1, 5, 4},  // -y
        {2, 6, 7, 3},  // +y
    };
    for (const auto& f : kFaces) {
        tris.insert(tris.end(), {base + f[0], base + f[1], base + f[2]});
        tris.insert(tris.end(), {base + f[0], base + f[2], base + f[3]});
    }
}

void Collider::AppendWorldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const {
    ColliderShape s = shape();
    Vec3 half = s.halfExtents;
    if (s.kind == ColliderShape::Kind::Sphere) half = {s.radius, s.radius, s.radius};
    if (s.kind == ColliderShape::Kind::Capsule) {
        // Never shorter than its end caps: radius 0.5 with height 2 gives 1, with height 0.6 it
        // gives 0.5 rather than 0.3.
        float h = std::max(s.height * 0.5f, s.radius);
        half = {s.radius, s.radius, s.radius};
        (s.axis == 0 ? half.x : s.axis == 2 ? half.z : half.y) = h;
    }
    AppendBox(worldCenter(), worldRotation(), half, verts, tris);
}

void Collider::OnEnable() {
    world_ = &PhysicsWorld::Of(engine());
    world_->addCollider(*this);
}

void Collider::OnDisable() {
    if (world_) world_->removeCollider(*this);
}

Collider::~Collider() {
    // Null after a disable or once the world is gone, since both clear it, so a collider is not
    // removed twice.
    if (world_) world_->removeCollider(*this);
}

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center).field("excludeLayers", &Collider::excludeLayers);
}

BL_REGISTER_ABSTRACT(Collider)

}  // namespace bl
