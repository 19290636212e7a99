/*
 * Turns JSON values and command-line texts into checked C++ values, or throws a std::runtime_error
 * that says what was expected and what was found. The Read and Parse functions test type and
 * range, then return the value or end in refuse, which builds the message. Names take another
 * path: RefuseUnknown looks for an exact match, and only when there is none does it ask
 * NearestName for a likely typo to put in its message. Nothing is shared between calls, so they
 * can be made in any order.
 */
#include "platform/JsonRead.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace bl {

namespace {

// Never returns, which is why the readers below can end with a call to it and no return value.
[[noreturn]] void refuse(const std::string& what, const std::string& got, const std::string& allowed) {
    throw std::runtime_error(what + ": expected " + allowed + ", got " + got);
}

std::string wholeRange(int64_t lo, int64_t hi) {
    return "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

std::string shown(const Json& v) {
    std::string s = v.dump();
    // Longer values keep 57 characters plus three dots, so the message shows at most 60.
    return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

}  // namespace

int64_t ReadWhole(const Json& v, const std::string& what, int64_t lo, int64_t hi) {
    // Unsigned has to be tested first, because is_number_integer is true for unsigned values as
    // well. 7.0 arrives in the float branch and gives 7, while 7.5 differs from its floor and
    // falls through to refuse.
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
        // The upper bound is strict because 2^64 is exact as a double but does not fit in
        // uint64_t.
        if (std::isfinite(d) && d == std::floor(d) && d >= 0 && d < 18446744073709551616.0) return static_cast<uint64_t>(d);
    }
    refuse(what, shown(v), "a whole number from 0 to 18446744073709551615");
}

double ReadNumber(const Json& v, const std::string& what, double lo, double hi) {
    if (v.is_number()) {
        double d = v.get<double>();
        // Infinities and NaN are refused whatever the bounds are.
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

namespace {

// Edit distance with adjacent swaps (optimal string alignment).
size_t Distance(const std::string& a, const std::string& b) {
    const size_t n = a.size(), m = b.size();
    // d[i][j] is the number of edits that turn the first i characters of a into the first j of b;
    // row and column 0 are pure deletions and insertions.
    std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
    for (size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swapped pair costs one edit on top of the prefixes before it: for "form" and
            // "from", d[3][3] drops from 2 to d[1][1] + 1 = 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

std::string Shown(const std::string& name) {
    // The replace handler keeps invalid UTF-8 in a name from making dump throw its own error in
    // place of ours.
    std::string s = Json(name).dump(-1, ' ', false, Json::error_handler_t::replace);
    // The cut removes the closing quote, so it is put back after the dots: 58 + 4 = 62 characters.
    return s.size() > 62 ? s.substr(0, 58) + "...\"" : s;
}

}  // namespace

std::string NearestName(const std::string& name, const std::vector<std::string>& known) {
    // Long texts are no typos of a short key (and would cost a large table).
    if (name.empty() || name.size() > 64) return "";
    std::string best;
    size_t bestD = SIZE_MAX;
    for (const std::string& k : known) {
        const size_t d = Distance(name, k);
        // Strictly less, so the earliest name in known wins a tie.
        if (d < bestD) bestD = d, best = k;
    }
    // The shorter of the two names sets the limit: "prest" is 2 edits from "presets" but has only
    // 5 letters, so nothing is suggested. With known empty, bestD stays at SIZE_MAX and the result
    // is "".
    const size_t allowed = std::min(name.size(), best.size()) >= 6 ? 2 : 1;
    return bestD <= allowed ? best : "";
}

std::string QuotedList(const std::vector<std::string>& names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) s += i + 1 == names.size() ? " and " : ", ";
        s += "\"" + names[i] + "\"";
    }
    return s;
}

void RefuseUnknown(const std::string& name, const std::vector<std::string>& known, const std::string& where,
                   const std::string& what, const std::string& knownIntro) {
    if (std::find(known.begin(), known.end(), name) != known.end()) return;
    const std::string near = NearestName(name, known);
    throw std::runtime_error((where.empty() ? "" : where + ": ") + "unknown " + what + " " + Shown(name) +
                             (near.empty() ? "" : " (did you mean \"" + near + "\"?)") + "; " + knownIntro + " " +
                             QuotedList(known));
}

void RefuseUnknownKeys(const Json& object, const std::vector<std::string>& known, const std::string& where,
                       const std::string& knownIntro) {
    // Stops at the first unknown key, so one message names one key.
    for (auto it = object.begin(); it != object.end(); ++it) RefuseUnknown(it.key(), known, where, "key", knownIntro);
}

namespace {
// Digits only (after one leading minus where allowed): strtoll would also take " 5" and "+5".
bool PlainDigits(const std::string& text, bool minusAllowed) {
    size_t i = minusAllowed && !text.empty() && text[0] == '-' ? 1 : 0;
    // Refuses both an empty text and a lone "-", which have no digit left to check.
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}
}  // namespace

int64_t ParseWhole(const std::string& text, const std::string& what, int64_t lo, int64_t hi) {
    if (!PlainDigits(text, true)) refuse(what, "\"" + text + "\"", wholeRange(lo, hi));
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(text.c_str(), &end, 10);
    // On overflow strtoll returns the nearest limit, which could pass the range test when hi is
    // that limit; ERANGE catches it.
    if (text.empty() || *end != '\0' || errno == ERANGE || n < lo || n > hi)
        refuse(what, "\"" + text + "\"", wholeRange(lo, hi));
    return n;
}

uint64_t ParseSeed(const std::string& text, const std::string& what) {
    // No minus is allowed here, since strtoull would accept "-1" and wrap it to
    // 18446744073709551615.
    if (!PlainDigits(text, false)) refuse(what, "\"" + text + "\"", "a whole number from 0 to 18446744073709551615");
    errno = 0;
    char* end = nullptr;
    unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || text[0] == '-' || text[0] == '+' || *end != '\0' || errno == ERANGE)
        refuse(what, "\"" + text + "\"", "a whole number from 0 to 18446744073709551615");
    return n;
}

}  // namespace bl
