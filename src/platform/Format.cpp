#include "platform/Format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bl {

namespace {

std::string NonFinite(double v) {
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-Infinity" : "Infinity";
}

}  // namespace

std::string FormatWhole(double v) {
    if (!std::isfinite(v)) return NonFinite(v);
    double r = std::round(v);  // halves away from zero
    if (r == 0) return "0";    // -0.4 and -0.0 print without a sign
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", r);  // r is whole, so this prints it exactly
    return buf;
}

std::string FormatGeneral(float v) {
    if (!std::isfinite(v)) return NonFinite(v);
    if (v == 0) return "0";  // -0 prints as "0" too

    // The exact decimal expansion of the float (a float widened to double is exact, and
    // printf prints exact digits when asked for enough of them). The first 8 significant
    // digits are then exact truncations, which is all that rounding to 7 digits needs.
    char buf[256];
    std::snprintf(buf, sizeof buf, "%.120e", static_cast<double>(v));
    const char* p = buf;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    char digits[9];  // 8 significant digits
    int n = 0;
    for (; *p && *p != 'e' && n < 8; ++p)
        if (*p >= '0' && *p <= '9') digits[n++] = *p;
    const char* e = buf;
    while (*e && *e != 'e') ++e;
    int exponent = std::atoi(e + 1);

    // Round to 7 significant digits, halves away from zero.
    int d[7];
    for (int i = 0; i < 7; ++i) d[i] = digits[i] - '0';
    if (digits[7] >= '5') {
        int i = 6;
        while (i >= 0 && d[i] == 9) d[i--] = 0;
        if (i >= 0) {
            ++d[i];
        } else {  // 9999999.5 -> 1000000, one decade up
            d[0] = 1;
            ++exponent;
        }
    }
    int last = 6;  // drop trailing zeros
    while (last > 0 && d[last] == 0) --last;

    std::string out;
    if (negative) out += '-';
    if (exponent >= 7 || exponent <= -5) {
        out += static_cast<char>('0' + d[0]);
        if (last > 0) {
            out += '.';
            for (int i = 1; i <= last; ++i) out += static_cast<char>('0' + d[i]);
        }
        char ex[16];
        std::snprintf(ex, sizeof ex, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += ex;
    } else if (exponent < 0) {
        out += "0.";
        for (int i = -1; i > exponent; --i) out += '0';
        for (int i = 0; i <= last; ++i) out += static_cast<char>('0' + d[i]);
    } else {
        for (int i = 0; i <= exponent; ++i) out += static_cast<char>('0' + (i <= last ? d[i] : 0));
        if (last > exponent) {
            out += '.';
            for (int i = exponent + 1; i <= last; ++i) out += static_cast<char>('0' + d[i]);
        }
    }
    return out;
}

std::string FormatInt(long long v) { return std::to_string(v); }

}  // namespace bl
