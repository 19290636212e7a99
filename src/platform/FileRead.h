#pragma once
// The one way in for every file the game reads: scenes, templates, scenario scripts, economy
// files, text assets, the preference store. A file is read only when it is a regular file of at
// most a stated size; a folder, a FIFO, a device or a socket is refused before a byte is read
// (it is opened without blocking and checked with fstat), so /dev/zero cannot fill the memory and
// a FIFO cannot hang the game. Texts are checked as UTF-8.
#include <cstddef>
#include <string>

namespace bl {

// The largest file the game reads: 16 MiB. The largest scene is well under 1 MiB.
constexpr size_t kMaxReadFileSize = 16u << 20;

enum class FileReadStatus { Ok, Missing, TooLarge, Failed };

// Reads the whole of `path` into `out`. Missing: there is no such file (or a part of its folder
// is missing). TooLarge: more than maxBytes (read no further). Failed: `why` says why in a few words ("not a regular file (a folder)",
// "larger than 16777216 bytes", "cannot be opened: Permission denied"). `out` is left empty
// unless the read succeeded.
FileReadStatus ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& why);

// The same, throwing std::runtime_error "<path>: <why>" when the file is missing or refused.
std::string ReadFileOrThrow(const std::string& path, size_t maxBytes = kMaxReadFileSize);

// Where the first byte that is not part of a well-formed UTF-8 sequence stands, or
// std::string::npos when the whole text is UTF-8. Overlong forms, surrogates and code points
// above U+10FFFF are not well formed.
size_t FirstBadUtf8(const std::string& text);
// Replaces every ill-formed sequence with U+FFFD (one per maximal ill-formed subpart) and
// returns how many were replaced.
size_t ReplaceBadUtf8(std::string& text);

// A text file given by the user (a script, an economy file): read as above and refused, naming
// the file and the byte, when it is not UTF-8.
std::string ReadUtf8FileOrThrow(const std::string& path, size_t maxBytes = kMaxReadFileSize);

}  // namespace bl
