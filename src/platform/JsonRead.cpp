/*
 * Checks a JSON value or a command-line text against its type and range, then returns it converted
 * or throws. Each reader tests the stored type before fetching the value, and a failed test ends
 * in refuse, which gives every message the same form. The two Parse functions do the same on top
 * of strtoll and strtoull.
 */
#include "platform/JsonRead.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace bl {

namespace {

[[noreturn]] void refuse(const std::string& what, const std::string& got, const std::string& allowed) {
    throw std::runtime_error(what + ": expected " + allowed + ", got " + got);
}

std::string wholeRange(int64_t lo, int64_t hi) {
    return "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

// Keeps messages short: a dump of 61 bytes becomes its first 57 and three dots, 60 in all.
std::string shown(const Json& v) {
    std::string s = v.dump();
    return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

}  // namespace

int64_t ReadWhole(const Json& v, const std::string& what, int64_t lo, int64_t hi) {
    // Unsigned is tested first because is_number_integer is true for it too, and reading it as
    // int64_t would wrap a value above 2^63 - 1.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u <= static_cast<uint64_t>(hi) && static_cast<int64_t>(u) >= lo) return static_cast<int64_t>(u);
    } else if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i >= lo && i <= hi) return i;
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        // Compared as doubles before any conversion: 1e30 never reaches an integer cast.
        if (std::isfinite(d) && d == std::floor(d) && d >= static_cast<double>(lo) && d <= static_cast<double>(hi))
            return static_cast<int64_t>(d);
    }
    refuse(what, shown(v), wholeRange(lo, hi));
}

uint64_t ReadSeed(const Json& v, const std::string& what) {
    if (v.is_number_unsigned()) return v.get<uint64_t>();
    if (v.is_number_integer() && v.get<int64_t>() >= 0) return static_cast<uint64_t>(v.get<int64_t>());
    if (v.is_number_float()) {
        double d = v.get<double>();
        // The bound is 2^64 itself, excluded: 2^64 - 1 has no double of its own and rounds up to
        // it.
        if (std::isfinite(d) && d == std::floor(d) && d >= 0 && d < 18446744073709551616.0) return static_cast<uint64_t>(d);
    }
    refuse(what, shown(v), "a whole number from 0 to 18446744073709551615");
}

double ReadNumber(const Json& v, const std::string& what, double lo, double hi) {
    if (v.is_number()) {
        double d = v.get<double>();
        if (std::isfinite(d) && d >= lo && d <= hi) return d;
    }
    refuse(what, shown(v), "a number from " + Json(lo).dump() + " to " + Json(hi).dump());
}

bool ReadBool(const Json& v, const std::string& what) {
    if (!v.is_boolean()) refuse(what, shown(v), "true or false");
    return v.get<bool>();
}

std::string ReadString(const Json& v, const std::string& what) {
    if (!v.is_string()) refuse(what, shown(v), "a text in quotes");
    return v.get<std::string>();
}

int64_t ParseWhole(const std::string& text, const std::string& what, int64_t lo, int64_t hi) {
    errno = 0;
    char* end = nullptr;
    // Overflow shows only in errno, which strtoll never clears, hence the reset above. Parsing
    // stops at the first unusable character, so "12x" leaves end at the x and is refused; empty
    // text would otherwise read as 0.
    long long n = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || n < lo || n > hi)
        refuse(what, "\"" + text + "\"", wholeRange(lo, hi));
    return n;
}

uint64_t ParseSeed(const std::string& text, const std::string& what) {
    errno = 0;
    char* end = nullptr;
    unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    // strtoull would turn "-1" into 18446744073709551615 without an error, so a leading sign is
    // refused.
    if (text.empty() || text[0] == '-' || text[0] == '+' || *end != '\0' || errno == ERANGE)
        refuse(what, "\"" + text + "\"", "a whole number from 0 to 18446744073709551615");
    return n;
}

}  // namespace bl
