#pragma once
// Number formats the game shows to players.
#include <string>

namespace bl {

// Whole-number format "0": rounded to the nearest integer, halves away from zero, no decimals
// (12.5 -> "13", -0.4 -> "-0" is printed as "0").
std::string FormatWhole(double v);
// General number format of a float: up to 7 significant digits, no trailing zeros, scientific
// notation ("1E+07", "1E-05") when the decimal exponent is >= 7 or <= -5 (16 -> "16", 1.5 -> "1.5",
// 0.0001 -> "0.0001"). Rounding is to 7 significant digits of the exact float value, halves away
// from zero; -0 prints as "0"; NaN and infinities print as "NaN", "Infinity", "-Infinity".
std::string FormatGeneral(float v);
// Plain decimal of an integer.
std::string FormatInt(long long v);

}  // namespace bl
