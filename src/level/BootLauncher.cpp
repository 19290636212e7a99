/*
 * Counts real time each frame until the SDK is ready or the wait is over, then makes its single
 * call to Boot.
 */
#include "level/BootLauncher.h"

#include "level/Boot.h"
#include "platform/Engine.h"

namespace bl {

void BootLauncher::Describe(TypeBuilder<BootLauncher>& t) {
    t.field("Target", &BootLauncher::Target)
        .field("ReadyTimeout", &BootLauncher::ReadyTimeout)
        .hidden("Waited", &BootLauncher::Waited)
        .hidden("Requested", &BootLauncher::Requested);
}
BL_REGISTER(BootLauncher)

void BootLauncher::OnFrame() {
    if (Requested) return;
    Waited += engine().unscaledDeltaTime();
    // A timeout of 0 is met in the first frame; a negative one is never met.
    bool timedOut = ReadyTimeout >= 0 && Waited >= ReadyTimeout;
    if (!Boot::CanLoadNow && !timedOut) return;
    Boot* boot = Target ? Target.get() : GetComponent<Boot>();
    if (!boot) {
        engine().log().error("BootLauncher on \"" + name() + "\": no Boot to call");
        // Counts as done, so the error is logged once and not every frame.
        Requested = true;
        return;
    }
    Requested = true;
    boot->LoadGameScene("true");
}

}  // namespace bl
