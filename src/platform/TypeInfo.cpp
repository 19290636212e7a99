/*
 * Holds the registry of component types and the conversions between JSON and engine values. Types
 * register themselves during static initialisation, after which fields, operations and routines
 * are looked up by name. The readers check shape and range first and throw FieldError on bad
 * input, so a caller never receives a half-read value. An object reference takes three routes:
 * LoadCtx resolves it on loading, a Remap translates it on copying, and DumpCtx names it on
 * dumping.
 */
#include "platform/TypeInfo.h"

#include <climits>
#include <cmath>
#include <limits>
#include <sstream>

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace bl {

// An empty argument gives an empty string. Floats go through a stream, which keeps six significant
// digits and no trailing zeros: 0.5 gives "0.5", where std::to_string would give "0.500000".
std::string ArgToString(const Arg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
    if (auto* b = std::get_if<bool>(&a)) return *b ? "true" : "false";
    if (auto* f = std::get_if<float>(&a)) {
        std::ostringstream o;
        o << *f;
        return o.str();
    }
    return {};
}

// Null, arrays and objects give the empty argument instead of an error.
Arg ArgFromJson(const Json& j) {
    if (j.is_boolean()) return j.get<bool>();
    // Whole numbers stay int only when they fit; 3000000000 falls through and becomes a float. The
    // unsigned test is needed because a value above INT64_MAX wraps when read as signed:
    // 18446744073709551615 would read as -1 and pass the range check.
    if (j.is_number_integer() && j.get<int64_t>() >= INT_MIN && j.get<int64_t>() <= INT_MAX &&
        !(j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)))
        return static_cast<int>(j.get<int64_t>());
    if (j.is_number()) return static_cast<float>(j.get<double>());
    if (j.is_string()) return j.get<std::string>();
    return {};
}

// Inherited fields are found without following base, since TypeBuilder::base copied them into this
// list. The pointer is into the vector, so adding a field may invalidate it. The same holds for
// findOp and findRoutine.
const FieldDesc* TypeInfo::findField(const std::string& n) const {
    for (const FieldDesc& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
const OpDesc* TypeInfo::findOp(const std::string& n) const {
    for (const OpDesc& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}
const RoutineDesc* TypeInfo::findRoutine(const std::string& n) const {
    for (const RoutineDesc& r : routines)
        if (r.name == n) return &r;
    return nullptr;
}
// Compares addresses, not names, which works because the registry keeps a single TypeInfo per
// name. A type counts as being itself.
bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

// Built on first use: types register from static initialisers in several source files, whose order
// is not fixed, so a plain global might not exist yet.
Registry& Registry::get() {
    static Registry r;
    return r;
}

// Adding a known name returns the existing record with its id unchanged. The reference stays valid
// as more types are added, so base pointers and StaticType can hold on to it.
TypeInfo& Registry::add(const std::string& name) {
    auto& slot = types_[name];
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        slot->name = name;
        // Incremented first, so ids start at 1 and 0 keeps meaning unregistered.
        slot->id = ++lastId_;
    }
    return *slot;
}

const TypeInfo* Registry::find(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

// Const because the values written lie outside the registry, behind pointers the reset functions
// captured.
void Registry::resetClassFields() const {
    for (auto& [n, t] : types_)
        for (const ClassFieldDesc& f : t->classFields)
            if (f.reset) f.reset();
}

// ---- FieldCodec helpers

namespace detail {
// Always throws. Callers count on that and go straight on to use the value, or end without a
// return.
void badType(const char* want, const Json& j) {
    throw FieldError(std::string("expected ") + want + ", got " + (j.is_null() ? "null" : j.dump()));
}

// Accepts a whole number however the JSON stores it: 5 and 5.0 both give 5, while 5.5 is refused.
// Anything that is not a number leaves ok false and ends in the same error.
int64_t wholeIn(const Json& j, int64_t lo, int64_t hi) {
    bool ok = false;
    int64_t n = 0;
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        // The comparison with INT64_MAX comes before the casts, so a huge unsigned value cannot
        // turn negative and slip under hi.
        ok = u <= static_cast<uint64_t>(INT64_MAX) && static_cast<int64_t>(u) >= lo && static_cast<int64_t>(u) <= hi;
        n = ok ? static_cast<int64_t>(u) : 0;
    } else if (j.is_number_integer()) {
        n = j.get<int64_t>();
        ok = n >= lo && n <= hi;
    } else if (j.is_number_float()) {
        // Compared as a double before any conversion: 3e38 never reaches an integer cast.
        const double d = j.get<double>();
        ok = std::isfinite(d) && d == std::floor(d) && d >= static_cast<double>(lo) && d <= static_cast<double>(hi);
        n = ok ? static_cast<int64_t>(d) : 0;
    }
    if (!ok)
        throw FieldError("expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " +
                         j.dump());
    return n;
}

// Stricter than wholeIn: a number stored as a float is refused, even 5.0. The second test takes
// non-negative values that are stored as signed.
uint64_t wholeUnsigned(const Json& j, uint64_t hi) {
    if (j.is_number_unsigned() && j.get<uint64_t>() <= hi) return j.get<uint64_t>();
    if (j.is_number_integer() && j.get<int64_t>() >= 0 && static_cast<uint64_t>(j.get<int64_t>()) <= hi)
        return static_cast<uint64_t>(j.get<int64_t>());
    throw FieldError("expected a whole number from 0 to " + std::to_string(hi) + ", got " + j.dump());
}

// The caller must already know that j is a number, as num does. The range is tested in double,
// before narrowing: for a float 3e38 passes and 1e39 is refused.
double finiteIn(const Json& j, bool singlePrecision) {
    const double d = j.get<double>();
    const double top = singlePrecision ? static_cast<double>(std::numeric_limits<float>::max()) : std::numeric_limits<double>::max();
    if (!std::isfinite(d) || d < -top || d > top)
        throw FieldError(j.dump() + " is outside the range of a " + (singlePrecision ? "float" : "double") + " (" +
                         Json(singlePrecision ? static_cast<double>(std::numeric_limits<float>::max()) : top).dump() +
                         " at most either way)");
    return d;
}
}  // namespace detail

static float num(const Json& j) {
    if (!j.is_number()) detail::badType("a number", j);
    return static_cast<float>(detail::finiteIn(j, true));
}

Vec3 ReadVec3(const Json& j) {
    if (!j.is_array() || j.size() != 3) detail::badType("[x, y, z]", j);
    return {num(j[0]), num(j[1]), num(j[2])};
}

// The array form has w last. Normalising at the end takes out the small deviation that IsUnit may
// let through.
Quat ReadQuat(const Json& j) {
    if (j.is_object() && j.contains("euler")) return Euler(ReadVec3(j["euler"]));
    if (!j.is_array() || j.size() != 4) detail::badType("[x, y, z, w] or {\"euler\": [x, y, z]}", j);
    Quat q{num(j[0]), num(j[1]), num(j[2]), num(j[3])};
    if (!IsUnit(q)) throw FieldError("a rotation must be a unit quaternion, got " + j.dump());
    return q.normalized();
}

static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#ff8000" gives 1, 128/255 (about 0.502), 0 and an alpha of 1, the default in both forms without
// one. Array components are not clamped to 0..1.
Color ReadColor(const Json& j) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float v[4] = {0, 0, 0, 1};
            bool ok = true;
            // i steps over digit pairs, offset by the '#': i = 4 reads characters 5 and 6 into
            // v[2], and only the nine-character form reaches v[3].
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = hexDigit(s[i + 1]), lo = i + 2 < s.size() ? hexDigit(s[i + 2]) : -1;
                if (hi < 0 || lo < 0) ok = false;
                else v[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) return {v[0], v[1], v[2], v[3]};
        }
        detail::badType("a colour \"#rrggbb\" or [r, g, b, a]", j);
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) detail::badType("[r, g, b] or [r, g, b, a]", j);
    return {num(j[0]), num(j[1]), num(j[2]), j.size() == 4 ? num(j[3]) : 1.0f};
}

