/*
 * Builds, merges and reads triangle meshes. The primitives are made with a small builder that
 * appends vertices and turns each triangle to face outward. Append places a transformed part into
 * a mesh, and the JSON reader uses it to compose meshes from parts or else reads plain arrays.
 * Load turns a name into a primitive or a file, and a file's parts may name further meshes.
 * Normals, colours and bone indices run parallel to the vertices, so code that adds vertices has
 * to keep these arrays in step.
 */
#include "platform/render/Mesh.h"

#include <cmath>
#include <set>

#include "platform/services/AssetFiles.h"

namespace bl {

namespace {

// Appends to a mesh it does not own, which must outlive it. Vertices are only added at the end, so
// the indices vert returns stay valid. A position is added again wherever it needs a different
// normal.
struct Builder {
    Mesh& m;
    int vert(Vec3 p, Vec3 n) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
        return static_cast<int>(m.vertices.size()) - 1;
    }
    // Adds the triangle facing `outward` (flipped when its winding faces the other way);
    // degenerate triangles (the poles of a sphere) are skipped.
    void tri(int a, int b, int c, Vec3 outward) {
        Vec3 pa = m.vertices[a], pb = m.vertices[b], pc = m.vertices[c];
        Vec3 f = Cross(pb - pa, pc - pa);
        // The cross product is twice the triangle's area long, so this squared limit drops areas
        // below about 5e-8.
        if (f.sqrMagnitude() < 1e-14f) return;
        if (Dot(f, outward) < 0) std::swap(b, c);
        m.triangles.insert(m.triangles.end(), {a, b, c});
    }
    // The corners must go round the edge in order, since the diagonal from a to c splits the quad.
    // At a sphere's pole two corners coincide, so tri drops one half and keeps the other.
    void quad(int a, int b, int c, int d, Vec3 outward) {
        tri(a, b, c, outward);
        tri(a, c, d, outward);
    }
};

Vec3 centroid(const Mesh& m, int a, int b, int c) {
    return (m.vertices[a] + m.vertices[b] + m.vertices[c]) / 3.0f;
}

// A grid of latitude rows (each a ring of segments + 1 vertices); each row has its own centre
// height offset so the capsule can split the sphere at the equator.
std::shared_ptr<Mesh> latitudeGrid(int segments, const std::vector<std::pair<float, float>>& rows) {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    // Fewer than three segments would enclose no volume.
    segments = std::max(segments, 3);
    // theta runs from 0 at the top pole to pi at the bottom one. The normal is the point on the
    // unit sphere, and half of it, raised by the row's offset, is the vertex.
    for (auto [theta, offset] : rows) {
        // The last vertex repeats the first one's position at a full turn, so the band loop below
        // can use a + 1 without wrapping round.
        for (int j = 0; j <= segments; ++j) {
            float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
            Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            b.vert(n * 0.5f + Vec3{0, offset, 0}, n);
        }
    }
    int stride = segments + 1;
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        for (int j = 0; j < segments; ++j) {
            // With 24 segments the stride is 25: row 2, column 3 starts at 53, and its quad is 53,
            // 54, 79, 78, in order round the edge.
            int a = static_cast<int>(i) * stride + j, bb = a + 1, c = a + stride + 1, d = a + stride;
            // Outward from the axis point at the height of the band.
            float cy = (rows[i].second + rows[i + 1].second) * 0.5f;
            Vec3 mid = (m->vertices[a] + m->vertices[bb] + m->vertices[c] + m->vertices[d]) / 4.0f;
            Vec3 out = mid - Vec3{0, cy, 0};
            // If the middle of the band lies on the axis point itself there is no direction to
            // take, so the upper half faces up and the lower half down.
            if (out.sqrMagnitude() < 1e-12f) out = Vec3{0, rows[i].first < kPi / 2 ? 1.0f : -1.0f, 0};
            b.quad(a, bb, c, d, out);
        }
    }
    return m;
}

// A flat disc at height y and radius r facing `normal`.
void cap(Builder& b, int segments, float y, float r, Vec3 normal) {
    // The disc has its own vertices even where its rim meets a side wall, because the flat face
    // needs another normal; this keeps the edge sharp.
    int centre = b.vert({0, y, 0}, normal);
    int prev = -1;
    for (int j = 0; j <= segments; ++j) {
        float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
        int v = b.vert({r * std::cos(phi), y, r * std::sin(phi)}, normal);
        // The first rim vertex only starts the fan, so segments + 1 rim vertices give `segments`
        // triangles.
        if (prev >= 0) b.tri(centre, prev, v, normal);
        prev = v;
    }
}

}  // namespace

