/*
 * Turns controller JSON into checked states, transitions and bools, and looks states up by name.
 * FromJson works in a fixed order: states, then their "next" names, then bools, then transitions,
 * because the later steps look up what the earlier ones stored. Bad input found along the way
 * raises a FieldError that names the spot, and the controller is returned only at the very end, so
 * a caller does not receive a half-built one. Load puts a named file through the same parser.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/services/AssetFiles.h"

namespace bl {

// Scans in file order, so when a negative layer lets states on several layers match, the earliest
// one wins. The result indexes states, the same numbering that defaults and toIndex use.
int AnimatorController::findState(const std::string& name, int layer) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name && (layer < 0 || states[i].layer == layer)) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& j) {
    if (!j.is_object()) throw FieldError("a controller is a JSON object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "states" && it.key() != "transitions" && it.key() != "bools" && it.key() != "$comment")
            throw FieldError("unknown key \"" + it.key() + "\" in a controller");
    auto c = std::make_shared<AnimatorController>();
    // Runs parallel to defaults and tells whether a layer's entry was marked "default" or is only
    // the first state seen, which the index in defaults cannot show.
    std::vector<int> marked;
    if (j.contains("states")) {
        const Json& ss = j["states"];
        if (!ss.is_array()) throw FieldError("\"states\": expected an array");
        for (size_t i = 0; i < ss.size(); ++i) {
            const Json& sj = ss[i];
            std::string where = "\"states\"[" + std::to_string(i) + "]";
            if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string() || sj["name"].get<std::string>().empty())
                throw FieldError(where + ": a state needs a \"name\"");
            State s;
            s.name = sj["name"].get<std::string>();
            for (auto it = sj.begin(); it != sj.end(); ++it)
                if (it.key() != "name" && it.key() != "layer" && it.key() != "clip" && it.key() != "speed" &&
                    it.key() != "next" && it.key() != "default")
                    throw FieldError(where + ": unknown key \"" + it.key() + "\"");
            if (sj.contains("layer")) {
                if (!sj["layer"].is_number_integer() || sj["layer"].get<int>() < 0 || sj["layer"].get<int>() > 15)
                    throw FieldError(where + ".layer: expected a whole number from 0 to 15");
                s.layer = sj["layer"].get<int>();
            }
            if (sj.contains("speed")) {
                if (!sj["speed"].is_number()) throw FieldError(where + ".speed: expected a number");
                s.speed = sj["speed"].get<float>();
            }
            if (sj.contains("next")) {
                if (!sj["next"].is_string()) throw FieldError(where + ".next: expected a state name");
                s.next = sj["next"].get<std::string>();
            }
            if (sj.contains("clip")) {
                try {
                    s.clip = AnimationClip::FromJson(sj["clip"]);
                } catch (const FieldError& e) {
                    throw FieldError(where + ".clip: " + e.what());
                }
            }
            // Names must be unique only within a layer; the same name may appear on another one.
            // The check comes before push_back, or the state would find itself.
            if (c->findState(s.name, s.layer) >= 0) throw FieldError(where + ": a second state \"" + s.name + "\"");
            // Layers may come in any order and with gaps. A state on layer 0 followed by one on
            // layer 2 gives defaults {0, -1, 1}, so code that reads defaults has to expect -1.
            if (static_cast<int>(c->defaults.size()) <= s.layer) {
                c->defaults.resize(s.layer + 1, -1);
                marked.resize(s.layer + 1, 0);
            }
            int index = static_cast<int>(c->states.size());
            bool isDefault = sj.contains("default") && sj["default"].is_boolean() && sj["default"].get<bool>();
            // The first state of a layer holds the place until a marked one arrives. With two
            // states on layer 0 and only the second marked, defaults[0] goes from 0 to 1.
            if (isDefault) {
                if (marked[s.layer]) throw FieldError(where + ": a second default state on layer " + std::to_string(s.layer));
                marked[s.layer] = 1;
                c->defaults[s.layer] = index;
            } else if (c->defaults[s.layer] < 0) {
                c->defaults[s.layer] = index;
            }
            c->states.push_back(std::move(s));
        }
    }
    // Runs after the whole list is read because "next" may name a state further down the file. The
    // target must be on the same layer; an empty "next" means there is none.
    for (size_t i = 0; i < c->states.size(); ++i) {
        const State& s = c->states[i];
        if (!s.next.empty() && c->findState(s.next, s.layer) < 0)
            throw FieldError("\"states\"[" + std::to_string(i) + "].next: no state \"" + s.next + "\" on layer " +
                             std::to_string(s.layer));
    }
    if (j.contains("bools")) {
        if (!j["bools"].is_object()) throw FieldError("\"bools\": expected an object of bools by name");
        for (auto it = j["bools"].begin(); it != j["bools"].end(); ++it) {
            if (!it.value().is_boolean()) throw FieldError("\"bools\".\"" + it.key() + "\": expected a bool");
            c->bools[it.key()] = it.value().get<bool>();
        }
    }
    if (j.contains("transitions")) {
        const Json& ts = j["transitions"];
        if (!ts.is_array()) throw FieldError("\"transitions\": expected an array");
        for (size_t i = 0; i < ts.size(); ++i) {
            const Json& tj = ts[i];
            std::string where = "\"transitions\"[" + std::to_string(i) + "]";
            if (!tj.is_object()) throw FieldError(where + ": expected an object");
            for (auto it = tj.begin(); it != tj.end(); ++it)
                if (it.key() != "from" && it.key() != "to" && it.key() != "trigger" && it.key() != "bool" &&
                    it.key() != "value")
                    throw FieldError(where + ": unknown key \"" + it.key() + "\"");
            Transition t;
            // Leaves the target untouched when the key is absent, so the defaults of Transition
            // stand.
            auto str = [&](const char* k, std::string& out) {
                if (!tj.contains(k)) return;
                if (!tj[k].is_string()) throw FieldError(where + "." + k + ": expected a string");
                out = tj[k].get<std::string>();
            };
            str("from", t.from);
            str("to", t.to);
            str("trigger", t.trigger);
            str("bool", t.boolName);
            if (tj.contains("value")) {
                if (!tj["value"].is_boolean()) throw FieldError(where + ".value: expected a bool");
                t.boolValue = tj["value"].get<bool>();
            }
            if (t.from.empty()) t.from = "*";
            // The target is sought on every layer, and the one found fixes the layer on which
            // "from" must exist. If two layers share the name, the earlier state in the file is
            // meant. A missing "to" also fails here, since state names are never empty.
            t.toIndex = c->findState(t.to, -1);
            if (t.toIndex < 0) throw FieldError(where + ".to: no state \"" + t.to + "\"");
            if (t.from != "*" && c->findState(t.from, c->states[t.toIndex].layer) < 0)
                throw FieldError(where + ".from: no state \"" + t.from + "\" on the layer of \"" + t.to + "\"");
            // The two sides are equal when both names are empty or both are given, and both cases
            // are errors.
            if (t.trigger.empty() == t.boolName.empty())
                throw FieldError(where + ": a transition needs exactly one of \"trigger\" and \"bool\"");
            // A bool used here but not declared starts as false. One declared under "bools" keeps
            // its start value, which is why that section is read first.
            if (!t.boolName.empty() && !c->bools.count(t.boolName)) c->bools[t.boolName] = false;
            c->transitions.push_back(std::move(t));
        }
    }
    return c;
}

std::shared_ptr<Resource> AnimatorController::Load(const std::string& name, Resources& all) {
    return AssetFiles::LoadJson(all.assetsDir, "animators", name, [](const Json& j) -> std::shared_ptr<Resource> { return FromJson(j); });
}

}  // namespace bl
