#pragma once
// Reading an operation argument (none, bool, int, float or string) from a scene field:
// null, true/false, a whole number, a number, or a text.
#include "platform/TypeInfo.h"

namespace bl {

template <>
struct FieldCodec<Arg> {
    static const char* kind() { return "argument"; }
    static void read(Arg& v, const Json& j, LoadCtx&) {
        if (!j.is_null() && !j.is_boolean() && !j.is_number() && !j.is_string())
            detail::badType("null, a bool, a number or a string", j);
        v = ArgFromJson(j);
    }
    static Json write(const Arg& v, DumpCtx&) {
        if (auto* b = std::get_if<bool>(&v)) return *b;
        if (auto* i = std::get_if<int>(&v)) return *i;
        if (auto* f = std::get_if<float>(&v)) return *f;
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        return Json();
    }
    static void copy(const Arg& s, Arg& d, const Remap&) { d = s; }
};

}  // namespace bl
