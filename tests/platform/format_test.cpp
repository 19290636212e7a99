/*
 * Pins the exact text that three number formatters give, comparing each result with a literal
 * string. Floats keep at most seven significant digits and change to exponent form at the
 * extremes, doubles become whole numbers with halves rounded away from zero, and integers print
 * every digit.
 */
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace bl {
namespace {

struct GeneralCase {
    float value;
    const char* text;
};

TEST(FormatGeneral, Table) {
    // The rows sit on both sides of each switch of form: 9999999 stays plain but 10000000 becomes
    // 1E+07, and 0.0001 stays plain but 0.00001 becomes 1E-05. Negative zero loses its sign.
    const GeneralCase cases[] = {
        {16.0f, "16"},
        {1.5f, "1.5"},
        {0.1f, "0.1"},  // exactly 0.100000001490116...
        {100.0f, "100"},
        {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"},
        {10000000.0f, "1E+07"},
        {9999999.0f, "9999999"},
        {1234567.5f, "1234568"},  // an exact half rounds away from zero
        {12345675.0f, "1.234568E+07"},
        {12345665.0f, "1.234567E+07"},  // exact half: away from zero, not to even
        {123456.7f, "123456.7"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},  // 9.99999975e-06 rounds up into the next decade
        {0.000015f, "1.5E-05"},
        {0.0000015f, "1.5E-06"},
        {0.00012345678f, "0.0001234568"},
        {-2.5f, "-2.5"},
        {-1e-7f, "-1E-07"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {1.0f / 3.0f, "0.3333333"},
        {2.0f / 3.0f, "0.6666667"},
        {3.14159265f, "3.141593"},
        {1e15f, "1E+15"},
        {FLT_MAX, "3.402823E+38"},
        {FLT_MIN, "1.175494E-38"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const GeneralCase& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text) << "value " << c.value;
}

TEST(FormatGeneral, SummedWantedStepsPrintAsTheirRoundedValue) {
    // 0.04 added 15 times in single precision is 0.599999964..., shown as "0.6".
    float sum = 0;
    for (int i = 0; i < 15; ++i) sum += 0.04f;
    // Proves the sum really misses 0.6f; otherwise the next check would show nothing about
    // rounding.
    EXPECT_NE(sum, 0.6f);
    EXPECT_EQ(FormatGeneral(sum), "0.6");
}

TEST(FormatWhole, Table) {
    // 0.49999999999999994 is the double just below 0.5: adding 0.5 and truncating would wrongly
    // give 1. 1e20 is beyond a 64-bit integer, so a cast to one would fail.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12.5, "13"},   {-12.5, "-13"}, {0.5, "1"},   {-0.5, "-1"},    {2.5, "3"},
        {-0.4, "0"},    {-0.0, "0"},    {0.0, "0"},   {123.456, "123"}, {0.49999999999999994, "0"},
        {1e20, "100000000000000000000"}, {-1234.5678, "-1235"},
        {std::nan(""), "NaN"}, {HUGE_VAL, "Infinity"}, {-HUGE_VAL, "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatWhole(c.value), c.text) << "value " << c.value;
}

TEST(FormatInt, PlainDecimal) {
    EXPECT_EQ(FormatInt(0), "0");
    EXPECT_EQ(FormatInt(-42), "-42");
    EXPECT_EQ(FormatInt(1234567890123LL), "1234567890123");
    // The minimum has no positive counterpart in long long, so negating it before extracting
    // digits would overflow.
    EXPECT_EQ(FormatInt(std::numeric_limits<long long>::min()), "-9223372036854775808");
}

}  // namespace
}  // namespace bl
