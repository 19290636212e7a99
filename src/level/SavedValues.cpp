#include "level/SavedValues.h"

#include <cmath>
#include <string>

#include "platform/Engine.h"
#include "platform/Format.h"

namespace bl {

namespace {

// Remembers the frame of the last check, per engine.
struct SavedValuesCheck : EngineSystem {
    bool done = false;
    uint64_t frame = 0;
};

struct FloatRule {
    const char* key;
    float fallback;
    bool (*plays)(float);
    const char* rule;  // what a value that plays is, for the log
};

bool Finite(float v) { return std::isfinite(v); }
bool SeatOrMore(float v) { return std::isfinite(v) && v >= 1; }
bool Moves(float v) { return std::isfinite(v) && v > 0; }

constexpr FloatRule kRules[] = {
    {"Capacity", 16, SeatOrMore, "a number of at least 1"},
    {"BusSpeed", 10, Moves, "a number above 0"},
    {"Cash", 0, Finite, "a finite number"},
    {"Earnings", 1, Finite, "a finite number"},
};

}  // namespace

void SavedValues::Check(Engine& e) {
    SavedValuesCheck& state = e.systemOrCreate<SavedValuesCheck>();
    if (state.done && state.frame == e.frameCount()) return;
    state.done = true;
    state.frame = e.frameCount();
    PrefsStore& prefs = e.prefs();
    for (const FloatRule& r : kRules) {
        // A key never written (or written as an int) reads 0: its first reader writes the default.
        const float v = prefs.GetFloat(r.key);
        if (v == 0 || r.plays(v)) continue;
        e.log().error(std::string("saved \"") + r.key + "\" " + FormatGeneral(v) + " is not " + r.rule + "; set back to " +
                      FormatGeneral(r.fallback));
        prefs.SetFloat(r.key, r.fallback);
    }
}

}  // namespace bl
