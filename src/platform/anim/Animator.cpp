#include "platform/anim/Animator.h"

#include "platform/Engine.h"
#include "platform/anim/AnimationSystem.h"

namespace bl {

void Animator::SetTrigger(const std::string& name) { params_.triggers.insert(name); }
void Animator::ResetTrigger(const std::string& name) { params_.triggers.erase(name); }
void Animator::SetBool(const std::string& name, bool value) { params_.bools[name] = value; }

bool Animator::GetBool(const std::string& name) const {
    auto it = params_.bools.find(name);
    if (it != params_.bools.end()) return it->second;
    if (controller) {
        auto d = controller->bools.find(name);
        if (d != controller->bools.end()) return d->second;
    }
    return false;
}

void Animator::enter(Layer& l, int state, float time) {
    l.state = state;
    l.time = time;
    l.fresh = true;
}

void Animator::restart() {
    layers_.clear();
    layersOf_ = controller.get();
    if (controller) {
        layers_.resize(controller->layerCount());
        for (int i = 0; i < controller->layerCount(); ++i) enter(layers_[i], controller->defaults[i], 0);
    }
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

void Animator::OnEnable() {
    engine().systemOrCreate<AnimationSystem>();
    restart();
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    if (layersOf_ != controller.get()) restart();
    int s = controller ? controller->findState(state, layer) : -1;
    if (s < 0 || layer < 0 || layer >= static_cast<int>(layers_.size())) {
        engine().log().error("animator on \"" + name() + "\": no state \"" + state + "\" on layer " + std::to_string(layer));
        return;
    }
    float len = controller->states[s].clip.length;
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
    return len > 0 ? layers_[layer].time / len : 0;
}

void Animator::Advance(float dt) {
    if (!controller) return;
    if (layersOf_ != controller.get()) restart();
    const AnimatorController& c = *controller;
    for (size_t li = 0; li < layers_.size(); ++li) {
        Layer& l = layers_[li];
        if (l.state < 0) continue;
        if (!l.fresh) l.time += dt * speed * c.states[l.state].speed;
        l.fresh = false;
        // Transitions, in order; the first that holds is taken.
        for (const auto& t : c.transitions) {
            if (c.states[t.toIndex].layer != static_cast<int>(li)) continue;
            if (t.from != "*" && t.from != c.states[l.state].name) continue;
            bool take = false;
            if (!t.trigger.empty()) {
                take = params_.triggers.count(t.trigger) != 0;
                if (take) params_.triggers.erase(t.trigger);
            } else {
                take = GetBool(t.boolName) == t.boolValue && t.toIndex != l.state;
            }
            if (take) {
                enter(l, t.toIndex, 0);
                l.fresh = false;
                break;
            }
        }
        const auto* st = &c.states[l.state];
        if (!st->clip.loop && !st->next.empty() && l.time >= st->clip.length) {
            // The finished state's last pose stands (a closing panel ends closed), then the next
            // state takes over with the time left over.
            if (GameObject* o = gameObject()) st->clip.Apply(*o, st->clip.length, &l.binding);
            float over = l.time - st->clip.length;
            enter(l, c.findState(st->next, st->layer), over);
            l.fresh = false;
            st = &c.states[l.state];
        }
        if (GameObject* o = gameObject()) st->clip.Apply(*o, st->clip.clipTime(l.time), &l.binding);
    }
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
