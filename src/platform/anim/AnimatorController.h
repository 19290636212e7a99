#pragma once
// The states and transitions an Animator runs, shared by every animator that names it.
// JSON (a file assets/animators/<name>.json, or written inline as the animator's "controller"):
//   {"states": [{"name": "Idle", "layer": 0, "clip": {...}, "speed": 1, "next": "Idle",
//                "default": true}, ...],
//    "transitions": [{"from": "Idle", "to": "Wave", "trigger": "Wave"},
//                    {"from": "*", "to": "Aim", "bool": "TakeAim", "value": true}],
//    "bools": {"TakeAim": false}}
// A layer's default state is the one marked "default", else its first state. "next" is where a
// state without a looping clip goes once its clip has run its length. A transition "from" "*"
// leaves any state of the target's layer (but a bool transition never restarts the state it
// leads to). Transitions are tried in file order; the first whose condition holds is taken.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/FieldCodec.h"
#include "platform/Resource.h"
#include "platform/anim/AnimationClip.h"

namespace bl {

class AnimatorController : public Resource {
public:
    static constexpr const char* kKind = "animator";

    struct State {
        std::string name;
        int layer = 0;
        AnimationClip clip;
        float speed = 1;
        std::string next;
    };
    struct Transition {
        std::string from;  // a state name, or "*" for any state of the target's layer
        std::string to;
        std::string trigger;  // taken when this trigger is set (and consumes it)
        std::string boolName;  // or taken while this bool has boolValue
        bool boolValue = true;
        int toIndex = -1;
    };

    std::vector<State> states;
    std::vector<Transition> transitions;
    std::map<std::string, bool> bools;  // declared booleans and their start values
    std::vector<int> defaults;          // default state index per layer (-1: empty layer)

    int layerCount() const { return static_cast<int>(defaults.size()); }
    // The state of that name on the layer (any layer when layer < 0); -1 when there is none.
    int findState(const std::string& name, int layer) const;

    // Throws FieldError naming the field.
    static std::shared_ptr<AnimatorController> FromJson(const Json& j);
    static std::shared_ptr<Resource> Load(const std::string& name, Resources& all);
};

// An animator's controller field: a controller name, or the controller written inline.
template <>
struct FieldCodec<std::shared_ptr<AnimatorController>> {
    static const char* kind() { return "animator"; }
    static void read(std::shared_ptr<AnimatorController>& v, const Json& j, LoadCtx& ctx) {
        if (j.is_null()) {
            v.reset();
        } else if (j.is_object()) {
            v = AnimatorController::FromJson(j);
            v->resourceName = "(inline)";
        } else if (j.is_string()) {
            v = std::dynamic_pointer_cast<AnimatorController>(ctx.resource(AnimatorController::kKind, j.get<std::string>()));
            if (!v) throw FieldError("unknown animator \"" + j.get<std::string>() + "\"");
        } else {
            detail::badType("an animator name or an inline controller", j);
        }
    }
    static Json write(const std::shared_ptr<AnimatorController>& v, DumpCtx&) {
        return v ? Json(v->resourceName) : Json();
    }
    static void copy(const std::shared_ptr<AnimatorController>& s, std::shared_ptr<AnimatorController>& d, const Remap&) {
        d = s;
    }
};

}  // namespace bl
