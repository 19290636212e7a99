#pragma once
// Checked reads of numbers, flags and texts from hand-written JSON (scenario scripts, command
// lines): a value of the wrong type or out of its range throws std::runtime_error with a message
// naming where it was, the value found and what is allowed, instead of converting it with
// undefined results.
#include <cstdint>
#include <string>

#include "platform/FieldCodec.h"

namespace bl {

// A whole number in [lo, hi]. A number written with a fraction (7.5) or out of range is refused;
// 7.0 is accepted.
int64_t ReadWhole(const Json& v, const std::string& what, int64_t lo, int64_t hi);
// A seed: a whole number in [0, 2^64 - 1].
uint64_t ReadSeed(const Json& v, const std::string& what);
// A finite number in [lo, hi].
double ReadNumber(const Json& v, const std::string& what, double lo, double hi);
bool ReadBool(const Json& v, const std::string& what);
std::string ReadString(const Json& v, const std::string& what);

// The same checks for command-line texts ("--frames", "12").
int64_t ParseWhole(const std::string& text, const std::string& what, int64_t lo, int64_t hi);
uint64_t ParseSeed(const std::string& text, const std::string& what);

}  // namespace bl
