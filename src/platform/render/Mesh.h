#pragma once
// A triangle mesh: vertex positions, triangle indices (three per triangle), per-vertex normals,
// optional per-vertex colours and, for skinned figures, the bone each vertex follows.
//
// Winding: the front of triangle (a, b, c) faces along Cross(b - a, c - a), which in the
// left-handed frame (Y up, Z forward, X right) is clockwise seen from the front.
//
// Procedural primitives, each centred on the origin with Y as its long axis:
//   cube      1 x 1 x 1, 24 vertices (flat faces), 12 triangles
//   plane     1 x 1 on XZ facing +Y
//   sphere    diameter 1
//   cylinder  diameter 1, height 1, capped
//   cone      base diameter 1 at y = -0.5, apex at y = +0.5, capped
//   capsule   diameter 1, height 2 (two hemispheres on a height-1 cylinder)
// Game models are composed from these with Append (each part placed, rotated, scaled, coloured).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FieldCodec.h"
#include "platform/Math.h"
#include "platform/Resource.h"

namespace bl {

enum class PrimitiveType { Cube, Plane, Sphere, Cylinder, Cone, Capsule };
const char* PrimitiveName(PrimitiveType t);
bool PrimitiveFromName(const std::string& name, PrimitiveType& out);

class Mesh : public Resource {
public:
    static constexpr const char* kKind = "mesh";

    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    std::vector<Vec3> normals;    // empty or one per vertex
    std::vector<Color> colors;    // empty or one per vertex (multiplied with the material colour)
    std::vector<int> boneIndices; // empty or one per vertex: index into the skinned renderer's bones, -1 none

    size_t vertexCount() const { return vertices.size(); }
    size_t triangleCount() const { return triangles.size() / 3; }

    // A deep copy (not registered with any Resources); its name is this mesh's name + " (copy)".
    std::shared_ptr<Mesh> Clone() const;
    // Smooth normals: the area-weighted average of the faces around each vertex.
    void RecalculateNormals();
    // Axis-aligned bounds of the vertices (zero when empty).
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
    // Appends another mesh placed by position, rotation and scale (applied scale, then rotation,
    // then position). A colour, when given, is written on every appended vertex (and the colours
    // of the vertices already here default to white); a bone index likewise.
    void Append(const Mesh& part, Vec3 position = {}, Quat rotation = {}, Vec3 scale = Vec3::one());
    void Append(const Mesh& part, Vec3 position, Quat rotation, Vec3 scale, const Color* color, int bone = -1);
    // Throws FieldError when an index is out of range or the index count is not a multiple of 3.
    void Validate() const;

    static std::shared_ptr<Mesh> Primitive(PrimitiveType type, int segments = 24);
    static std::shared_ptr<Mesh> Cube();
    static std::shared_ptr<Mesh> Plane();
    static std::shared_ptr<Mesh> Sphere(int segments = 24, int rings = 12);
    static std::shared_ptr<Mesh> Cylinder(int segments = 24);
    static std::shared_ptr<Mesh> Cone(int segments = 24);
    static std::shared_ptr<Mesh> Capsule(int segments = 24, int rings = 12);

    // Reads a mesh description (see docs/platform-services.md): either explicit
    // {"vertices": [[x,y,z]...], "triangles": [...], "normals"?, "colors"?} or a composition
    // {"parts": [{"primitive": "cube", "position", "euler", "scale", "color", "bone"}...]}.
    // Throws FieldError naming the field.
    static std::shared_ptr<Mesh> FromJson(const Json& j);
    // The resource loader: "primitive:<name>" or assets/meshes/<name>.json.
    static std::shared_ptr<Resource> Load(const std::string& name, Resources& all);
};

}  // namespace bl
