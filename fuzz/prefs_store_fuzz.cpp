// Fuzz target: the preference store's file parser. Any text is either refused with a reason or
// read; what is read must survive a write and a re-read unchanged (same keys, same kinds, the
// same float bits), and the second write must be the same text as the first.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzCommon.h"
#include "platform/PrefsStore.h"

namespace {

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "prefs round trip: %s\n", why.c_str());
    std::abort();
}

bool SameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;  // also tells 0 from -0
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bl::PrefsStore first;
    std::string why;
    if (!first.deserialize(text, &why)) {
        if (why.empty()) Fail("refused without a reason");
        return 0;
    }
    const std::string written = first.serialize();
    bl::PrefsStore second;
    if (!second.deserialize(written, &why)) Fail("its own output is refused: " + why + "\n" + written);
    if (first.ints() != second.ints()) Fail("ints changed\n" + written);
    if (first.floats().size() != second.floats().size()) Fail("float keys changed\n" + written);
    for (auto a = first.floats().begin(), b = second.floats().begin(); a != first.floats().end(); ++a, ++b)
        if (a->first != b->first || !SameFloat(a->second, b->second)) Fail("float \"" + a->first + "\" changed\n" + written);
    if (second.serialize() != written) Fail("a second write differs from the first\n" + written);
    return 0;
}
