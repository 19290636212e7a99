#pragma once
// An animation clip: keyframe tracks that drive properties of the animated object or of a named
// descendant ("Body/Arm": child names, one per level; "" is the object itself). Values are
// interpolated linearly between keys and held before the first and after the last key.
//
// Properties and their values per key:
//   position [x, y, z]  rotation [x, y, z] (Euler degrees)  scale [x, y, z]   (local transform)
//   color [r, g, b(, a)] and alpha [a]   of the Image, TextLabel and SpriteRenderer on the target
//   fill [amount]                        of the Image (kept in [0, 1])
//   anchoredPosition [x, y]              of the UIRect
//   active [0 or 1]                      the target's own active flag (stepped, not interpolated)
// JSON: {"length": 1.0, "loop": true, "tracks": [{"path": "Star1", "property": "scale",
//        "keys": [[0, 1, 1, 1], [0.5, 1.3, 1.3, 1.3], [1, 1, 1, 1]]}]}
// "length" defaults to the last key's time.
#include <string>
#include <vector>

#include "platform/FieldCodec.h"
#include "platform/Object.h"

namespace bl {

class GameObject;

class AnimationClip {
public:
    enum class Property { Position, Rotation, Scale, Color, Alpha, Fill, AnchoredPosition, Active };
    struct Key {
        float time = 0;
        float v[4] = {0, 0, 0, 1};
    };
    struct Track {
        std::string path;
        Property property = Property::Position;
        std::vector<Key> keys;
        // The value at time t (keys sorted by time).
        void sample(float t, float out[4]) const;
    };

    float length = 0;
    bool loop = false;
    std::vector<Track> tracks;

    // Clip time for an elapsed state time: wrapped when looping, else held in [0, length].
    float clipTime(float elapsed) const;
    // The objects a clip's tracks drive under one root, found once and kept while they stay
    // where their paths say (looked up again after a rename, a move in the hierarchy or a
    // destruction). Owned by whoever applies the clip to the same root frame after frame.
    struct Binding {
        const AnimationClip* clip = nullptr;
        const GameObject* root = nullptr;
        std::vector<Ref<GameObject>> targets;
    };
    // Writes every track's value at clip time t onto the object (or its descendants); with a
    // binding, the targets found last time are reused.
    void Apply(GameObject& root, float t, Binding* binding = nullptr) const;

    static const char* PropertyName(Property p);
    static bool PropertyFromName(const std::string& s, Property& out);
    // Throws FieldError naming the field.
    static AnimationClip FromJson(const Json& j);
};

}  // namespace bl
