#pragma once
// The project's physics layers: 32 layers (a scene object's `layer`), which pairs of layers
// touch each other, which layers capsule movers pass through, and which layers ray casts skip
// by default. Read from assets/physics/layers.json (see docs/physics.md).
#include <array>
#include <cstdint>
#include <string>

#include "platform/FieldCodec.h"

namespace bl {

class PhysicsLayers {
public:
    static constexpr int kCount = 32;

    PhysicsLayers();  // every layer touches every other; nothing is passed through

    // Replaces the settings with those of the file. Throws std::runtime_error naming the file
    // and the entry when it is broken (the settings are then unchanged).
    void Load(const std::string& path);
    void LoadJson(const Json& doc, const std::string& file);

    bool Collide(int a, int b) const { return (mask_[a & 31] >> (b & 31)) & 1u; }
    uint32_t CollisionMask(int layer) const { return mask_[layer & 31]; }
    void SetCollide(int a, int b, bool on);
    // Solid colliders on these layers neither block nor touch capsule movers.
    bool MoverPassesThrough(int layer) const { return (moverPassThrough_ >> (layer & 31)) & 1u; }
    uint32_t moverPassThroughMask() const { return moverPassThrough_; }
    // The mask ray casts use when none is given: every layer not marked "raycastIgnore".
    uint32_t defaultRaycastMask() const { return defaultRaycast_; }

    // -1 when no layer has that name.
    int NameToLayer(const std::string& name) const;
    const std::string& LayerName(int layer) const { return names_[layer & 31]; }

private:
    int parseLayer(const Json& j, const std::string& file, const std::string& where) const;
    std::array<uint32_t, kCount> mask_;
    std::array<std::string, kCount> names_;
    uint32_t moverPassThrough_ = 0;
    uint32_t defaultRaycast_ = 0xffffffffu;
};

}  // namespace bl
