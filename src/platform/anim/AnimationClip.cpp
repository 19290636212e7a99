/*
 * Turns keyframe tracks into writes on a GameObject hierarchy, and builds those tracks from JSON.
 * FromJson refuses key times that decrease, and sample relies on that order when it searches for
 * the keys around a time. Callers map elapsed time through clipTime and pass the result to Apply,
 * which finds each track's target by path, samples the track and writes the property. A Binding
 * handed to Apply carries the found targets from call to call, and each is checked against its
 * path before reuse.
 */
#include "platform/anim/AnimationClip.h"

#include <cmath>
#include <string_view>

#include "platform/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"

namespace bl {

namespace {

// Both tables are indexed by the Property enum's value, so their order must match the enum;
// PropertyFromName also relies on there being 8 entries.
const char* const kPropNames[] = {"position", "rotation", "scale", "color", "alpha", "fill", "anchoredPosition", "active"};
// Values per key, not counting the time: a scale key is [time, x, y, z], so FromJson expects 3 + 1
// numbers.
const int kArity[] = {3, 3, 3, 4, 1, 1, 2, 1};

// The first child of that name, active or not (the path part compared in place, no copy).
GameObject* childNamed(const GameObject& o, std::string_view name) {
    for (auto& c : o.children())
        if (c->name() == name) return c.get();
    return nullptr;
}

GameObject* resolve(GameObject& root, const std::string& path) {
    GameObject* o = &root;
    std::string_view rest = path;
    while (o && !rest.empty()) {
        size_t slash = rest.find('/');
        // For "Body/Arm" the first pass looks up "Body" and leaves "Arm"; the second finds no
        // slash, so substr takes all that remains and the loop ends.
        o = childNamed(*o, rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return o;
}

// Whether a target found earlier is still the one its path leads to: walking up from it, each
// path part names the object and is the first child of that name, up to the root.
bool stillAt(const GameObject& root, const GameObject* o, const std::string& path) {
    if (path.empty()) return o == &root;
    std::string_view rest = path;
    while (o) {
        size_t slash = rest.rfind('/');
        std::string_view part = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
        const GameObject* parent = o->parent();
        // The childNamed test catches a sibling of the same name that now comes first: resolve
        // would pick that one, so the kept target no longer counts.
        if (!parent || o->name() != part || childNamed(*parent, part) != o) return false;
        // The last path part must hang directly under this root; the same chain of names under
        // another object does not match.
        if (slash == std::string_view::npos) return parent == &root;
        rest = rest.substr(0, slash);
        o = parent;
    }
    return false;
}

// Calls f on the color of every one of these components the object has, so an object with both an
// Image and a TextLabel gets both changed.
template <class F>
void eachColored(GameObject& o, F&& f) {
    if (auto* i = o.GetComponent<Image>()) f(i->color);
    if (auto* t = o.GetComponent<TextLabel>()) f(t->color);
    if (auto* s = o.GetComponent<SpriteRenderer>()) f(s->color);
}

}  // namespace

const char* AnimationClip::PropertyName(Property p) { return kPropNames[static_cast<int>(p)]; }

bool AnimationClip::PropertyFromName(const std::string& s, Property& out) {
    for (int i = 0; i < 8; ++i)
        if (s == kPropNames[i]) {
            out = static_cast<Property>(i);
            return true;
        }
    // out is left untouched when the name is unknown.
    return false;
}

// With no keys, out keeps what the caller put there. Otherwise all four floats are written, and
// those the property does not use carry the Key defaults.
void AnimationClip::Track::sample(float t, float out[4]) const {
    if (keys.empty()) return;
    const Key* k = keys.data();
    size_t n = keys.size();
    // Active must stay in this branch at every t, since blending would give values between off and
    // on.
    if (property == Property::Active || t <= k[0].time || n == 1) {
        // Stepped, or before the first key: the last key at or before t (the first key before it).
        size_t i = 0;
        while (i + 1 < n && keys[i + 1].time <= t) ++i;
        for (int c = 0; c < 4; ++c) out[c] = k[i].v[c];
        return;
    }
    if (t >= k[n - 1].time) {
        for (int c = 0; c < 4; ++c) out[c] = k[n - 1].v[c];
        return;
    }
    // Here t lies strictly between the first and last key times, so the search stops before the
    // end with k[i].time < t <= k[i + 1].time. Two keys at the same time make a jump: at exactly
    // that time the earlier one is reached, just after it the later one.
    size_t i = 0;
    while (keys[i + 1].time < t) ++i;
    float span = k[i + 1].time - k[i].time;
    // Keys of 1 at 0 s and 1.3 at 0.5 s, sampled at 0.25 s, give u = 0.5 and a value of 1.15.
    float u = span > 0 ? (t - k[i].time) / span : 1.0f;
    for (int c = 0; c < 4; ++c) out[c] = k[i].v[c] + (k[i + 1].v[c] - k[i].v[c]) * u;
}

float AnimationClip::clipTime(float elapsed) const {
    // Also keeps fmod from dividing by zero.
    if (length <= 0) return 0;
    if (loop) {
        float t = std::fmod(elapsed, length);
        // fmod keeps the sign of elapsed, which can be negative when playing backwards: with
        // length 2, -0.5 becomes 1.5, while 5 becomes 1 and exactly 2 becomes 0.
        return t < 0 ? t + length : t;
    }
    return Clamp(elapsed, 0.0f, length);
}

void AnimationClip::Apply(GameObject& root, float t, Binding* binding) const {
    // targets[k] belongs to tracks[k] of one clip under one root, so a change of either drops all
    // the kept targets.
    if (binding && (binding->clip != this || binding->root != &root)) {
        binding->clip = this;
        binding->root = &root;
        binding->targets.assign(tracks.size(), nullptr);
    }
    // Tracks are written in order, so a later one wins: an alpha track after a color track on the
    // same target replaces its alpha, while the other way round the color track's alpha stands.
    for (size_t k = 0; k < tracks.size(); ++k) {
        const Track& tr = tracks[k];
        if (tr.keys.empty()) continue;
        GameObject* o = nullptr;
        if (binding) {
            o = binding->targets[k].get();
            // A null entry is looked up again on each call, so a target that appears later is
            // picked up.
            if (!o || !stillAt(root, o, tr.path)) {
                o = resolve(root, tr.path);
                binding->targets[k] = o;
            }
        } else {
            o = resolve(root, tr.path);
        }
        // A missing target skips its own track only; the other tracks still play.
        if (!o) continue;
        float v[4] = {0, 0, 0, 1};
        tr.sample(t, v);
        switch (tr.property) {
            case Property::Position: o->localPosition = {v[0], v[1], v[2]}; break;
            // The angles were blended one by one, not along the shortest arc: halfway from 350 to
            // 10 degrees is 180.
            case Property::Rotation: o->localRotation = Euler(v[0], v[1], v[2]); break;
            case Property::Scale: o->localScale = {v[0], v[1], v[2]}; break;
            case Property::Color: eachColored(*o, [&](Color& c) { c = {v[0], v[1], v[2], v[3]}; }); break;
            case Property::Alpha: eachColored(*o, [&](Color& c) { c.a = v[0]; }); break;
            case Property::Fill:
                if (auto* i = o->GetComponent<Image>()) i->setFillAmount(v[0]);
                break;
            case Property::AnchoredPosition:
                if (auto* r = o->GetComponent<UIRect>()) r->anchoredPosition = {v[0], v[1]};
                break;
            case Property::Active: {
                bool on = v[0] >= 0.5f;
                // SetActive is called only when the flag really changes, not on every frame the
                // clip plays.
                if (o->activeSelf() != on) o->SetActive(on);
                break;
            }
        }
    }
}

AnimationClip AnimationClip::FromJson(const Json& j) {
    if (!j.is_object()) throw FieldError("a clip is a JSON object");
    AnimationClip c;
    // A misspelt key is refused here instead of being silently ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "length" && it.key() != "loop" && it.key() != "tracks")
            throw FieldError("unknown key \"" + it.key() + "\" in a clip");
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) throw FieldError("\"loop\": expected a bool");
        c.loop = j["loop"].get<bool>();
    }
    if (j.contains("tracks")) {
        const Json& ts = j["tracks"];
        if (!ts.is_array()) throw FieldError("\"tracks\": expected an array");
        for (size_t ti = 0; ti < ts.size(); ++ti) {
            const Json& tj = ts[ti];
            std::string where = "\"tracks\"[" + std::to_string(ti) + "]";
            if (!tj.is_object()) throw FieldError(where + ": expected an object");
            for (auto it = tj.begin(); it != tj.end(); ++it)
                if (it.key() != "path" && it.key() != "property" && it.key() != "keys")
                    throw FieldError(where + ": unknown key \"" + it.key() + "\"");
            Track tr;
            if (tj.contains("path")) {
                if (!tj["path"].is_string()) throw FieldError(where + ".path: expected a string");
                tr.path = tj["path"].get<std::string>();
            }
            // The order of the tests matters: the string is read only once it is known to exist
            // and be one, and PropertyFromName then fills tr.property, which the arity lookup
            // below needs.
            if (!tj.contains("property") || !tj["property"].is_string() ||
                !PropertyFromName(tj["property"].get<std::string>(), tr.property))
                throw FieldError(where +
                                 ".property: expected position, rotation, scale, color, alpha, fill, "
                                 "anchoredPosition or active");
            int arity = kArity[static_cast<int>(tr.property)];
            // An empty array is refused too, so keys.back() is valid when the length is worked out
            // below.
            if (!tj.contains("keys") || !tj["keys"].is_array() || tj["keys"].empty())
                throw FieldError(where + ".keys: expected an array of [time, values...]");
            for (size_t ki = 0; ki < tj["keys"].size(); ++ki) {
                const Json& kj = tj["keys"][ki];
                std::string kw = where + ".keys[" + std::to_string(ki) + "]";
                // A color key may leave out alpha: [0, 1, 0, 0] has 4 entries instead of 5, and
                // v[3] keeps its default of 1.
                bool colour3 = tr.property == Property::Color && kj.is_array() && kj.size() == 4;
                if (!kj.is_array() || (kj.size() != static_cast<size_t>(arity) + 1 && !colour3))
                    throw FieldError(kw + ": expected [time, " + std::to_string(arity) + " values]");
                Key k;
                for (size_t x = 0; x < kj.size(); ++x)
                    if (!kj[x].is_number()) throw FieldError(kw + ": expected numbers");
                k.time = kj[0].get<float>();
                for (size_t x = 1; x < kj.size(); ++x) k.v[x - 1] = kj[x].get<float>();
                // Equal times are allowed and make a jump in value.
                if (!tr.keys.empty() && k.time < tr.keys.back().time)
                    throw FieldError(kw + ": key times must not decrease");
                // Only the first key can fail here, as a later negative time would already have
                // failed the order check.
                if (k.time < 0) throw FieldError(kw + ": key time must not be negative");
                tr.keys.push_back(k);
            }
            // The default length covers the longest track: last keys at 0.5 and 1.2 give 1.2.
            c.length = std::max(c.length, tr.keys.back().time);
            c.tracks.push_back(std::move(tr));
        }
    }
    // Read after the tracks so that it overrides the derived length. A shorter value makes
    // clipTime cut off the later keys; a longer one holds the last key's values until the end.
    if (j.contains("length")) {
        if (!j["length"].is_number() || j["length"].get<double>() < 0)
            throw FieldError("\"length\": expected a number of seconds, 0 or more");
        c.length = j["length"].get<float>();
    }
    return c;
}

}  // namespace bl
