// Fuzz target: the balance tool's economy file. Any text is refused with an error naming the
// file, or read into values that all stand within their stated ranges; never a crash or
// undefined behaviour (a float converted out of range, a level key read past its digits).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzCommon.h"
#include "balance/Economy.h"

namespace {
void Within(const std::optional<float>& v, float lo, float hi) {
    if (v && !(std::isfinite(*v) && *v >= lo && *v <= hi)) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bl::EconomyOverride o;
    try {
        o = bl::EconomyOverride::Parse(text, "fuzz.json");
    } catch (const std::runtime_error& e) {
        if (std::string(e.what()).rfind("fuzz.json: ", 0) != 0) __builtin_trap();  // the file is named
        return 0;
    }
    for (const auto& [name, up] : o.upgrades) {
        if (name != "Capacity" && name != "BusSpeed" && name != "Earnings") __builtin_trap();
        Within(up.StartPrice, 0.01f, 1e7f);
        Within(up.PriceIncrement, 0, 1e7f);
        Within(up.StartValue, 0.01f, 1e6f);
        Within(up.MaxValue, 0, 1e6f);
        Within(up.ValueIncrement, 0, 1e6f);
    }
    for (const auto& [level, target] : o.targets)
        if (level < 1 || level > 100000 || target < 1 || target > 100000) __builtin_trap();
    if (o.playerCapacity && (*o.playerCapacity < 1 || *o.playerCapacity > 104)) __builtin_trap();
    if (o.rivalCapacity && (*o.rivalCapacity < 1 || *o.rivalCapacity > 104)) __builtin_trap();
    return 0;
}
