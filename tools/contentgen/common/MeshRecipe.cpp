/*
 * Collects primitives in a list and turns that list into the JSON of a mesh file. Adding copies a
 * part to the end and returns the recipe, so calls chain, and append does the same with another
 * recipe's parts. The JSON leaves out position, rotation, scale and bone where they equal the
 * part's defaults.
 */
#include "common/MeshRecipe.h"

#include "platform/render/Mesh.h"

namespace contentgen {

MeshRecipe& MeshRecipe::add(const std::string& primitive, bl::Vec3 position, bl::Vec3 scale, bl::Color color,
                            int segments, bl::Vec3 euler, int bone) {
    Part p;
    p.primitive = primitive;
    p.position = position;
    p.scale = scale;
    p.color = color;
    p.segments = segments;
    p.euler = euler;
    p.bone = bone;
    return add(p);
}

MeshRecipe& MeshRecipe::add(const Part& p) {
    parts_.push_back(p);
    return *this;
}

MeshRecipe& MeshRecipe::append(const MeshRecipe& other, bl::Vec3 offset, int bone) {
    // The other recipe must not be this one: push_back may move the vector the loop walks.
    for (Part p : other.parts_) {
        p.position += offset;
        if (bone >= 0) p.bone = bone;
        parts_.push_back(p);
    }
    return *this;
}

int MeshRecipe::triangleCount() const {
    size_t n = 0;
    for (const Part& p : parts_) {
        bl::PrimitiveType t;
        // A name that is no known primitive adds no triangles.
        if (!bl::PrimitiveFromName(p.primitive, t)) continue;
        n += bl::Mesh::Primitive(t, p.segments > 0 ? p.segments : 24)->triangleCount();
    }
    return static_cast<int>(n);
}

Json MeshRecipe::json() const {
    Json parts = Json::array();
    for (const Part& p : parts_) {
        Json j = {{"primitive", p.primitive}};
        if (p.segments > 0 && p.primitive != "cube" && p.primitive != "plane") j["segments"] = p.segments;
        if (p.position != bl::Vec3{}) j["position"] = Vec(p.position);
        if (p.euler != bl::Vec3{}) j["euler"] = Vec(p.euler);
        if (p.scale != bl::Vec3::one()) j["scale"] = Vec(p.scale);
        j["color"] = Col(p.color);
        if (p.bone >= 0) j["bone"] = p.bone;
        parts.push_back(std::move(j));
    }
    return Json{{"parts", std::move(parts)}};
}

}  // namespace contentgen
