/*
 * Runs a JSON script against a fresh engine and reports the state it ends in. RunScenario has
 * ReadScenarioSettings check the entire script first, then builds the engine, restores the store
 * and the random state, loads the scene and hands the steps to RunSteps. ParseSteps turns JSON
 * into checked Step records; it runs once for the early check and again for the run itself.
 * Trouble takes two paths: an exception ends the run and becomes its failure, while a step that
 * finds nothing to act on adds a note and the script goes on.
 */
#include "platform/Scenario.h"
#include "platform/input/Joystick.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/JsonRead.h"
#include "platform/Pressable.h"
#include "platform/Replay.h"
#include "platform/StateDump.h"

namespace bl {

namespace {

// The value and the existence of the flag are reported apart, because false alone could mean
// either "not set" or "no such flag". Only fields with a truthy reader count as flags.
bool classFlag(const std::string& typeDotField, bool& found) {
    auto dot = typeDotField.find('.');
    found = false;
    if (dot == std::string::npos) return false;
    const TypeInfo* t = Registry::get().find(typeDotField.substr(0, dot));
    if (!t) return false;
    std::string f = typeDotField.substr(dot + 1);
    for (const ClassFieldDesc& d : t->classFields)
        if (d.name == f && d.truthy) {
            found = true;
            return d.truthy();
        }
    return false;
}


// What a step holds down while its frames run. When pointer is false the step leaves the pointer
// alone, whatever held says.
struct StepInput {
    std::map<std::string, float> axes;
    bool pointer = false;
    bool held = false;
    float x = 0, y = 0;
};

// The step's input is set before the hook runs, so the hook sees it and can still change it before
// the frame. It is set again for each frame of the step.
void frameWith(Engine& e, float dt, const StepInput& in, const ScenarioHooks& hooks) {
    Input& input = e.input();
    for (auto& [k, v] : in.axes) input.axisOverride[k] = v;
    if (in.pointer) {
        if (in.held) input.pointerPress(in.x, in.y);
        else input.pointerRelease();
    }
    if (hooks.beforeFrame) hooks.beforeFrame(e);
    e.Frame(dt);
}

}  // namespace

namespace {

// A "prefs" object, checked: ints within the 32-bit range, floats finite and within float range.
struct PrefValues {
    // Held in checked form, so a bad value is refused before any entry of the same object reaches
    // the store.
    std::vector<std::pair<std::string, int>> ints;
    std::vector<std::pair<std::string, float>> floats;
};

// The keys a script, a step and their parts take. A key not listed is refused (a typo would
// otherwise test nothing); the format only ever gains keys.
const std::vector<std::string> kScriptKeys = {"scene", "seed", "frameTime", "save", "prefs", "sdk", "quiet", "steps",
                                              "randomState", "joystickRadius", "$comment"};
// Listing a key here only makes it accepted; ParseSteps must also read it, or it would be silently
// ignored.
const std::vector<std::string> kStepKeys = {"prefs", "set", "object", "value", "key", "press", "call", "on", "arg", "timeScale",
                                            "frames", "axes", "pointer", "until", "maxFrames", "dump", "frameInputs",
                                            "$comment"};
const std::vector<std::string> kPrefsSections = {"ints", "floats"};
const std::vector<std::string> kPointerKeys = {"held", "x", "y"};
const std::vector<std::string> kSdkKeys = {"ready", "afterFrames"};

// `where` is put in front of the messages as it is, so it brings its own separator, such as "step
// 3: ", and is empty for the script's top level. Either section may be missing.
PrefValues ParsePrefs(const Json& p, const std::string& where) {
    if (!p.is_object()) throw std::runtime_error(where + "\"prefs\" must be an object");
    for (auto it = p.begin(); it != p.end(); ++it)
        RefuseUnknown(it.key(), kPrefsSections, where + "\"prefs\"", "section", "the sections are");
    PrefValues v;
    for (const char* part : {"ints", "floats"})
        if (p.contains(part) && !p[part].is_object())
            throw std::runtime_error(where + "\"prefs." + part + "\" must be an object");
    // The range check comes before the cast, so the cast to int loses nothing: 2147483647 passes
    // and 2147483648 is refused.
    if (p.contains("ints"))
        for (auto it = p["ints"].begin(); it != p["ints"].end(); ++it)
            v.ints.emplace_back(it.key(), static_cast<int>(ReadWhole(it.value(), where + "\"prefs.ints." + it.key() + "\"",
                                                                     INT32_MIN, INT32_MAX)));
    if (p.contains("floats"))
        for (auto it = p["floats"].begin(); it != p["floats"].end(); ++it)
            v.floats.emplace_back(it.key(), static_cast<float>(ReadNumber(it.value(), where + "\"prefs.floats." + it.key() + "\"",
                                                                          -std::numeric_limits<float>::max(),
                                                                          std::numeric_limits<float>::max())));
    return v;
}

void Apply(Engine& e, const PrefValues& v) {
    for (const auto& [k, n] : v.ints) e.prefs().SetInt(k, n);
    for (const auto& [k, f] : v.floats) e.prefs().SetFloat(k, f);
}

// One step of the timeline, read and checked before anything runs.
struct Step {
    // "step N", counted from 0. It is kept after parsing because notes and errors during the run
    // begin with it too.
    std::string where;
    StepInput in;
    bool hasPrefs = false;
    PrefValues prefs;
    // An empty text means the step has no such part; RunSteps tests these with empty() instead of
    // a separate flag.
    std::string key, press, call, until;
    std::string callOn;  // the object whose component is called; empty: the first active one
    bool hasArg = false;
    Json arg;
    bool hasTimeScale = false;
    float timeScale = 1;
    int64_t frames = -1;  // -1: none
    // Bounds the wait for "until", so a flag that is never set cannot keep the run going forever.
    int64_t maxFrames = 10000;
    std::string set, setObject;  // "Type.Field" (on setObject, or class-wide), or "position"...
    Json setValue;
    bool hasDump = false;
    std::string dumpLabel;
    std::vector<FrameInput> frameInputs;  // one frame each, its input set exactly
};

// Reads a value of a field kind that needs no scene (numbers, vectors, rotations, colours,
// flags, texts, arrays of them) into a throwaway, so a "set" value out of range is refused
// before anything runs. Kinds that need the scene (references, resources) are left to the run.
void CheckValueOfKind(const std::string& kind, const Json& v) {
    // An empty context is enough here, as none of the kinds checked below refers to an object or a
    // resource.
    LoadCtx none;
    const std::string arrayOf = "array of ";
    // The prefix is stripped and the rest checked for each element, so nested arrays work by
    // recursion. A bad inner value collects its indexes on the way out, as in "[1]: [0]: ...".
    if (kind.compare(0, arrayOf.size(), arrayOf) == 0) {
        if (!v.is_array()) detail::badType("an array", v);
        for (size_t i = 0; i < v.size(); ++i) {
            try {
                CheckValueOfKind(kind.substr(arrayOf.size()), v[i]);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        return;
    }
    // The type of the throwaway picks the codec, which then applies its own checks to the value.
    auto check = [&](auto throwaway) { FieldCodec<decltype(throwaway)>::read(throwaway, v, none); };
    // A kind not listed here, including the empty one SetKindOf gives for an unknown field, passes
    // unchecked.
    if (kind == "int") check(int{});
    else if (kind == "int64") check(int64_t{});
    else if (kind == "float") check(float{});
    else if (kind == "double") check(double{});
    else if (kind == "bool") check(bool{});
    else if (kind == "string") check(std::string{});
    else if (kind == "vector3") check(Vec3{});
    else if (kind == "rotation") check(Quat{});
    else if (kind == "colour") check(Color{});
}

// The kind of the field a "set" names ("" when it names none: the run's note says so).
std::string SetKindOf(const std::string& set, bool onObject) {
    // These three names belong to the object itself, not to a component, so they are settled
    // before any type lookup.
    if (set == "position" || set == "euler") return "vector3";
    if (set == "active") return "bool";
    // ParseSteps has already refused a name without a dot, so both halves exist here.
    const auto dot = set.find('.');
    const TypeInfo* t = Registry::get().find(set.substr(0, dot));
    if (!t) return "";
    const std::string field = set.substr(dot + 1);
    // The same split as in ApplySet: with an object the name means a component's field, without
    // one a class-wide field. The two must agree, or the value would be checked against the wrong
    // kind.
    if (onObject) {
        const FieldDesc* f = t->findField(field);
        return f ? f->kind : "";
    }
    for (const ClassFieldDesc& d : t->classFields)
        if (d.name == field) return d.kind;
    return "";
}

// The argument kind of a "Type.Operation" ("" when there is no such operation or it takes none).
std::string ArgKindOf(const std::string& typeDotOp) {
    const auto dot = typeDotOp.find('.');
    if (dot == std::string::npos) return "";
    const TypeInfo* t = Registry::get().find(typeDotOp.substr(0, dot));
    const OpDesc* op = t ? t->findOp(typeDotOp.substr(dot + 1)) : nullptr;
    return op ? op->argKind : "";
}

// Needs the type registry but no engine, so it can run before anything is created. The first
// problem throws, naming the step and the key.
std::vector<Step> ParseSteps(const Json& steps) {
    if (!steps.is_array()) throw std::runtime_error("\"steps\" must be an array");
    std::vector<Step> out;
    out.reserve(steps.size());
    for (const Json& s : steps) {
        Step st;
        // Each accepted step is appended at the end of the loop, so the size so far is this step's
        // index.
        st.where = "step " + std::to_string(out.size());
        const std::string& where = st.where;
        if (!s.is_object()) throw std::runtime_error(where + ": a step is an object");
        RefuseUnknownKeys(s, kStepKeys, where, "a step takes");
        // Builds the start of a message, for example: step 2: "axes".
        auto at = [&](const char* key) { return where + ": \"" + key + "\""; };
        if (s.contains("axes")) {
            if (!s["axes"].is_object()) throw std::runtime_error(at("axes") + " must be an object");
            for (auto it = s["axes"].begin(); it != s["axes"].end(); ++it) {
                RefuseUnknown(it.key(), Input::AxisNames(), at("axes"), "axis", "the axes are");
                st.in.axes[it.key()] = static_cast<float>(ReadNumber(it.value(), at("axes") + "." + it.key(), -1, 1));
            }
        }
        if (s.contains("pointer")) {
            const Json& p = s["pointer"];
            if (!p.is_object()) throw std::runtime_error(at("pointer") + " must be an object");
            RefuseUnknownKeys(p, kPointerKeys, at("pointer"), "a pointer takes");
            st.in.pointer = true;
            // A pointer is held unless the step says otherwise: {"x": 10, "y": 20} presses at (10,
            // 20), and {"held": false} lets go.
            st.in.held = p.contains("held") ? ReadBool(p["held"], at("pointer") + ".held") : true;
            st.in.x = p.contains("x") ? static_cast<float>(ReadNumber(p["x"], at("pointer") + ".x", -1e6, 1e6)) : 0.0f;
            st.in.y = p.contains("y") ? static_cast<float>(ReadNumber(p["y"], at("pointer") + ".y", -1e6, 1e6)) : 0.0f;
        }
        if (s.contains("prefs")) {
            st.hasPrefs = true;
            st.prefs = ParsePrefs(s["prefs"], where + ": ");
        }
        if (s.contains("key")) {
            st.key = ReadString(s["key"], at("key"));
            RefuseUnknown(st.key, Input::KeyNames(), at("key"), "key name", "the keys are");
        }
        if (s.contains("press")) st.press = ReadString(s["press"], at("press"));
        if (s.contains("call")) st.call = ReadString(s["call"], at("call"));
        if (s.contains("on")) {
            if (!s.contains("call")) throw std::runtime_error(where + ": \"on\" names the object of a \"call\"");
            st.callOn = ReadString(s["on"], at("on"));
            // An empty name is refused because an empty callOn already means the first active
            // component of the type.
            if (st.callOn.empty()) throw std::runtime_error(at("on") + " must name an object");
        }
        if (s.contains("arg")) {
            const Json& a = s["arg"];
            // Arrays and objects are refused; null is allowed.
            if (!(a.is_boolean() || a.is_number() || a.is_string() || a.is_null()))
                throw std::runtime_error(at("arg") + ": expected true, false, a number or a text");
            // Any number has to fit a float, whatever the operation takes. An unknown operation
            // has no argument kind, so this is its only range check; the failed call is noted
            // during the run.
            if (a.is_number()) ReadNumber(a, at("arg"), -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
            // An operation that takes a whole number gets one within its range, never a float
            // whose conversion is undefined.
            if (a.is_number() && ArgKindOf(st.call) == "int") ReadWhole(a, at("arg") + " (for " + st.call + ")", INT32_MIN, INT32_MAX);
            st.hasArg = true;
            st.arg = a;
        }
        if (s.contains("timeScale")) {
            st.hasTimeScale = true;
            st.timeScale = static_cast<float>(ReadNumber(s["timeScale"], at("timeScale"), 0, kMaxTimeScale));
        }
        if (s.contains("frames")) st.frames = ReadWhole(s["frames"], at("frames"), 0, kMaxStepFrames);
        if (s.contains("until")) st.until = ReadString(s["until"], at("until"));
        // With 0 the flag is tested once and no frame is run for it.
        if (s.contains("maxFrames")) st.maxFrames = ReadWhole(s["maxFrames"], at("maxFrames"), 0, kMaxStepFrames);
        if (s.contains("set")) {
            st.set = ReadString(s["set"], at("set"));
            if (!s.contains("value")) throw std::runtime_error(at("set") + " needs a \"value\"");
            st.setValue = s["value"];
            if (s.contains("object")) st.setObject = ReadString(s["object"], at("object"));
            // ApplySet uses the object for these three without testing it, and relies on the
            // refusal just below.
            const bool placement = st.set == "position" || st.set == "euler" || st.set == "active";
            if (placement && st.setObject.empty())
                throw std::runtime_error(at("set") + ": \"" + st.set + "\" needs an \"object\"");
            if (!placement && st.set.find('.') == std::string::npos)
                throw std::runtime_error(at("set") + ": expected \"Type.Field\", \"position\", \"euler\" or \"active\", got \"" +
                                         st.set + "\"");
            // Checks the value as far as its kind allows without a scene, and adds the step and
            // field to the codec's message.
            try {
                CheckValueOfKind(SetKindOf(st.set, !st.setObject.empty()), st.setValue);
            } catch (const FieldError& err) {
                throw std::runtime_error(at("set") + " " + st.set + ": \"value\": " + err.what());
            }
        } else if (s.contains("value") || s.contains("object")) {
            // Refused rather than ignored, since a "value" left without its "set" would change
            // nothing and go unnoticed.
            throw std::runtime_error(where + ": \"value\" and \"object\" belong to a \"set\"");
        }
        if (s.contains("frameInputs")) {
            const Json& list = s["frameInputs"];
            if (!list.is_array()) throw std::runtime_error(at("frameInputs") + " must be an array");
            st.frameInputs.reserve(list.size());
            for (size_t i = 0; i < list.size(); ++i)
                st.frameInputs.push_back(ReadFrameInput(list[i], at("frameInputs") + "[" + std::to_string(i) + "]"));
        }
        if (s.contains("dump")) {
            // A flag of its own, so that a dump with an empty label is still taken.
            st.hasDump = true;
            st.dumpLabel = ReadString(s["dump"], at("dump"));
        }
        out.push_back(std::move(st));
    }
    return out;
}

// Why a "Type.Operation" call found nothing to call, for the notes.
std::string WhyNoCall(const std::string& typeDotOp) {
    // Repeats the lookup piece by piece and names the first one missing. Once the type and the
    // operation are both found, what remains is that no active component took the call.
    auto dot = typeDotOp.find('.');
    if (dot == std::string::npos) return "expected \"Type.Operation\"";
    const std::string type = typeDotOp.substr(0, dot), op = typeDotOp.substr(dot + 1);
    const TypeInfo* t = Registry::get().find(type);
    if (!t) return "there is no component type \"" + type + "\"";
    if (!t->findOp(op)) return type + " has no operation \"" + op + "\"";
    return "no active component " + type + " in the scene";
}

// A "call" on a named object: that object's component of the type, if active. Returns what
// went wrong ("" when called).
std::string CallOn(Engine& e, const Step& st, const Arg& arg) {
    // The checks go from the type to the operation, the object, its component and whether that is
    // active, so the reason returned is the first one that applies.
    const auto dot = st.call.find('.');
    if (dot == std::string::npos) return "expected \"Type.Operation\"";
    const std::string type = st.call.substr(0, dot), op = st.call.substr(dot + 1);
    const TypeInfo* t = Registry::get().find(type);
    if (!t) return "there is no component type \"" + type + "\"";
    if (!t->findOp(op)) return type + " has no operation \"" + op + "\"";
    GameObject* o = e.Find(st.callOn, true);
    if (!o) return "no object named \"" + st.callOn + "\"";
    Component* c = o->GetComponent(*t);
    if (!c) return "\"" + st.callOn + "\" has no " + type;
    if (!c->isActiveAndEnabled()) return "the " + type + " of \"" + st.callOn + "\" is not active";
    return c->CallOp(op, arg) ? "" : type + " has no operation \"" + op + "\"";
}

// A "set" step: a component field on a named object, a class-wide field, or the object's
// position, rotation (euler angles) or active flag. Returns what went wrong ("" when done);
// a value of the wrong kind throws.
std::string ApplySet(Engine& e, const Step& st) {
    // References in a value are looked up in the running engine, at the moment the step runs, so
    // they can name objects made by earlier steps. A missing object throws a FieldError, which the
    // catch below turns into a failure of the run rather than a note.
    LoadCtx ctx;
    ctx.object = [&e](const std::string& n) {
        GameObject* o = e.Find(n, true);
        if (!o) throw FieldError("no object named \"" + n + "\"");
        return o;
    };
    ctx.templ = [&e](const std::string& path) { return e.Template(path); };
    ctx.resource = [&e](const std::string& kind, const std::string& name) { return e.resources().get(kind, name); };
    GameObject* o = nullptr;
    if (!st.setObject.empty()) {
        o = e.Find(st.setObject, true);
        if (!o) return "no object named \"" + st.setObject + "\"";
    }
    try {
        if (st.set == "position") {
            o->setPosition(ReadVec3(st.setValue));
            return "";
        }
        if (st.set == "euler") {
            o->setEulerAngles(ReadVec3(st.setValue));
            return "";
        }
        if (st.set == "active") {
            o->SetActive(ReadBool(st.setValue, st.where + ": \"value\""));
            return "";
        }
        const auto dot = st.set.find('.');
        const std::string type = st.set.substr(0, dot), field = st.set.substr(dot + 1);
        const TypeInfo* t = Registry::get().find(type);
        if (!t) return "there is no component type \"" + type + "\"";
        // Without an object only a class-wide field can be meant, and it must have a reader to be
        // settable.
        if (!o) {
            for (const ClassFieldDesc& d : t->classFields)
                if (d.name == field && d.read) {
                    d.read(st.setValue, ctx);
                    return "";
                }
            return type + " has no class-wide field \"" + field + "\" (give an \"object\" for a component's field)";
        }
        const FieldDesc* f = t->findField(field);
        if (!f) return type + " has no field \"" + field + "\"";
        Component* c = o->GetComponent(*t);
        if (!c) return "\"" + st.setObject + "\" has no " + type;
        f->read(*c, st.setValue, ctx);
        return "";
    } catch (const FieldError& err) {
        // Puts the step and the field in front, as a codec's message knows neither.
        throw std::runtime_error(st.where + ": \"set\" " + st.set + ": " + err.what());
    }
}

}  // namespace

namespace {
// Follows a script text as it parses, counting the steps begun, until the text breaks.
class StepCounter : public nlohmann::json_sax<Json> {
public:
    // For {"steps":[{"frames":1},{ the outer brace takes the depth to 1, the bracket to 2 with
    // inSteps set, and each step's brace is then met at depth 2 and counted: 2 steps begun when
    // the text stops.
    int64_t stepsBegun = 0;
    bool inSteps = false;
    bool brokeInSteps = false;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        // Only keys of the script object itself are kept, so a key named "steps" deeper down does
        // not start the count.
        if (depth_ == 1) topKey_ = k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        // Remembers whether the text broke inside the list, then returns false to stop the parse.
        brokeInSteps = inSteps;
        return false;
    }

private:
    int depth_ = 0;
    std::string topKey_;
    bool value() {
        if (inSteps && depth_ == 2) ++stepsBegun;  // a step that is no object still counts
        return true;
    }
    bool open() {
        // Tested before the depth grows. The bracket of "steps" itself arrives at depth 1 with
        // inSteps still false, so it is not counted as a step.
        if (inSteps && depth_ == 2) ++stepsBegun;
        ++depth_;
        if (depth_ == 2 && topKey_ == "steps") inSteps = true;
        return true;
    }
    bool close() {
        // Tested before the depth shrinks: at depth 2 the thing closing is the "steps" list, while
        // a step closes at depth 3.
        if (depth_ == 2 && inSteps) inSteps = false;
        --depth_;
        return true;
    }
};
}  // namespace

// Gives "" both for a text that parses and for one that breaks outside "steps".
std::string WhereScriptTextBreaks(const std::string& text) {
    StepCounter c;
    if (Json::sax_parse(text, &c) || !c.brokeInSteps) return "";
    if (c.stepsBegun == 0) return "in \"steps\" (no step is whole)";
    // The last step begun is the one reported: with 3 begun the answer is "in step 2 (steps 0 to 1
    // are whole)".
    const int64_t at = c.stepsBegun - 1;
    return "in step " + std::to_string(at) +
           (at == 0 ? std::string(" (no step is whole)") : " (steps 0 to " + std::to_string(at - 1) + " are whole)");
}

// Parsing finishes before Apply starts, so a malformed object changes nothing in the store.
void ApplyScenarioPrefs(Engine& e, const Json& p) { Apply(e, ParsePrefs(p, "")); }

// The steps are all parsed before the first one runs, so a mistake in the last step stops the run
// at the start. Inside a step the parts run in the fixed order below, whatever order the JSON
// lists them in: changes first, then frames, then the release of input and the dump.
void RunSteps(Engine& e, const Json& steps, float dt, const ScenarioHooks& hooks, Json& notes, Json* dumps) {
    for (const Step& st : ParseSteps(steps)) {
        const std::string& where = st.where;
        if (st.hasPrefs) Apply(e, st.prefs);
        if (!st.set.empty()) {
            const std::string why = ApplySet(e, st);
            if (!why.empty()) notes.push_back(where + ": \"set\" " + st.set + ": " + why);
        }
        // Pressed before the step's frames and released after them, so the key is held through
        // every kind of frame the step runs.
        if (!st.key.empty()) e.input().keyPress(st.key);
        if (!st.press.empty() && !PressByName(e, st.press))
            notes.push_back(where + ": no active control named \"" + st.press + "\" took the press");
        if (!st.call.empty() && !st.callOn.empty()) {
            const std::string why = CallOn(e, st, st.hasArg ? ArgFromJson(st.arg) : Arg{});
            if (!why.empty()) notes.push_back(where + ": nothing called for \"" + st.call + "\" on \"" + st.callOn + "\": " + why);
        } else if (!st.call.empty() && !e.CallOperation(st.call, st.hasArg ? ArgFromJson(st.arg) : Arg{})) {
            notes.push_back(where + ": nothing called for \"" + st.call + "\": " + WhyNoCall(st.call));
        }
        // Nothing restores this at the end of the step, so the scale carries over into the steps
        // that follow.
        if (st.hasTimeScale) e.setTimeScale(st.timeScale);
        // A count of -1 or 0 runs no frame here.
        for (int64_t i = 0; i < st.frames; ++i) frameWith(e, dt, st.in, hooks);
        for (const FrameInput& f : st.frameInputs) {
            // The host's hook first: a window replaying sets its own screen size and reads its
            // events there, and the recorded input then wins over both.
            if (hooks.beforeFrame) hooks.beforeFrame(e);
            // Set before the recorded input, so axes pinned by the frame itself win over the
            // step's.
            for (auto& [k, v] : st.in.axes) e.input().axisOverride[k] = v;
            ApplyFrameInput(e, f);
            // Recorded frames advance by their own time, not by the script's dt.
            e.Frame(f.dt);
        }
        if (!st.until.empty()) {
            bool found = false;
            int64_t n = 0;
            // The flag is tested before any frame, so one already set costs none. The test also
            // fills in `found`, which the body reads: an unknown flag throws before a frame is
            // spent waiting for it. With maxFrames at 3 and a flag that stays unset, three frames
            // run and the note says so.
            while (!classFlag(st.until, found) && n < st.maxFrames) {
                if (!found) throw std::runtime_error(where + ": no class-wide flag \"" + st.until + "\"");
                frameWith(e, dt, st.in, hooks);
                ++n;
            }
            // The loop ends either on the flag or on the limit, so the flag is read again to tell
            // which. Running out of frames is a note, and the script continues.
            if (!classFlag(st.until, found))
                notes.push_back(where + ": \"" + st.until + "\" still not set after " + std::to_string(n) + " frames");
        }
        if (!st.key.empty()) e.input().keyRelease(st.key);
        // Axes and pointer hold only for the step's frames.
        for (auto& [k, v] : st.in.axes) e.input().axisOverride.erase(k);
        // A step with held false has already let go in its frames, so only a held pointer needs
        // this.
        if (st.in.pointer && st.in.held) e.input().pointerRelease();
        // Taken after the release, so the dump shows the state without the step's own input. With
        // no `dumps` given, the dump is skipped.
        if (st.hasDump && dumps) {
            Json d = DumpState(e);
            d["label"] = st.dumpLabel;
            dumps->push_back(std::move(d));
        }
    }
}

// Builds no engine and changes no game state; it throws at the first problem, which RunScenario
// reports as a bad script.
ScenarioSettings ReadScenarioSettings(const Json& script) {
    if (!script.is_object()) throw std::runtime_error("a scenario script is a JSON object, got " + std::string(script.type_name()));
    for (auto it = script.begin(); it != script.end(); ++it)
        RefuseUnknown(it.key(), kScriptKeys, "top level", "key", "a script takes");
    ScenarioSettings st;
    if (script.contains("seed")) st.seed = ReadSeed(script["seed"], "\"seed\"");
    if (script.contains("quiet")) st.quiet = ReadBool(script["quiet"], "\"quiet\"");
    if (script.contains("frameTime"))
        st.frameTime = static_cast<float>(ReadNumber(script["frameTime"], "\"frameTime\"", kMinFrameTime, kMaxFrameTime));
    if (script.contains("save")) st.save = ReadString(script["save"], "\"save\"");
    if (script.contains("randomState")) {
        st.randomState = ReadSeed(script["randomState"], "\"randomState\"");
        // A separate flag, so that no value of the state has to stand for "not given".
        st.randomStateGiven = true;
    }
    if (script.contains("joystickRadius"))
        st.joystickRadius = static_cast<float>(ReadNumber(script["joystickRadius"], "\"joystickRadius\"", 1, 1e6));
    if (script.contains("scene")) {
        const Json& sc = script["scene"];
        // A text is a scene name and a number is a build index. RunScenario goes by the index
        // whenever the name is empty.
        if (sc.is_string()) st.scene = sc.get<std::string>();
        else st.sceneIndex = static_cast<int>(ReadWhole(sc, "\"scene\" (a name or a build index)", 0, INT32_MAX));
    }
    if (script.contains("sdk")) {
        const Json& s = script["sdk"];
        if (!s.is_object()) throw std::runtime_error("\"sdk\" must be an object");
        RefuseUnknownKeys(s, kSdkKeys, "\"sdk\"", "the SDK setting takes");
        // By default the SDK is ready after 1 frame. {"afterFrames": 5} gives 5, while {"ready":
        // false, "afterFrames": 5} gives -1, as ready false overrides the count.
        const bool ready = s.contains("ready") ? ReadBool(s["ready"], "\"sdk.ready\"") : true;
        const int after = s.contains("afterFrames") ? static_cast<int>(ReadWhole(s["afterFrames"], "\"sdk.afterFrames\"", 0, kMaxStepFrames)) : 1;
        st.sdkReadyAfterFrames = ready ? after : -1;
        st.sdkGiven = true;
    }
    // Everything else is checked now too, so a malformed script runs nothing.
    if (script.contains("prefs")) ParsePrefs(script["prefs"], "");
    // The parsed steps are thrown away, as only the checking matters here; RunSteps parses them
    // again.
    if (script.contains("steps")) ParseSteps(script["steps"]);
    return st;
}

// A script refused while being read returns before any engine exists. A failure after that still
// yields a full dump of the state reached, with the reason under "failure".
ScenarioResult RunScenario(const Json& script, const std::string& assetsDir, const ScenarioHooks& hooks) {
    ScenarioResult r;
    ScenarioSettings st;
    try {
        st = ReadScenarioSettings(script);
    } catch (const std::exception& ex) {
        // Nothing ran: the dump says only why.
        r.ok = false;
        r.badScript = true;
        r.error = ex.what();
        r.dump = Json{{"failure", r.error}, {"notes", Json::array()}};
        return r;
    }
    EngineConfig cfg;
    cfg.assetsDir = assetsDir;
    cfg.seed = st.seed;
    // Declared before the engine, so it is in place while the engine is built and, as locals are
    // destroyed in reverse order, until the engine is gone.
    ClockSeedPin clock(cfg.seed);
    cfg.quietErrors = st.quiet;
    Engine e(cfg);
    Json notes = Json::array();
    Json dumps = Json::array();
    try {
        // The store is opened first and the script's prefs are set afterwards, so the script has
        // the last word on the keys it lists.
        if (!st.save.empty()) e.prefs().open(st.save, &e.log());
        if (script.contains("prefs")) ApplyScenarioPrefs(e, script["prefs"]);
        if (st.sdkGiven) e.sdk().readyAfterFrames = st.sdkReadyAfterFrames;
        // Set before the scene loads, matching ReplayRecorder::Begin, which takes the state before
        // the load. Set any later, a load that draws random numbers would leave a replay on a
        // different sequence.
        if (st.randomStateGiven) e.random().setState(st.randomState);
        if (st.joystickRadius > 0)
            if (Joystick* j = e.system<Joystick>()) j->radius = st.joystickRadius;
        if (hooks.beforeLoad) hooks.beforeLoad(e);
        e.loadBuildList();
        try {
            if (st.scene.empty()) {
                // Indexes count from 0: with three scenes listed, 2 is the last and 3 is refused.
                // The list has to be loaded before this test.
                if (st.sceneIndex >= static_cast<int>(e.buildList().size()))
                    throw std::runtime_error("no scene with build index " + std::to_string(st.sceneIndex) +
                                             " (the build list has " + std::to_string(e.buildList().size()) + ")");
                e.LoadSceneNow(e.buildList()[static_cast<size_t>(st.sceneIndex)]);
            } else {
                e.LoadSceneNow(st.scene);
            }
        } catch (const std::exception& ex) {
            // The scene the script names cannot be loaded (no such scene, a file that is not a
            // scene, a field out of range): the script cannot run, as if it were malformed.
            r.badScript = true;
            // With an index there is no scene name to put in front, so the error goes on
            // unchanged. Either way the outer catch receives it and records the failure.
            if (st.scene.empty()) throw;
            throw std::runtime_error("\"scene\" " + st.scene + ": " + ex.what());
        }
        if (hooks.afterLoad) hooks.afterLoad(e);
        // The type may not be registered at all, so the pointer is tested before it is used to
        // look for components.
        const TypeInfo* boot = Registry::get().find("Boot");
        if (st.sdkGiven && (!boot || e.componentsOfType(*boot).empty()))
            notes.push_back("\"sdk\": the scene has no Boot, so the setting does nothing here");
        // A script without steps is valid: the scene is loaded and its state dumped.
        RunSteps(e, script.value("steps", Json::array()), st.frameTime, hooks, notes, &dumps);
    } catch (const std::exception& ex) {
        r.ok = false;
        r.error = ex.what();
    }
    // Outside the try, so the state is dumped after a failed run as well as after a good one.
    r.dump = DumpState(e);
    r.dump["notes"] = notes;
    if (!dumps.empty()) r.dump["dumps"] = dumps;
    if (!r.ok) r.dump["failure"] = r.error;
    e.prefs().save();
    // Asked only after save() above, and only when the script named a save.
    if (!st.save.empty()) r.notSaved = e.prefs().notSaved();
    return r;
}

}  // namespace bl
