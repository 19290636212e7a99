/*
 * Maps each haptic style to a fixed lowercase word, or "unknown" for other values.
 */
#include "platform/Services.h"

namespace bl {

const char* HapticName(HapticStyle s) {
    switch (s) {
        case HapticStyle::Light: return "light";
        case HapticStyle::Medium: return "medium";
        case HapticStyle::Heavy: return "heavy";
    }
    return "unknown";
}

}  // namespace bl