const char* PrimitiveName(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Cube: return "cube";
        case PrimitiveType::Plane: return "plane";
        case PrimitiveType::Sphere: return "sphere";
        case PrimitiveType::Cylinder: return "cylinder";
        case PrimitiveType::Cone: return "cone";
        case PrimitiveType::Capsule: return "capsule";
    }
    // Reached only for a value outside the enum.
    return "cube";
}

bool PrimitiveFromName(const std::string& name, PrimitiveType& out) {
    // Compares against PrimitiveName, so both directions use the same spelling. A new type must be
    // added to this list as well, or its name will not be found. `out` is left untouched when
    // nothing matches.
    for (PrimitiveType t : {PrimitiveType::Cube, PrimitiveType::Plane, PrimitiveType::Sphere, PrimitiveType::Cylinder,
                            PrimitiveType::Cone, PrimitiveType::Capsule})
        if (name == PrimitiveName(t)) {
            out = t;
            return true;
        }
    return false;
}

// Copies array by array, so an array added to Mesh must be added here too or clones will lose it.
std::shared_ptr<Mesh> Mesh::Clone() const {
    auto m = std::make_shared<Mesh>();
    m->resourceName = resourceName + " (copy)";
    m->vertices = vertices;
    m->triangles = triangles;
    m->normals = normals;
    m->colors = colors;
    m->boneIndices = boneIndices;
    return m;
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3{});
    for (size_t k = 0; k + 2 < triangles.size(); k += 3) {
        int a = triangles[k], b = triangles[k + 1], c = triangles[k + 2];
        // The cross product is left unnormalised on purpose: its length grows with the area, so
        // large triangles weigh more in a shared vertex's normal. Vertices that merely lie at the
        // same position are not merged, which keeps hard edges hard. The indices are used
        // unchecked and must already be in range.
        Vec3 f = Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += f;
        normals[b] += f;
        normals[c] += f;
    }
    for (Vec3& n : normals) n = n.normalized();
}

Vec3 Mesh::boundsMin() const {
    if (vertices.empty()) return {};
    Vec3 r = vertices[0];
    for (const Vec3& v : vertices) r = {std::min(r.x, v.x), std::min(r.y, v.y), std::min(r.z, v.z)};
    return r;
}

Vec3 Mesh::boundsMax() const {
    if (vertices.empty()) return {};
    Vec3 r = vertices[0];
    for (const Vec3& v : vertices) r = {std::max(r.x, v.x), std::max(r.y, v.y), std::max(r.z, v.z)};
    return r;
}

// A null colour and bone -1 mean that the part keeps its own.
void Mesh::Append(const Mesh& part, Vec3 position, Quat rotation, Vec3 scale) {
    Append(part, position, rotation, scale, nullptr, -1);
}

