/*
 * Counts a pulse as dropped or played; a played one is recorded before the optional output runs.
 */
#include "platform/services/HapticsRecorder.h"

#include "platform/Engine.h"

namespace bl {

void HapticsRecorder::Impact(HapticStyle style) {
    if (!enabled) {
        ++dropped_;
        return;
    }
    ++played_;
    engine_.recordFields("haptic", {{"style", HapticName(style)}});
    if (output) output(style);
}

}  // namespace bl
