// Fuzz target: the rivals' word list. Any bytes (Latin-1, binary, cut-off sequences) are read as
// the game reads the list during play: ill-formed UTF-8 replaced by U+FFFD, then split into
// names. The repaired text must be UTF-8, a second repair must change nothing, and every name
// must print into a dump without a throw (a name that is not UTF-8 used to abort the runner).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCommon.h"
#include "platform/FileRead.h"
#include "rivals/GetNameList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const size_t firstBad = bl::FirstBadUtf8(text);
    const size_t replaced = bl::ReplaceBadUtf8(text);
    if ((firstBad == std::string::npos) != (replaced == 0)) __builtin_trap();
    if (bl::FirstBadUtf8(text) != std::string::npos) __builtin_trap();
    std::string again = text;
    if (bl::ReplaceBadUtf8(again) != 0 || again != text) __builtin_trap();
    bl::Json names = bl::Json::array();
    for (const std::string& n : bl::GetNameList::SplitNames(text)) names.push_back(n);
    (void)names.dump();  // throws (and so fails the run) on a byte that is not UTF-8
    return 0;
}
