#pragma once
// A model composed from primitives, written as a mesh file (assets/meshes/<name>.json, the
// {"parts": [...]} form the mesh loader composes): each part a primitive placed, rotated,
// scaled and coloured, optionally bound to a bone of a skinned figure.
//
//   MeshRecipe tree;
//   tree.add("cylinder", {0, 1, 0}, {0.3f, 2, 0.3f}, Hex("#7a5230"), 8);
//   tree.add("cone", {0, 3, 0}, {2, 3, 2}, Hex("#2f8f3a"), 10);
//   w.json("meshes/Tree.json", tree.json());
#include <string>
#include <vector>

#include "common/JsonValues.h"

namespace contentgen {

class MeshRecipe {
public:
    struct Part {
        std::string primitive;  // cube, plane, sphere, cylinder, cone, capsule
        bl::Vec3 position;
        bl::Vec3 scale{1, 1, 1};
        bl::Vec3 euler;
        bl::Color color = bl::Color::white();
        int segments = 0;  // 0: the primitive's default (24); cubes and planes ignore it
        int bone = -1;
    };

    MeshRecipe& add(const std::string& primitive, bl::Vec3 position, bl::Vec3 scale, bl::Color color,
                    int segments = 0, bl::Vec3 euler = {}, int bone = -1);
    MeshRecipe& add(const Part& p);
    // Every part of another recipe, moved by offset (and bound to a bone when given).
    MeshRecipe& append(const MeshRecipe& other, bl::Vec3 offset = {}, int bone = -1);

    const std::vector<Part>& parts() const { return parts_; }
    // Triangles of the composed mesh (what a burst into cubes walks through).
    int triangleCount() const;
    Json json() const;

private:
    std::vector<Part> parts_;
};

}  // namespace contentgen
