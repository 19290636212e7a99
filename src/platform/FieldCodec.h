#pragma once
// How each kind of field value is read from a scene file, printed in a dump and copied
// into a template copy. Add a FieldCodec specialisation for a new kind of value.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace bl {

using Json = nlohmann::json;

class GameObject;
class Component;
class Resource;
struct TypeInfo;

// A field value that cannot be read. The scene loader adds the file and object.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What reading references needs: scene objects by id, templates by path, shared resources by kind and name.
struct LoadCtx {
    std::function<GameObject*(const std::string& id)> object;
    std::function<GameObject*(const std::string& path)> templ;
    std::function<std::shared_ptr<Resource>(const std::string& kind, const std::string& name)> resource;
};

// How a dump names a referenced object.
struct DumpCtx {
    std::function<Json(const GameObject*)> objectName;
};

// Maps an object inside a template to its counterpart in the copy (identity outside it).
using Remap = std::function<EngineObject*(EngineObject*)>;

// Resolves a component reference {"ref": id} on the object with that id.
Component* ResolveComponentRef(const Json& j, LoadCtx& ctx, const TypeInfo& want);
GameObject* ResolveObjectRef(const Json& j, LoadCtx& ctx);
const GameObject* OwnerOf(const Component* c);
const TypeInfo& TypeOf(const Component* c);
GameObject* RemapObject(GameObject* o, const Remap& r);
Component* RemapComponent(Component* c, const Remap& r);
const std::string& ResourceName(const Resource* r);

template <class T, class Enable = void>
struct FieldCodec;

namespace detail {
[[noreturn]] void badType(const char* want, const Json& j);
// A JSON number checked before it is converted: a whole number within [lo, hi] (a number written
// with a fraction is refused), or a finite number within a float's (or a double's) range.
// Each throws FieldError naming the value and the range.
int64_t wholeIn(const Json& j, int64_t lo, int64_t hi);
uint64_t wholeUnsigned(const Json& j, uint64_t hi);
double finiteIn(const Json& j, bool singlePrecision);
}

