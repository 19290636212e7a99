#pragma once
// Run-time description of component types: their fields by name (read from scene files,
// copied into template copies, printed in state dumps), their public operations and their
// timed routines by name, and the class-wide fields of their class.
//
// A component type declares itself once:
//
//   class Spinner : public Component {
//   public:
//       float Speed = 90;           // public: set by scene files, copied with templates
//       int Turns = 0;              // private: dumped, starts at its default in every copy
//       static bool AnySpinning;    // class-wide
//       void Reverse();
//       Routine SpinFor(float seconds);
//       BL_COMPONENT(Spinner)
//   };
//   // Spinner.cpp
//   bool Spinner::AnySpinning = false;
//   void Spinner::Describe(TypeBuilder<Spinner>& t) {
//       t.field("Speed", &Spinner::Speed).hidden("Turns", &Spinner::Turns)
//        .classField("AnySpinning", &Spinner::AnySpinning)
//        .op("Reverse", &Spinner::Reverse).routine("SpinFor", &Spinner::SpinFor);
//   }
//   BL_REGISTER(Spinner)
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/FieldCodec.h"
#include "platform/Routine.h"

namespace bl {

class Component;

// The argument of an operation or routine started by name: none, or one value.
using Arg = std::variant<std::monostate, bool, int, float, std::string>;
std::string ArgToString(const Arg& a);
Arg ArgFromJson(const Json& j);

struct FieldDesc {
    std::string name;
    bool isPublic = true;
    std::string kind;
    std::function<void(Component&, const Json&, LoadCtx&)> read;
    std::function<Json(const Component&, DumpCtx&)> write;
    std::function<void(const Component&, Component&, const Remap&)> copy;
};

struct ClassFieldDesc {
    std::string name;
    std::string kind;
    std::function<Json(DumpCtx&)> write;
    std::function<void()> reset;            // back to the value it had at program start
    std::function<bool()> truthy;           // for "run until this flag is set"
    std::function<void(const Json&, LoadCtx&)> read;  // sets it from a scene-style value
};

struct OpDesc {
    std::string name;
    std::function<void(Component&, const Arg&)> call;
    // The kind of its argument ("int", "float", "bool", "string"), "" when it takes none.
    std::string argKind;
};

struct RoutineDesc {
    std::string name;
    std::function<Routine(Component&, const Arg&)> make;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    // A plain function rather than a std::function: every spawned component goes through it.
    std::unique_ptr<Component> (*create)() = nullptr;  // null for abstract types
    std::vector<FieldDesc> fields;
    std::vector<ClassFieldDesc> classFields;
    std::vector<OpDesc> ops;
    std::vector<RoutineDesc> routines;
    // Which of the per-frame hooks the type overrides; the engine calls only those. A new
    // component of a type with no creation hook skips the call, and one with neither a start
    // hook nor a per-frame hook has nothing to wait for before its first frame, so it is not
    // queued for the start hooks.
    enum Hook : unsigned {
        kFrameHook = 1,
        kLateFrameHook = 2,
        kPhysicsStepHook = 4,
        kStartHook = 8,
        kCreateHook = 16,
        kAllHooks = 31,
        kStartWaiters = kFrameHook | kLateFrameHook | kPhysicsStepHook | kStartHook,
    };
    unsigned hooks = kAllHooks;
    // Dense number given at registration (1, 2, ...): the engine keeps what it resolved once per
    // type (the lists a new component of it joins) in a table indexed by it. 0: not registered.
    uint32_t id = 0;

    const FieldDesc* findField(const std::string& n) const;
    const OpDesc* findOp(const std::string& n) const;
    const RoutineDesc* findRoutine(const std::string& n) const;
    bool isA(const TypeInfo& other) const;
};

// Every registered component type, by name.
class Registry {
public:
    static Registry& get();
    TypeInfo& add(const std::string& name);
    const TypeInfo* find(const std::string& name) const;
    const std::map<std::string, std::unique_ptr<TypeInfo>>& types() const { return types_; }
    // Sets every class-wide field back to its program-start value (a new engine does this).
    void resetClassFields() const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>> types_;
    uint32_t lastId_ = 0;
};

namespace detail {
// Only creatable types get a factory (abstract ones must not even compile `new`).
template <class C, bool Creatable>
void setCreate(TypeInfo& ti) {
    if constexpr (Creatable) ti.create = [] { return std::unique_ptr<Component>(new C()); };
}

// Whether C overrides a per-frame hook: &C::OnFrame names Component's own function unless C (or a
// base between) declares one. A hook declared where it cannot be named here counts as overridden.
#define BL_OVERRIDES_HOOK(C, Hook) \
    [] {                                                                                     \
        if constexpr (requires { &C::Hook; })                                                \
            return !std::is_same_v<decltype(&C::Hook), void (Component::*)()>;               \
        else                                                                                 \
            return true;                                                                     \
    }()
template <class C>
void setHooks(TypeInfo& ti) {
    ti.hooks = (BL_OVERRIDES_HOOK(C, OnFrame) ? TypeInfo::kFrameHook : 0u) |
               (BL_OVERRIDES_HOOK(C, OnLateFrame) ? TypeInfo::kLateFrameHook : 0u) |
               (BL_OVERRIDES_HOOK(C, OnPhysicsStep) ? TypeInfo::kPhysicsStepHook : 0u) |
               (BL_OVERRIDES_HOOK(C, OnStart) ? TypeInfo::kStartHook : 0u) |
               (BL_OVERRIDES_HOOK(C, OnCreate) ? TypeInfo::kCreateHook : 0u);
}
#undef BL_OVERRIDES_HOOK

template <class T>
T argAs(const Arg& a) {
    if constexpr (std::is_same_v<T, std::string>) {
        return ArgToString(a);
    } else {
        if (auto* f = std::get_if<float>(&a)) {
            if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
                // A float outside the integer's range has no defined conversion: it saturates
                // (NaN gives 0). Scripts are refused before it comes to this.
                if (!(*f == *f)) return T{};
                if (static_cast<double>(*f) <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
                if (static_cast<double>(*f) >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
            }
            return static_cast<T>(*f);
        }
        if (auto* i = std::get_if<int>(&a)) return static_cast<T>(*i);
        if (auto* b = std::get_if<bool>(&a)) return static_cast<T>(*b);
        return T{};
    }
}
}  // namespace detail

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& t) : t_(t) {}

