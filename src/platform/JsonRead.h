#pragma once
// Checked reads of numbers, flags and texts from hand-written JSON (scenario scripts, command
// lines): a value of the wrong type or out of its range throws std::runtime_error with a message
// naming where it was, the value found and what is allowed, instead of converting it with
// undefined results.
#include <cstdint>
#include <string>
#include <vector>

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

// Strict formats: a name that is not one of `known` is refused. The message says where it stands,
// what it is ("key", "axis", "section"...), the nearest known name when one is close (a typo:
// "framez" for "frames") and the names allowed:
//   step 3: unknown key "framez" (did you mean "frames"?); a step takes "axes", "pointer", ...
// Throws std::runtime_error.
void RefuseUnknown(const std::string& name, const std::vector<std::string>& known, const std::string& where,
                   const std::string& what, const std::string& knownIntro);
// The same for every key of a JSON object.
void RefuseUnknownKeys(const Json& object, const std::vector<std::string>& known, const std::string& where,
                       const std::string& knownIntro);
// The known name closest to `name` when it is a likely typo of it (an edit distance of 1, or 2
// for names of 6 letters or more, letters swapped counting as one edit); "" otherwise.
std::string NearestName(const std::string& name, const std::vector<std::string>& known);
// The names as a list for a message: "a", "b" and "c".
std::string QuotedList(const std::vector<std::string>& names);

// The same checks for command-line texts ("--frames", "12").
int64_t ParseWhole(const std::string& text, const std::string& what, int64_t lo, int64_t hi);
uint64_t ParseSeed(const std::string& text, const std::string& what);

}  // namespace bl
