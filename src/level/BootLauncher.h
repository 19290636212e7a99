#pragma once
// Sits beside Boot in the boot scene and plays the part of the outside caller: once the
// publisher SDK reports ready it calls Boot.LoadGameScene("true"). An SDK that never reports
// ready must not keep the player on the boot screen, so after ReadyTimeout seconds (real time)
// it goes on without it; the level notifications then stay off for the run.
#include "platform/Component.h"

namespace bl {

class Boot;

class BootLauncher : public Component {
public:
    Ref<Boot> Target;           // the Boot to call; empty: the Boot on this object
    float ReadyTimeout = 5.0f;  // seconds; negative waits for the SDK for ever
    float Waited = 0.0f;        // private: real seconds since the first frame
    bool Requested = false;     // private: the call has been made

    void OnFrame() override;

    BL_COMPONENT(BootLauncher)
};

}  // namespace bl