    template <class B>
    TypeBuilder& base() {
        const TypeInfo& b = B::StaticType();
        t_.base = &b;
        // Inherited fields come first, in the base's order.
        t_.fields.insert(t_.fields.begin(), b.fields.begin(), b.fields.end());
        t_.ops.insert(t_.ops.end(), b.ops.begin(), b.ops.end());
        t_.routines.insert(t_.routines.end(), b.routines.begin(), b.routines.end());
        return *this;
    }

    template <class T>
    TypeBuilder& field(const char* name, T C::*m) { return add(name, m, true); }
    template <class T>
    TypeBuilder& hidden(const char* name, T C::*m) { return add(name, m, false); }

    template <class T>
    TypeBuilder& classField(const char* name, T* p) {
        ClassFieldDesc d;
        d.name = name;
        d.kind = FieldCodec<T>::kind();
        d.write = [p](DumpCtx& ctx) { return FieldCodec<T>::write(*p, ctx); };
        d.read = [p](const Json& j, LoadCtx& ctx) { FieldCodec<T>::read(*p, j, ctx); };
        if constexpr (std::is_copy_assignable_v<T>) {
            T initial = *p;
            d.reset = [p, initial] { *p = initial; };
        }
        if constexpr (std::is_same_v<T, bool>) d.truthy = [p] { return *p; };
        else if constexpr (std::is_arithmetic_v<T>) d.truthy = [p] { return *p != 0; };
        t_.classFields.push_back(std::move(d));
        return *this;
    }

    TypeBuilder& op(const char* name, void (C::*fn)()) {
        t_.ops.push_back({name, [fn](Component& c, const Arg&) { (static_cast<C&>(c).*fn)(); }, ""});
        return *this;
    }
    template <class A>
    TypeBuilder& op(const char* name, void (C::*fn)(A)) {
        using T = std::decay_t<A>;
        std::string kind;
        if constexpr (std::is_same_v<T, std::string>) kind = "string";
        else if constexpr (std::is_same_v<T, bool>) kind = "bool";
        else if constexpr (std::is_integral_v<T>) kind = "int";
        else kind = "float";
        t_.ops.push_back({name, [fn](Component& c, const Arg& a) { (static_cast<C&>(c).*fn)(detail::argAs<T>(a)); }, kind});
        return *this;
    }
    TypeBuilder& routine(const char* name, Routine (C::*fn)()) {
        t_.routines.push_back({name, [fn](Component& c, const Arg&) { return (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    template <class A>
    TypeBuilder& routine(const char* name, Routine (C::*fn)(A)) {
        using T = std::decay_t<A>;
        t_.routines.push_back(
            {name, [fn](Component& c, const Arg& a) { return (static_cast<C&>(c).*fn)(detail::argAs<T>(a)); }});
        return *this;
    }

private:
    template <class T>
    TypeBuilder& add(const char* name, T C::*m, bool isPublic) {
        FieldDesc d;
        d.name = name;
        d.isPublic = isPublic;
        d.kind = FieldCodec<T>::kind();
        d.read = [m](Component& c, const Json& j, LoadCtx& ctx) { FieldCodec<T>::read(static_cast<C&>(c).*m, j, ctx); };
        d.write = [m](const Component& c, DumpCtx& ctx) { return FieldCodec<T>::write(static_cast<const C&>(c).*m, ctx); };
        if (isPublic)
            d.copy = [m](const Component& s, Component& dst, const Remap& r) {
                FieldCodec<T>::copy(static_cast<const C&>(s).*m, static_cast<C&>(dst).*m, r);
            };
        t_.fields.push_back(std::move(d));
        return *this;
    }
    TypeInfo& t_;
};

}  // namespace bl

// Inside the class body: the type's description and its static accessor.
#define BL_COMPONENT(Cls)                                              \
public:                                                                \
    static const ::bl::TypeInfo& StaticType();                         \
    const ::bl::TypeInfo& type() const override { return StaticType(); } \
    static void Describe(::bl::TypeBuilder<Cls>& t);

// In the class's source file, after its class-wide field definitions.
#define BL_REGISTER_IMPL(Cls, Creatable)                                             \
    const ::bl::TypeInfo& Cls::StaticType() {                                        \
        static ::bl::TypeInfo* info = [] {                                           \
            ::bl::TypeInfo& ti = ::bl::Registry::get().add(#Cls);                    \
            ::bl::detail::setCreate<Cls, Creatable>(ti);                             \
            ::bl::detail::setHooks<Cls>(ti);                                         \
            ::bl::TypeBuilder<Cls> b(ti);                                            \
            Cls::Describe(b);                                                        \
            return &ti;                                                              \
        }();                                                                         \
        return *info;                                                                \
    }                                                                                \
    namespace {                                                                      \
    [[maybe_unused]] const ::bl::TypeInfo& bl_registered_##Cls = Cls::StaticType();  \
    }
#define BL_REGISTER(Cls) BL_REGISTER_IMPL(Cls, true)
#define BL_REGISTER_ABSTRACT(Cls) BL_REGISTER_IMPL(Cls, false)
