/*
 * Separates readiness from departure: the SDK's listener only sets a flag, and LoadGameScene is
 * the call that leaves the scene, by way of the checked world number.
 */
#include "level/Boot.h"

#include "platform/Engine.h"

namespace bl {

bool Boot::CanLoadNow = false;

void Boot::Describe(TypeBuilder<Boot>& t) {
    t.classField("CanLoadNow", &Boot::CanLoadNow).op("LoadGameScene", &Boot::LoadGameScene);
}
BL_REGISTER(Boot)

void Boot::OnCreate() {
    // Registered first, so that readiness reported during Initialize is not missed.
    engine().sdk().AddReadyListener(&Boot::OnCorvalenReady);
    engine().sdk().Initialize();
}

void Boot::OnCorvalenReady() { CanLoadNow = true; }

void Boot::LoadGameScene(std::string result) {
    if (result != "true") return;
    PrefsStore& prefs = engine().prefs();
    // A stored 0 becomes 1 here, before SavedWorld would log it as an error.
    if (prefs.GetInt("WorldProgress") == 0) prefs.SetInt("WorldProgress", 1);
    LoadSavedWorld(engine());
}

int Boot::SavedWorld(Engine& engine) {
    PrefsStore& prefs = engine.prefs();
    const int world = prefs.GetInt("WorldProgress");
    if (world >= 1 && world <= kWorlds) return world;
    engine.log().error("saved \"WorldProgress\" " + std::to_string(world) + " is not a world (1 to " +
                       std::to_string(kWorlds) + "); set back to 1");
    prefs.SetInt("WorldProgress", 1);
    return 1;
}

void Boot::LoadSavedWorld(Engine& engine) {
    PrefsStore& prefs = engine.prefs();
    int world = SavedWorld(engine);
    // World 3 loads build index 3; a stored 9 has already become 1 and follows the rule for world
    // 1.
    if (world == 1 && prefs.GetInt("LoopStarted") == 1) engine.LoadScene("Stage1Loop");
    else engine.LoadScene(world);
}

}  // namespace bl
