// Fuzz target: the scene loader on an engine with every component type of the game registered.
// Any input must either stage a hierarchy or be refused with an error: never a crash, a hang,
// undefined behaviour or a leak. Templates named by the input are read from the real assets.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "FuzzCommon.h"
#include "platform/Engine.h"
#include "platform/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bl::Engine* engine = [] {
        bl::EngineConfig cfg;
        cfg.quietErrors = true;
        return new bl::Engine(cfg);  // one engine for the whole run, as the game has
    }();
    auto doc = bl::fuzz::ParseJson(data, size);
    if (!doc) return 0;
    try {
        bl::SceneLoader loader(*engine);
        bl::SceneLoader::Staged staged = loader.loadSceneJson(*doc, "fuzz.json");
        (void)staged;
    } catch (const std::exception&) {
        // A refused file: the loader's error is the expected answer.
    }
    return 0;
}
