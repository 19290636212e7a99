#pragma once
// Runs an AnimatorController on its object: one current state per layer, advanced every frame by
// the AnimationSystem (after the timed routines, before the late-frame hooks) in game time
// (frozen while the time scale is 0) unless unscaledTime is set.
//
// Rules the game relies on:
//  - Enabling the animator (or activating its object) starts every layer's default state from
//    its beginning; disabling it freezes the pose where it is (nothing is reset).
//  - Play(state, layer, normalizedTime) jumps to that state at that fraction of its clip; the
//    pose is written in the same frame's animation pass, without advancing.
//  - A state whose clip does not loop holds its last pose; with a "next" state it writes that
//    last pose once and then moves on to "next".
//  - SetTrigger sets a trigger until a transition consumes it (or ResetTrigger clears it).
//    A trigger set while the animator is disabled is kept, not lost: it waits, and the first
//    update after the animator is enabled again (from the default state) consumes it if a
//    transition uses it. Booleans likewise keep their values while disabled.
//  - An unknown state name in Play is reported in the error log and changes nothing.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/anim/AnimatorController.h"

namespace bl {

// The triggers set on an animator, in name order. A trigger cleared leaves its string behind for
// the next one set, so setting and consuming triggers again and again allocates nothing.
class TriggerSet {
public:
    bool contains(std::string_view name) const;
    void insert(std::string_view name);
    bool erase(std::string_view name);
    // Room for n names of up to `longest` characters, made before play needs it.
    void prepare(size_t n, size_t longest);
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const std::string* begin() const { return names_.data(); }
    const std::string* end() const { return names_.data() + count_; }

private:
    const std::string* lowerBound(std::string_view name) const;
    std::vector<std::string> names_;  // [0, count_) set, in order; the rest kept for reuse
    size_t count_ = 0;
};

// The parameters of one animator (dumped as {"bools": {...}, "triggers": [...]}).
struct AnimatorParameters {
    std::map<std::string, bool> bools;
    TriggerSet triggers;
};

template <>
struct FieldCodec<AnimatorParameters> {
    static const char* kind() { return "animator parameters"; }
    static void read(AnimatorParameters& v, const Json& j, LoadCtx&) {
        if (!j.is_object()) detail::badType("{\"bools\": {...}, \"triggers\": [...]}", j);
        v = {};
        if (j.contains("bools"))
            for (auto it = j["bools"].begin(); it != j["bools"].end(); ++it)
                if (it.value().is_boolean()) v.bools[it.key()] = it.value().get<bool>();
        if (j.contains("triggers"))
            for (const Json& t : j["triggers"])
                if (t.is_string()) v.triggers.insert(t.get_ref<const std::string&>());
    }
    static Json write(const AnimatorParameters& v, DumpCtx&) {
        Json b = Json::object();
        for (auto& [k, x] : v.bools) b[k] = x;
        Json t = Json::array();
        for (auto& x : v.triggers) t.push_back(x);
        return Json{{"bools", b}, {"triggers", t}};
    }
    static void copy(const AnimatorParameters& s, AnimatorParameters& d, const Remap&) { d = s; }
};

class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1;
    bool unscaledTime = false;

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const { return params_.triggers.contains(name); }
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void Play(const std::string& state, int layer = 0, float normalizedTime = 0);

    // The current state's name on a layer ("" when none) and how far through its clip it is.
    std::string currentState(int layer = 0) const;
    float normalizedTime(int layer = 0) const;
    bool IsInState(const std::string& state, int layer = 0) const { return currentState(layer) == state; }

    // One animation step (the AnimationSystem calls it for every active, enabled animator).
    void Advance(float dt);

    // Makes room for what playing the controller needs; the AnimationSystem calls it for every
    // animator of the scene, active or not, so that switching one on later allocates nothing.
    void prepare();

    void OnCreate() override;
    void OnEnable() override;

    BL_COMPONENT(Animator)

private:
    struct Layer {
        int state = -1;
        float time = 0;  // seconds into the state
        bool fresh = true;  // just entered: sampled at its time without advancing
        AnimationClip::Binding binding;  // the objects the state's clip drives
    };
    void restart();
    void syncDump();
    void enter(Layer& l, int state, float time);

    std::vector<Layer> layers_;
    const AnimatorController* layersOf_ = nullptr;
    const AnimatorController* preparedFor_ = nullptr;
    AnimatorParameters params_;
    std::string state_;     // layer 0's state, for the dump
    float stateTime_ = 0;   // layer 0's time in seconds, for the dump
};

}  // namespace bl