Json WriteVec3(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
Json WriteQuat(Quat q) { return Json::array({q.x, q.y, q.z, q.w}); }
Json WriteColor(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }

// Null is a valid reference to nothing; any other shape that is not a ref or a template is an
// error.
GameObject* ResolveObjectRef(const Json& j, LoadCtx& ctx) {
    if (j.is_null()) return nullptr;
    if (j.is_object() && j.contains("ref") && j["ref"].is_string()) return ctx.object(j["ref"].get<std::string>());
    if (j.is_object() && j.contains("template") && j["template"].is_string())
        return ctx.templ(j["template"].get<std::string>());
    detail::badType("{\"ref\": id}, {\"template\": path} or null", j);
}

// The JSON names an object, not a component; the component is then looked up on it by type. Naming
// nothing gives null, but an object lacking the component is an error.
Component* ResolveComponentRef(const Json& j, LoadCtx& ctx, const TypeInfo& want) {
    if (j.is_null()) return nullptr;
    GameObject* o = ResolveObjectRef(j, ctx);
    if (!o) return nullptr;
    if (Component* c = o->GetComponent(want)) return c;
    throw FieldError("object \"" + o->name() + "\" has no " + want.name);
}

const GameObject* OwnerOf(const Component* c) { return c->gameObject(); }
const TypeInfo& TypeOf(const Component* c) { return c->type(); }
// The Remap works on EngineObject, so its result is cast back unchecked: it must return a
// Component or null here. RemapObject asks the same for GameObject.
Component* RemapComponent(Component* c, const Remap& r) {
    return c ? static_cast<Component*>(r(static_cast<EngineObject*>(c))) : nullptr;
}

void FieldCodec<Ref<GameObject>>::read(Ref<GameObject>& v, const Json& j, LoadCtx& ctx) { v = ResolveObjectRef(j, ctx); }
Json FieldCodec<Ref<GameObject>>::write(const Ref<GameObject>& v, DumpCtx& ctx) {
    return v ? ctx.objectName(v.get()) : Json();
}
// The copy refers to whatever r returns for the source's target, which need not be that same
// object.
void FieldCodec<Ref<GameObject>>::copy(const Ref<GameObject>& s, Ref<GameObject>& d, const Remap& r) {
    d = RemapObject(s.get(), r);
}

GameObject* RemapObject(GameObject* o, const Remap& r) {
    return o ? static_cast<GameObject*>(r(static_cast<EngineObject*>(o))) : nullptr;
}

}  // namespace bl
