// Fuzz target: a hostile save played by the autopilot. The input is a store file; one the store
// refuses is done with (the store target covers the refusals). One it reads is played from the
// boot scene, routed to the world it names, for a capped number of frames with the autopilot at
// the controls, collecting missions and buying upgrades: whatever the saved values, no crash, no
// hang, no undefined behaviour (UBSan), no leak. The store lives in memory: nothing is written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCommon.h"
#include "autopilot/Autopilot.h"
#include "platform/Engine.h"
#include "platform/PrefsStore.h"
#include "platform/Scenario.h"

namespace {

// Frames per input: the boot routing, the start tap, a mission or upgrade visit and a few
// seconds of driving, so an input runs in about a second under the sanitizers.
constexpr int kFrames = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bl::PrefsStore parsed;
    std::string why;
    if (!parsed.deserialize(text, &why)) return 0;

    bl::Json script = {{"scene", 0}, {"seed", 1}, {"frameTime", 1.0 / 60.0}, {"quiet", true}};
    script["steps"] = bl::Json::array({{{"frames", kFrames}}});
    bl::Autopilot::Settings s;
    s.buyUpgrades = true;
    bl::Autopilot pilot(s);
    bl::ScenarioHooks hooks = pilot.hooks();
    // Before the first frame, so the boot routing and every start hook read the hostile values.
    hooks.afterLoad = [&text](bl::Engine& e) {
        std::string ignored;
        e.prefs().deserialize(text, &ignored);
    };
    bl::ScenarioResult r = bl::RunScenario(script, "", hooks);
    (void)r;
    return 0;
}