void Mesh::Append(const Mesh& part, Vec3 position, Quat rotation, Vec3 scale, const Color* color, int bone) {
    // Taken before anything is added: the part's vertex 0 will land at this index.
    const int base = static_cast<int>(vertices.size());
    // Colours or bones are kept as soon as the call, this mesh or the part brings some. Earlier
    // vertices are then filled in with white or -1, so that each array still has one entry per
    // vertex.
    const bool wantColors = color || !colors.empty() || !part.colors.empty();
    const bool wantBones = bone >= 0 || !boneIndices.empty() || !part.boneIndices.empty();
    // Normals are kept one per vertex; when either side lacks them they are computed afresh.
    const bool recalc = normals.size() != vertices.size() || part.normals.size() != part.vertices.size();
    // The recalc test has to come before this resize, which makes the counts match and would hide
    // missing normals.
    normals.resize(vertices.size());
    if (wantColors && colors.size() < vertices.size()) colors.resize(vertices.size(), Color::white());
    if (wantBones && boneIndices.size() < vertices.size()) boneIndices.resize(vertices.size(), -1);
    // Normals take the inverse scale to stay perpendicular to a stretched surface: under scale (2,
    // 1, 1) a normal along (1, 1, 0) becomes (0.5, 1, 0) before normalising. An axis scaled to 0
    // uses 0 in place of a division by zero.
    Vec3 inv{scale.x != 0 ? 1 / scale.x : 0, scale.y != 0 ? 1 / scale.y : 0, scale.z != 0 ? 1 / scale.z : 0};
    // `part` must be a different mesh, because its size is read again on each pass while this
    // mesh's vertices grow.
    for (size_t i = 0; i < part.vertices.size(); ++i) {
        vertices.push_back(position + rotation * Scale(part.vertices[i], scale));
        Vec3 n = i < part.normals.size() ? part.normals[i] : Vec3{};
        normals.push_back((rotation * Scale(n, inv)).normalized());
        if (wantColors) colors.push_back(color ? *color : (i < part.colors.size() ? part.colors[i] : Color::white()));
        if (wantBones) boneIndices.push_back(bone >= 0 ? bone : (i < part.boneIndices.size() ? part.boneIndices[i] : -1));
    }
    // An odd number of negative scales mirrors the part and reverses its winding, which the swap
    // below undoes. (-1, 1, 1) gives a negative product; (-1, -1, 1) is just a half turn and gives
    // a positive one.
    const bool mirrored = scale.x * scale.y * scale.z < 0;
    for (size_t k = 0; k + 2 < part.triangles.size(); k += 3) {
        int a = part.triangles[k] + base, b = part.triangles[k + 1] + base, c = part.triangles[k + 2] + base;
        if (mirrored) std::swap(b, c);
        triangles.insert(triangles.end(), {a, b, c});
    }
    // This covers the whole mesh, so normals that were already here are replaced too.
    if (recalc) RecalculateNormals();
}

// Throws at the first mismatch. Normals, colours and bones may be left out entirely, but when
// present they must match the vertex count, as they are looked up by vertex index.
void Mesh::Validate() const {
    if (triangles.size() % 3 != 0)
        throw FieldError("\"triangles\": " + std::to_string(triangles.size()) + " indices is not a multiple of 3");
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size())
            throw FieldError("\"triangles\"[" + std::to_string(i) + "]: index " + std::to_string(triangles[i]) +
                             " is outside the " + std::to_string(vertices.size()) + " vertices");
    if (!normals.empty() && normals.size() != vertices.size())
        throw FieldError("\"normals\": one per vertex expected");
    if (!colors.empty() && colors.size() != vertices.size()) throw FieldError("\"colors\": one per vertex expected");
    if (!boneIndices.empty() && boneIndices.size() != vertices.size())
        throw FieldError("\"bones\": one per vertex expected");
}

std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type, int segments) {
    std::shared_ptr<Mesh> m;
    switch (type) {
        case PrimitiveType::Cube: m = Cube(); break;
        case PrimitiveType::Plane: m = Plane(); break;
        // Half as many rings as segments makes the steps equal both ways: 24 segments and 12 rings
        // are 15 degrees each.
        case PrimitiveType::Sphere: m = Sphere(segments, std::max(segments / 2, 2)); break;
        case PrimitiveType::Cylinder: m = Cylinder(segments); break;
        case PrimitiveType::Cone: m = Cone(segments); break;
        case PrimitiveType::Capsule: m = Capsule(segments, std::max(segments / 2, 2)); break;
    }
    // The name leaves out the segment count; Load overwrites it with the full name that was asked
    // for.
    m->resourceName = std::string("primitive:") + PrimitiveName(type);
    return m;
}

std::shared_ptr<Mesh> Mesh::Cube() {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    for (int a = 0; a < 3; ++a) {
        for (float sgn : {1.0f, -1.0f}) {
            // The two following axes, taken cyclically, span the face: for x they are y and z.
            // Each face adds four vertices of its own, 24 in all, so that the normals stay flat
            // across it.
            Vec3 n = axes[a] * sgn, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            Vec3 c = n * 0.5f;
            int i0 = b.vert(c - u * 0.5f - v * 0.5f, n);
            int i1 = b.vert(c - u * 0.5f + v * 0.5f, n);
            int i2 = b.vert(c + u * 0.5f + v * 0.5f, n);
            int i3 = b.vert(c + u * 0.5f - v * 0.5f, n);
            b.quad(i0, i1, i2, i3, n);
        }
    }
    m->resourceName = "primitive:cube";
    return m;
}

