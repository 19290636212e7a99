#pragma once
// The boot scene's behaviour: hands the publisher SDK a ready listener, initialises it, and
// routes the player to the scene of the saved world when asked to (LoadGameScene("true")).
#include <string>

#include "platform/Component.h"

namespace bl {

class Boot : public Component {
public:
    // The publisher SDK has reported that it is ready. Set once per run, never cleared; every
    // level notification of the game is guarded by it.
    static bool CanLoadNow;

    // Creation hook: the ready listener first, then the SDK's initialisation (no parameters).
    void OnCreate() override;

    // The SDK's ready listener. Class-wide, so a listener that fires after the boot scene is
    // gone still records the readiness.
    static void OnCorvalenReady();

    // Entry from outside: only the exact text "true" leaves the boot scene.
    void LoadGameScene(std::string result);

    // The routing rule, shared with GameManager.RestartGame(): world 1 once the game has looped
    // is the scene "Stage1Loop"; any other world is the scene at build index "WorldProgress".
    static void LoadSavedWorld(Engine& engine);
    // The saved world, 1 to kWorlds. A stored value outside that range (a damaged or
    // hand-edited store) is written back as 1, with one line in the log, so the routing never
    // asks for a scene that is not there and "LoopStarted" still sends world 1 to the loop.
    static int SavedWorld(Engine& engine);
    static constexpr int kWorlds = 6;

    BL_COMPONENT(Boot)
};

}  // namespace bl
