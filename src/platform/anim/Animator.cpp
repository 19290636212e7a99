/*
 * Plays an AnimatorController's states on one object, each layer keeping its own state and time.
 * Advance moves a layer's time on, takes at most one transition for it, follows a finished state
 * to its next one, and has the clip write the pose. Triggers and booleans wait in params_ until
 * Advance reads them, and all layers share them. layers_ is valid only for the controller noted in
 * layersOf_, so Play and Advance call restart when the controller has changed. Room for layers,
 * bindings and trigger names is made ahead by prepare.
 */
#include "platform/anim/Animator.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/anim/AnimationSystem.h"

namespace bl {

// Binary search over the set names only, not the spares. Returns the name's place or the place
// where it belongs, which may be end().
const std::string* TriggerSet::lowerBound(std::string_view name) const {
    return std::lower_bound(names_.data(), names_.data() + count_, name,
                            [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
}

bool TriggerSet::contains(std::string_view name) const {
    const std::string* at = lowerBound(name);
    return at != end() && *at == name;
}

void TriggerSet::insert(std::string_view name) {
    const std::string* found = lowerBound(name);
    if (found != end() && *found == name) return;
    // Kept as an index because emplace_back below may move the strings and leave found dangling.
    const size_t pos = static_cast<size_t>(found - names_.data());
    if (count_ == names_.size()) names_.emplace_back(name);
    else names_[count_].assign(name);  // a spare string: its storage is reused
    // The new name sits just past the set ones and is rotated into place: with a, c set, adding b
    // gives a, c, b and then a, b, c.
    std::rotate(names_.begin() + static_cast<std::ptrdiff_t>(pos), names_.begin() + static_cast<std::ptrdiff_t>(count_),
                names_.begin() + static_cast<std::ptrdiff_t>(count_) + 1);
    ++count_;
}

// Tells whether the name was set, so Advance can test and consume a trigger in one call. Erasing a
// from a, b, c leaves b, c set and a behind them as a spare.
bool TriggerSet::erase(std::string_view name) {
    const std::string* found = lowerBound(name);
    if (found == end() || *found != name) return false;
    const auto at = names_.begin() + (found - names_.data());
    std::rotate(at, at + 1, names_.begin() + static_cast<std::ptrdiff_t>(count_));  // to the spares
    --count_;
    return true;
}

void TriggerSet::prepare(size_t n, size_t longest) {
    if (names_.size() < n) names_.resize(n);
    // Only the spares are given room; names already set are left as they are.
    for (size_t i = count_; i < names_.size(); ++i) names_[i].reserve(longest);
}

void Animator::SetTrigger(const std::string& name) { params_.triggers.insert(name); }
void Animator::ResetTrigger(const std::string& name) { params_.triggers.erase(name); }
void Animator::SetBool(const std::string& name, bool value) { params_.bools[name] = value; }

// A value set on this animator hides the controller's default, and a name known to neither reads
// as false. Reading adds no entry to the map.
bool Animator::GetBool(const std::string& name) const {
    auto it = params_.bools.find(name);
    if (it != params_.bools.end()) return it->second;
    if (controller) {
        auto d = controller->bools.find(name);
        if (d != controller->bools.end()) return d->second;
    }
    return false;
}

// The binding is left alone: Apply resets it by itself when the new state plays another clip.
void Animator::enter(Layer& l, int state, float time) {
    l.state = state;
    l.time = time;
    l.fresh = true;
}

// Makes room for what playing the controller needs (layers, their bindings, its triggers), so
// that neither enabling the animator nor a state change nor a trigger allocates mid-level.
void Animator::prepare() {
    if (!controller || preparedFor_ == controller.get()) return;
    preparedFor_ = controller.get();
    const AnimatorController& c = *controller;
    // Only grows here; restart sets the exact count, which may be smaller.
    if (layers_.size() < static_cast<size_t>(c.layerCount())) layers_.resize(static_cast<size_t>(c.layerCount()));
    for (const auto& st : c.states) {
        state_.reserve(st.name.size());
        // All states of a layer share one binding, and reserve never shrinks, so it ends up with
        // room for the clip with the most tracks.
        if (st.layer >= 0 && st.layer < c.layerCount()) layers_[static_cast<size_t>(st.layer)].binding.targets.reserve(st.clip.tracks.size());
    }
    size_t triggers = 0, longest = 0;
    for (const auto& t : c.transitions)
        if (!t.trigger.empty()) {
            // Counts transitions, not distinct names, so a trigger used by two of them gets room
            // twice: an upper bound is enough.
            ++triggers;
            longest = std::max(longest, t.trigger.size());
        }
    params_.triggers.prepare(triggers, longest);
}

void Animator::restart() {
    layersOf_ = controller.get();
    // The layers are kept, not rebuilt: their bindings stay (checked again when used).
    prepare();
    // Without a controller there are no layers, so the loop below never touches the null pointer.
    layers_.resize(controller ? static_cast<size_t>(controller->layerCount()) : 0);
    for (size_t i = 0; i < layers_.size(); ++i) enter(layers_[i], controller->defaults[i], 0);
    syncDump();
}

void Animator::syncDump() {
    if (!layers_.empty() && controller && layers_[0].state >= 0) {
        state_ = controller->states[layers_[0].state].name;
        stateTime_ = layers_[0].time;
    } else {
        state_.clear();
        stateTime_ = 0;
    }
}

void Animator::OnCreate() { prepare(); }

void Animator::OnEnable() {
    engine().systemOrCreate<AnimationSystem>();
    // Restarts the layers but leaves params_ alone, so triggers and booleans set while disabled
    // survive.
    restart();
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    // Must come first, or the layer index would be checked against the previous controller's
    // layers.
    if (layersOf_ != controller.get()) restart();
    int s = controller ? controller->findState(state, layer) : -1;
    if (s < 0 || layer < 0 || layer >= static_cast<int>(layers_.size())) {
        engine().log().error("animator on \"" + name() + "\": no state \"" + state + "\" on layer " + std::to_string(layer));
        return;
    }
    float len = controller->states[s].clip.length;
    // A fraction of 0.5 in a 2-second clip starts at 1 second.
    enter(layers_[layer], s, normalizedTime * len);
    syncDump();
}

std::string Animator::currentState(int layer) const {
    if (!controller || layer < 0 || layer >= static_cast<int>(layers_.size()) || layers_[layer].state < 0) return "";
    return controller->states[layers_[layer].state].name;
}

float Animator::normalizedTime(int layer) const {
    if (!controller || layer < 0 || layer >= static_cast<int>(layers_.size()) || layers_[layer].state < 0) return 0;
    float len = controller->states[layers_[layer].state].clip.length;
    // The layer's time is not wrapped, so a looping state goes past 1: 5 seconds into a 2-second
    // clip gives 2.5.
    return len > 0 ? layers_[layer].time / len : 0;
}

void Animator::Advance(float dt) {
    if (!controller) return;
    if (layersOf_ != controller.get()) restart();
    const AnimatorController& c = *controller;
    // Layers write in index order, so where two drive the same property the higher one wins.
    for (size_t li = 0; li < layers_.size(); ++li) {
        Layer& l = layers_[li];
        if (l.state < 0) continue;
        // A fresh layer skips one step, so a state entered by Play or restart is first shown at
        // exactly its start time.
        if (!l.fresh) l.time += dt * speed * c.states[l.state].speed;
        l.fresh = false;
        // Transitions, in order; the first that holds is taken.
        for (const auto& t : c.transitions) {
            // A transition belongs to the layer of its target state.
            if (c.states[t.toIndex].layer != static_cast<int>(li)) continue;
            if (t.from != "*" && t.from != c.states[l.state].name) continue;
            bool take = false;
            if (!t.trigger.empty()) {
                // Reached only once layer and source state match, so a trigger no transition can
                // use yet stays set. Consuming it hides it from later transitions and layers.
                take = params_.triggers.erase(t.trigger);
            } else {
                // Without the toIndex test, a "*" transition would enter its own state again every
                // frame while the boolean holds. A trigger may restart the current state.
                take = GetBool(t.boolName) == t.boolValue && t.toIndex != l.state;
            }
            if (take) {
                enter(l, t.toIndex, 0);
                // The state is shown at 0 in this step, and the next step already advances it.
                l.fresh = false;
                break;
            }
        }
        const auto* st = &c.states[l.state];
        if (!st->clip.loop && !st->next.empty() && l.time >= st->clip.length) {
            // The finished state's last pose stands (a closing panel ends closed), then the next
            // state takes over with the time left over.
            if (GameObject* o = gameObject()) st->clip.Apply(*o, st->clip.length, &l.binding);
            // With a length of 1 and a time of 1.05, the next state starts at 0.05. Only one such
            // move happens per step, even if the next state is short enough to be over already.
            float over = l.time - st->clip.length;
            enter(l, c.findState(st->next, st->layer), over);
            l.fresh = false;
            st = &c.states[l.state];
        }
        // The binding now serves the new state's clip. Properties that only the finished clip
        // drives keep its last pose.
        if (GameObject* o = gameObject()) st->clip.Apply(*o, st->clip.clipTime(l.time), &l.binding);
    }
    // Done after all layers so that the dumped name and time match the pose just written.
    syncDump();
}

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("unscaledTime", &Animator::unscaledTime)
        .hidden("state", &Animator::state_)
        .hidden("stateTime", &Animator::stateTime_)
        .hidden("parameters", &Animator::params_);
}

BL_REGISTER(Animator)

}  // namespace bl
