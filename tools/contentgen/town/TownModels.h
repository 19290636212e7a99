#pragma once
// The town's models, composed from primitives and written as mesh files (assets/meshes/),
// and the town's materials (assets/materials/). Low-poly and colourful so they read on a
// phone screen; trees and police cars keep to a few hundred triangles, since a burst turns
// every fourth triangle into a cube.
#include <string>

#include "AssetWriter.h"
#include "common/MeshRecipe.h"
#include "town/TownLayout.h"

namespace contentgen {

class TownModels {
public:
    // Models every world shares: police car, car wash, ring rim, coin, emojis, banana, the bus
    // body and wheel, the figure; and the town's materials.
    static void WriteShared(AssetWriter& w);
    // One world's models: its ground, streets, buildings (each building gets its mesh name)
    // and trees. Worlds sharing a world number (World1 and Stage1Loop) share these files: with
    // `write` false only the building mesh names are assigned.
    static void WriteWorld(AssetWriter& w, TownLayout& layout, bool write = true);

    static std::string GroundMesh(int world) { return "W" + std::to_string(world) + "_Ground"; }
    static std::string StreetsMesh(int world) { return "W" + std::to_string(world) + "_Streets"; }
    static std::string CarWashMesh(int world) { return "W" + std::to_string(world) + "_CarWash"; }
    static std::string TreeMesh(int world, int variant) {
        return "W" + std::to_string(world) + "_Tree" + std::to_string(variant + 1);
    }

    static MeshRecipe Tree(const Theme& t, int variant);
    static MeshRecipe PoliceCar();
    static MeshRecipe CarWash(float length, float width);
    static MeshRecipe RingRim(float radius);
    static MeshRecipe Coin();
    static MeshRecipe EmojiCop();
    static MeshRecipe EmojiAngry();
    static MeshRecipe Banana();
    static MeshRecipe BusBody();
    static MeshRecipe BusWheel();
    static MeshRecipe Building(const Theme& t, const TownLayout::Building& b, float meshW, float meshD);
    static MeshRecipe Streets(const TownLayout& layout);
    static MeshRecipe Ground(const TownLayout& layout);

    static constexpr float kRingRadius = 4;
    // Height of a tree's solid part (its collider) and of a police car body.
    static constexpr float kTreeHeight = 3.2f;
};

}  // namespace contentgen