// A one-sided unit square at height 0, facing up.
std::shared_ptr<Mesh> Mesh::Plane() {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    Vec3 n = Vec3::up();
    int i0 = b.vert({-0.5f, 0, -0.5f}, n), i1 = b.vert({-0.5f, 0, 0.5f}, n);
    int i2 = b.vert({0.5f, 0, 0.5f}, n), i3 = b.vert({0.5f, 0, -0.5f}, n);
    b.quad(i0, i1, i2, i3, n);
    m->resourceName = "primitive:plane";
    return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(int segments, int rings) {
    // With a single ring there would be just the two poles and no surface between them.
    rings = std::max(rings, 2);
    std::vector<std::pair<float, float>> rows;
    for (int i = 0; i <= rings; ++i) rows.push_back({kPi * static_cast<float>(i) / static_cast<float>(rings), 0.0f});
    auto m = latitudeGrid(segments, rows);
    m->resourceName = "primitive:sphere";
    return m;
}

std::shared_ptr<Mesh> Mesh::Capsule(int segments, int rings) {
    rings = std::max(rings + (rings % 2), 2);  // even, so the equator is a row
    std::vector<std::pair<float, float>> rows;
    // The equator row is added twice, raised by 0.5 here and lowered by 0.5 in the next loop. The
    // band between the two copies becomes the straight wall, so the capsule is 2 high with radius
    // 0.5. 12 rings give 7 + 7 rows.
    for (int i = 0; i <= rings / 2; ++i) rows.push_back({kPi * static_cast<float>(i) / static_cast<float>(rings), 0.5f});
    for (int i = rings / 2; i <= rings; ++i)
        rows.push_back({kPi * static_cast<float>(i) / static_cast<float>(rings), -0.5f});
    auto m = latitudeGrid(segments, rows);
    m->resourceName = "primitive:capsule";
    return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(int segments) {
    segments = std::max(segments, 3);
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    // Each step round adds a bottom and then a top vertex, so even indices are at the bottom and
    // odd ones at the top.
    int stride = 2;
    int first = static_cast<int>(m->vertices.size());
    for (int j = 0; j <= segments; ++j) {
        float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
        Vec3 n{std::cos(phi), 0, std::sin(phi)};
        b.vert(n * 0.5f + Vec3{0, -0.5f, 0}, n);
        b.vert(n * 0.5f + Vec3{0, 0.5f, 0}, n);
    }
    for (int j = 0; j < segments; ++j) {
        int a = first + j * stride;
        Vec3 out = centroid(*m, a, a + 1, a + 3);
        // The centroid of one triangle lies above mid-height, since two of its corners are at the
        // top; dropping y makes the direction purely sideways.
        out.y = 0;
        b.quad(a, a + 1, a + 3, a + 2, out);
    }
    cap(b, segments, 0.5f, 0.5f, Vec3::up());
    cap(b, segments, -0.5f, 0.5f, Vec3::down());
    m->resourceName = "primitive:cylinder";
    return m;
}

std::shared_ptr<Mesh> Mesh::Cone(int segments) {
    segments = std::max(segments, 3);
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    // Side normals lean up by the slope (radius 0.5 over height 1).
    const float slope = 0.5f;
    for (int j = 0; j < segments; ++j) {
        float p0 = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
        float p1 = 2.0f * kPi * static_cast<float>(j + 1) / static_cast<float>(segments);
        float pm = (p0 + p1) * 0.5f;
        // (1, 0.5) is perpendicular to the side's line (-0.5, 1) from rim to tip: -0.5 + 0.5 = 0.
        Vec3 n0 = Vec3{std::cos(p0), slope, std::sin(p0)}.normalized();
        Vec3 n1 = Vec3{std::cos(p1), slope, std::sin(p1)}.normalized();
        Vec3 nm = Vec3{std::cos(pm), slope, std::sin(pm)}.normalized();
        int a = b.vert({0.5f * std::cos(p0), -0.5f, 0.5f * std::sin(p0)}, n0);
        int c = b.vert({0.5f * std::cos(p1), -0.5f, 0.5f * std::sin(p1)}, n1);
        // Each side gets its own tip vertex, as one shared tip could not hold a normal that suits
        // all sides. It uses the angle halfway between the side's two rim points.
        int apex = b.vert({0, 0.5f, 0}, nm);
        b.tri(a, apex, c, Vec3{std::cos(pm), 0, std::sin(pm)});
    }
    cap(b, segments, -0.5f, 0.5f, Vec3::down());
    m->resourceName = "primitive:cone";
    return m;
}

namespace {

// `what` is the JSON key and serves the error messages, which also give the index of the bad
// entry.
std::vector<Vec3> readVec3s(const Json& j, const char* what) {
    if (!j.is_array()) throw FieldError(std::string("\"") + what + "\": expected an array of [x, y, z]");
    std::vector<Vec3> out;
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        try {
            out.push_back(ReadVec3(j[i]));
        } catch (const FieldError& e) {
            throw FieldError(std::string("\"") + what + "\"[" + std::to_string(i) + "]: " + e.what());
        }
    }
    return out;
}

std::vector<int> readInts(const Json& j, const char* what) {
    if (!j.is_array()) throw FieldError(std::string("\"") + what + "\": expected an array of whole numbers");
    std::vector<int> out;
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number_integer())
            throw FieldError(std::string("\"") + what + "\"[" + std::to_string(i) + "]: expected a whole number");
        out.push_back(j[i].get<int>());
    }
    return out;
}