template <>
struct FieldCodec<bool> {
    static const char* kind() { return "bool"; }
    static void read(bool& v, const Json& j, LoadCtx&) {
        if (!j.is_boolean()) detail::badType("a bool", j);
        v = j.get<bool>();
    }
    static Json write(const bool& v, DumpCtx&) { return v; }
    static void copy(const bool& s, bool& d, const Remap&) { d = s; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static const char* kind() { return sizeof(T) == 8 ? "int64" : "int"; }
    static void read(T& v, const Json& j, LoadCtx&) {
        if (!j.is_number_integer()) detail::badType("a whole number", j);
        if constexpr (std::is_signed_v<T>)
            v = static_cast<T>(detail::wholeIn(j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        else
            v = static_cast<T>(detail::wholeUnsigned(j, std::numeric_limits<T>::max()));
    }
    static Json write(const T& v, DumpCtx&) { return v; }
    static void copy(const T& s, T& d, const Remap&) { d = s; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static const char* kind() { return sizeof(T) == 8 ? "double" : "float"; }
    static void read(T& v, const Json& j, LoadCtx&) {
        if (!j.is_number()) detail::badType("a number", j);
        v = static_cast<T>(detail::finiteIn(j, sizeof(T) < sizeof(double)));
    }
    static Json write(const T& v, DumpCtx&) { return v; }
    static void copy(const T& s, T& d, const Remap&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
    static const char* kind() { return "string"; }
    static void read(std::string& v, const Json& j, LoadCtx&) {
        if (!j.is_string()) detail::badType("a string", j);
        v = j.get<std::string>();
    }
    static Json write(const std::string& v, DumpCtx&) { return v; }
    static void copy(const std::string& s, std::string& d, const Remap&) { d = s; }
};

Vec3 ReadVec3(const Json& j);
Quat ReadQuat(const Json& j);  // [x, y, z, w], or {"euler": [x, y, z]}
Color ReadColor(const Json& j);  // [r, g, b] or [r, g, b, a], or "#rrggbb" / "#rrggbbaa"
Json WriteVec3(Vec3 v);
Json WriteQuat(Quat q);
Json WriteColor(Color c);

template <>
struct FieldCodec<Vec3> {
    static const char* kind() { return "vector3"; }
    static void read(Vec3& v, const Json& j, LoadCtx&) { v = ReadVec3(j); }
    static Json write(const Vec3& v, DumpCtx&) { return WriteVec3(v); }
    static void copy(const Vec3& s, Vec3& d, const Remap&) { d = s; }
};
template <>
struct FieldCodec<Quat> {
    static const char* kind() { return "rotation"; }
    static void read(Quat& v, const Json& j, LoadCtx&) { v = ReadQuat(j); }
    static Json write(const Quat& v, DumpCtx&) { return WriteQuat(v); }
    static void copy(const Quat& s, Quat& d, const Remap&) { d = s; }
};
template <>
struct FieldCodec<Color> {
    static const char* kind() { return "colour"; }
    static void read(Color& v, const Json& j, LoadCtx&) { v = ReadColor(j); }
    static Json write(const Color& v, DumpCtx&) { return WriteColor(v); }
    static void copy(const Color& s, Color& d, const Remap&) { d = s; }
};

// A reference to a scene object (or a template root): {"ref": "id"}, {"template": "path"} or null.
template <>
struct FieldCodec<Ref<GameObject>> {
    static const char* kind() { return "object"; }
    static void read(Ref<GameObject>& v, const Json& j, LoadCtx& ctx);
    static Json write(const Ref<GameObject>& v, DumpCtx& ctx);
    static void copy(const Ref<GameObject>& s, Ref<GameObject>& d, const Remap& r);
};

// A reference to a component: {"ref": "id"} names the object that carries it.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static const char* kind() { return "component"; }
    static void read(Ref<T>& v, const Json& j, LoadCtx& ctx) {
        v = static_cast<T*>(ResolveComponentRef(j, ctx, T::StaticType()));
    }
    static Json write(const Ref<T>& v, DumpCtx& ctx) {
        if (!v) return Json();
        Json o = ctx.objectName(OwnerOf(v.get()));
        return o;
    }
    static void copy(const Ref<T>& s, Ref<T>& d, const Remap& r) {
        d = static_cast<T*>(RemapComponent(s.get(), r));
    }
};

// A shared resource (material, mesh, clip, sprite, text): its name, resolved by kind.
template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Resource, T>>> {
    static const char* kind() { return T::kKind; }
    static void read(std::shared_ptr<T>& v, const Json& j, LoadCtx& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) detail::badType("a resource name", j);
        auto r = std::dynamic_pointer_cast<T>(ctx.resource(T::kKind, j.get<std::string>()));
        if (!r) throw FieldError(std::string("unknown ") + T::kKind + " \"" + j.get<std::string>() + "\"");
        v = r;
    }
    static Json write(const std::shared_ptr<T>& v, DumpCtx&) { return v ? Json(ResourceName(v.get())) : Json(); }
    static void copy(const std::shared_ptr<T>& s, std::shared_ptr<T>& d, const Remap&) { d = s; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string kindName() { return std::string("array of ") + FieldCodec<T>::kind(); }
    static const char* kind() {
        static const std::string k = kindName();
        return k.c_str();
    }
    static void read(std::vector<T>& v, const Json& j, LoadCtx& ctx) {
        if (!j.is_array()) detail::badType("an array", j);
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<T>::read(out[i], j[i], ctx);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        v = std::move(out);
    }
    static Json write(const std::vector<T>& v, DumpCtx& ctx) {
        Json a = Json::array();
        for (const T& e : v) a.push_back(FieldCodec<T>::write(e, ctx));
        return a;
    }
    static void copy(const std::vector<T>& s, std::vector<T>& d, const Remap& r) {
        d.clear();
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldCodec<T>::copy(s[i], d[i], r);
    }
};

}  // namespace bl
