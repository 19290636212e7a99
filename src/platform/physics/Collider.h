#pragma once
// A collision volume attached to a scene object. Concrete shapes derive from it (box, sphere,
// capsule, triangle mesh, and the capsule mover). A collider is solid or a trigger volume; its
// centre and size are given in the object's own space and follow the object's position,
// rotation and scale at every physics step.
//
// A collider on an object that also carries an enabled RigidBody moves with that body (solid
// colliders make up the body's shape; trigger colliders ride along). Any other collider is a
// static one; a static collider whose object is moved by code becomes a moving (kinematic)
// collider from then on. Hooks: see PhysicsWorld.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace bl {

class Mesh;
class PhysicsWorld;
class RigidBody;
struct ColliderSlot;

// What the simulation needs to know about a collider's shape, already scaled to world size.
struct ColliderShape {
    enum class Kind : uint8_t { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    bool convex = false;   // mesh: use the convex hull of the vertices
    int axis = 1;          // capsule: 0 x, 1 y, 2 z
    Vec3 halfExtents;      // box
    float radius = 0.0f;   // sphere, capsule
    float height = 0.0f;   // capsule: total height, end caps included
    Vec3 meshScale{1, 1, 1};
    uint32_t meshVertices = 0, meshIndices = 0;  // mesh: sizes when described (a changed mesh is rebuilt)
    std::shared_ptr<const Mesh> mesh;  // mesh: triangles in the object's space

    bool operator==(const ColliderShape& o) const;
    bool operator!=(const ColliderShape& o) const { return !(*this == o); }
};

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center;
    // Layers this collider never meets, one bit per layer (bit n: layer n), on top of the layer
    // matrix: a pair whose either collider excludes the other's layer has no contact and no
    // hook, and a solid collider does not block a capsule mover on an excluded layer. 0: none.
    int excludeLayers = 0;

    // Switches between solid and trigger; takes effect at the next physics step or query.
    void setTrigger(bool on) { isTrigger = on; }
    // The enabled body on the same object that this collider moves with, or nullptr.
    RigidBody* attachedRigidbody() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const;
    int layer() const;

    // The shape at the object's current scale (each kind of collider gives its own).
    virtual ColliderShape shape() const;
    // Centre and rotation of the shape in world space.
    Vec3 worldCenter() const;
    Quat worldRotation() const;
    // The shape's surface as world-space triangles (boxes stand in for spheres and capsules),
    // each facing outward: front along Cross(b - a, c - a). Used to build navigation meshes.
    virtual void AppendWorldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const;
    // The capsule mover overrides this.
    virtual bool isMover() const { return false; }

    void OnEnable() override;
    void OnDisable() override;
    ~Collider() override;

    BL_COMPONENT(Collider)

protected:
    PhysicsWorld* world() const { return world_; }
    static void AppendBox(Vec3 c, Quat r, Vec3 half, std::vector<Vec3>& verts, std::vector<int>& tris);

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    ColliderSlot* slot_ = nullptr;
};

}  // namespace bl