// Throws on the first key outside the list; "$comment" is accepted everywhere.
void checkKeys(const Json& j, std::initializer_list<const char*> allowed) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = it.key() == "$comment";
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) throw FieldError("unknown key \"" + it.key() + "\"");
    }
}

// Reads a mesh either from "parts" or from plain arrays. `depth` counts parts nested inside one
// document and starts again at 0 for each file. `all` may be null, in which case a part that names
// another mesh is an error.
std::shared_ptr<Mesh> fromJson(const Json& j, Resources* all, int depth) {
    if (!j.is_object()) throw FieldError("a mesh is a JSON object");
    if (depth > 8) throw FieldError("meshes include each other too deeply");
    auto m = std::make_shared<Mesh>();
    if (j.contains("parts")) {
        // Deeper levels skip this check because the calling level has already checked the part's
        // keys, against a wider list that mixes placement and mesh data.
        if (depth == 0) checkKeys(j, {"parts"});
        const Json& parts = j["parts"];
        if (!parts.is_array()) throw FieldError("\"parts\": expected an array");
        for (size_t i = 0; i < parts.size(); ++i) {
            const Json& p = parts[i];
            std::string where = "\"parts\"[" + std::to_string(i) + "]";
            try {
                if (!p.is_object()) throw FieldError("expected an object");
                checkKeys(p, {"primitive", "segments", "mesh", "position", "euler", "rotation", "scale", "color", "bone",
                              "vertices", "triangles", "normals", "colors", "bones", "parts"});
                // The source is chosen in this order: a primitive, a named mesh, and otherwise the
                // part's own data, read by recursion.
                std::shared_ptr<Mesh> part;
                if (p.contains("primitive")) {
                    PrimitiveType t;
                    if (!p["primitive"].is_string() || !PrimitiveFromName(p["primitive"].get<std::string>(), t))
                        throw FieldError("\"primitive\": expected one of cube, plane, sphere, cylinder, cone, capsule");
                    int seg = 24;
                    if (p.contains("segments")) {
                        if (!p["segments"].is_number_integer() || p["segments"].get<int>() < 3 ||
                            p["segments"].get<int>() > 256)
                            throw FieldError("\"segments\": expected a whole number from 3 to 256");
                        seg = p["segments"].get<int>();
                    }
                    part = Mesh::Primitive(t, seg);
                } else if (p.contains("mesh")) {
                    if (!p["mesh"].is_string()) throw FieldError("\"mesh\": expected a mesh name");
                    std::string name = p["mesh"].get<std::string>();
                    if (!all) throw FieldError("\"mesh\": no resources to look up \"" + name + "\"");
                    part = all->get<Mesh>(name);
                    if (!part) throw FieldError("\"mesh\": unknown mesh \"" + name + "\"");
                } else {
                    part = fromJson(p, all, depth + 1);
                }
                Vec3 pos = p.contains("position") ? ReadVec3(p["position"]) : Vec3{};
                // "euler" wins when both kinds of rotation are given; with neither the part is not
                // turned.
                Quat rot = p.contains("euler") ? Euler(ReadVec3(p["euler"]))
                                               : (p.contains("rotation") ? ReadQuat(p["rotation"]) : Quat{});
                Vec3 scale = p.contains("scale") ? ReadVec3(p["scale"]) : Vec3::one();
                Color col;
                bool hasCol = p.contains("color");
                if (hasCol) col = ReadColor(p["color"]);
                // -1 tells Append to keep whatever bones the part brings.
                int bone = -1;
                if (p.contains("bone")) {
                    if (!p["bone"].is_number_integer() || p["bone"].get<int>() < 0)
                        throw FieldError("\"bone\": expected a whole number from 0");
                    bone = p["bone"].get<int>();
                }
                m->Append(*part, pos, rot, scale, hasCol ? &col : nullptr, bone);
            } catch (const FieldError& e) {
                // Each level puts its position in front, so a nested error reads from the outside
                // in, such as "parts"[1]: "parts"[0]: and then the cause.
                throw FieldError(where + ": " + e.what());
            }
        }
        // An empty "parts" array is accepted and gives an empty mesh.
        return m;
    }
    if (depth == 0) checkKeys(j, {"vertices", "triangles", "normals", "colors", "bones"});
    if (!j.contains("vertices") || !j.contains("triangles"))
        throw FieldError("a mesh needs \"vertices\" and \"triangles\", or \"parts\"");
    m->vertices = readVec3s(j["vertices"], "vertices");
    m->triangles = readInts(j["triangles"], "triangles");
    if (j.contains("normals")) m->normals = readVec3s(j["normals"], "normals");
    if (j.contains("colors")) {
        if (!j["colors"].is_array()) throw FieldError("\"colors\": expected an array");
        for (size_t i = 0; i < j["colors"].size(); ++i) {
            try {
                m->colors.push_back(ReadColor(j["colors"][i]));
            } catch (const FieldError& e) {
                throw FieldError("\"colors\"[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
    if (j.contains("bones")) m->boneIndices = readInts(j["bones"], "bones");
    // Must come before RecalculateNormals, which uses the indices without checking them.
    m->Validate();
    if (m->normals.empty()) m->RecalculateNormals();
    return m;
}

}  // namespace

// Has no resources to search, so parts that name other meshes are refused.
std::shared_ptr<Mesh> Mesh::FromJson(const Json& j) { return fromJson(j, nullptr, 0); }

// A name that cannot be resolved gives null, while a file that is found but has bad content throws
// a FieldError that begins with its path.
std::shared_ptr<Resource> Mesh::Load(const std::string& name, Resources& all) {
    const std::string prefix = "primitive:";
    if (name.compare(0, prefix.size(), prefix) == 0) {
        std::string rest = name.substr(prefix.size());
        int seg = 24;
        // "primitive:sphere:32" leaves "sphere:32", which splits into the type "sphere" and 32
        // segments. Without a second colon the count stays 24, the same default that parts use.
        auto colon = rest.find(':');
        if (colon != std::string::npos) {
            try {
                // stoi throws when there is no number or it does not fit an int.
                seg = std::stoi(rest.substr(colon + 1));
            } catch (const std::exception&) {
                return nullptr;
            }
            rest.resize(colon);
            // The same limits apply to "segments" in a part.
            if (seg < 3 || seg > 256) return nullptr;
        }
        PrimitiveType t;
        if (!PrimitiveFromName(rest, t)) return nullptr;
        auto m = Primitive(t, seg);
        m->resourceName = name;
        return m;
    }
    std::string path = AssetFiles::Find(all.assetsDir, "meshes", name, {".json"});
    if (path.empty()) return nullptr;
    // A composed mesh that includes itself, directly or through others, is an error, not a hang.
    static std::set<std::string> loading;
    if (loading.count(path)) throw FieldError(path + ": the mesh includes itself");
    // The path is taken out again both on success and when a FieldError passes through, so loading
    // the same mesh later is not mistaken for a loop.
    loading.insert(path);
    try {
        Json j = AssetFiles::ReadJson(path);
        // Named parts are looked up through `all` and can lead back into Load for another file,
        // which is why the path has to be in the set by now.
        auto m = fromJson(j, &all, 0);
        m->resourceName = name;
        loading.erase(path);
        return m;
    } catch (const FieldError& e) {
        loading.erase(path);
        std::string msg = e.what();
        // A message that already starts with this path is passed on unchanged, so the path does
        // not appear twice. An error from an included mesh starts with the part's position instead
        // and gets this file's path in front.
        if (msg.compare(0, path.size(), path) == 0) throw;
        throw FieldError(path + ": " + msg);
    }
}

}  // namespace bl
