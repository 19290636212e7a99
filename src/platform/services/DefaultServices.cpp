/*
 * Registers the resource loaders once per process, then hands the engine its haptics and SDK
 * objects and creates the two pointer-driven systems. Both objects are owned through unique_ptr
 * and keep a reference to the engine. Their constructors only store that reference without calling
 * into it, which matters because the engine's own constructor runs this code.
 */
#include "platform/services/DefaultServices.h"

#include <memory>

#include "platform/Engine.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/AudioClip.h"
#include "platform/input/Joystick.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Sprite.h"
#include "platform/services/HapticsRecorder.h"
#include "platform/services/LocalSdk.h"
#include "platform/services/TextAsset.h"
#include "platform/ui/UISystem.h"

namespace bl {

void RegisterPlatformResourceKinds() {
    // The initialiser of a function-local static runs once, so building a second engine does not
    // register the kinds again.
    static const bool done = [] {
        Resources::registerKind(Material::kKind, &Material::Load);
        Resources::registerKind(Mesh::kKind, &Mesh::Load);
        Resources::registerKind(Sprite::kKind, &Sprite::Load);
        Resources::registerKind(AudioClip::kKind, &AudioClip::Load);
        Resources::registerKind(TextAsset::kKind, &TextAsset::Load);
        Resources::registerKind(AnimatorController::kKind, &AnimatorController::Load);
        return true;
    }();
    (void)done;
}

void InstallDefaultServices(Engine& engine) {
    RegisterPlatformResourceKinds();
    engine.setHaptics(std::make_unique<HapticsRecorder>(engine));
    engine.setSdk(std::make_unique<LocalSdk>(engine));
    // Presses reach buttons before the joystick sees the pointer (both in PreFrame, by order).
    engine.systemOrCreate<UISystem>();
    engine.systemOrCreate<Joystick>();
}

}  // namespace bl
