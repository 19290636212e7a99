/*
 * Flashes a renderer by giving it its own material copy and rewriting that copy's emission colour
 * frame by frame. StartFlashingNow sets the hit flag and calls BeginFlash, which installs the copy
 * and starts TransitionEmission; that routine awaits one fade after another and clears the flag at
 * the end. Each fade writes through setEmission to the copy held in the material member.
 */
#include "effects/MaterialEmissionTransition.h"

#include "platform/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace bl {

void MaterialEmissionTransition::Describe(TypeBuilder<MaterialEmissionTransition>& t) {
    t.field("renderer", &MaterialEmissionTransition::renderer)
        .field("transitionDuration", &MaterialEmissionTransition::transitionDuration)
        .field("emissionColor1", &MaterialEmissionTransition::emissionColor1)
        .field("emissionColor2", &MaterialEmissionTransition::emissionColor2)
        .field("transitionCount", &MaterialEmissionTransition::transitionCount)
        .hidden("material", &MaterialEmissionTransition::material)
        .field("HasBeenHit", &MaterialEmissionTransition::HasBeenHit)
        .op("StartFlashingNow", &MaterialEmissionTransition::StartFlashingNow)
        .op("BeginFlash", &MaterialEmissionTransition::BeginFlash)
        .routine("TransitionEmission", &MaterialEmissionTransition::TransitionEmission);
}

void MaterialEmissionTransition::StartFlashingNow() {
    HasBeenHit = true;
    BeginFlash();
}

// Called directly, it flashes without setting HasBeenHit.
void MaterialEmissionTransition::BeginFlash() {
    Renderer* r = renderer.get();
    if (!r) {
        engine().log().error("MaterialEmissionTransition on \"" + name() + "\": no renderer to flash.");
        return;
    }
    // A fresh copy each time: the renderer uses it from now on, other users of the shared
    // material are unaffected.
    material = r->sharedMaterial ? r->sharedMaterial->Copy() : std::make_shared<Material>("standard");
    r->setMaterial(material);
    if (!material->HasProperty(kEmissionProperty)) {
        engine().log().error("Material is missing the _EmissionColor property.");
        return;
    }
    StartRoutine(TransitionEmission(), "TransitionEmission");
}

// With the defaults this lasts 3 pulses of two 2-second fades, about 12 seconds. A count of 0 goes
// straight to the resting colour.
Routine MaterialEmissionTransition::TransitionEmission() {
    for (int i = 0; i < transitionCount; ++i) {
        co_await TransitionEmissionColor(emissionColor1, emissionColor2, transitionDuration);
        co_await TransitionEmissionColor(emissionColor2, emissionColor1, transitionDuration);
    }
    setEmission(emissionColor1);
    HasBeenHit = false;
}

Routine MaterialEmissionTransition::TransitionEmissionColor(Color startColor, Color endColor, float duration) {
    const float startTime = engine().time();
    const float endTime = startTime + duration;
    // A duration of 0 or less skips the loop, so the division below never sees zero.
    while (engine().time() < endTime) {
        // Half a second into a 2-second fade t is 0.25, so white to black stands at 0.75 grey.
        const float t = Clamp01((engine().time() - startTime) / duration);
        setEmission(startColor + (endColor - startColor) * t);
        co_await NextFrame{};
    }
    // The loop ends without having drawn t = 1, so the exact end colour is set here.
    setEmission(endColor);
}

void MaterialEmissionTransition::setEmission(const Color& c) {
    // Whatever copy is current: a second flash started meanwhile redirects both sequences.
    if (material) material->SetColor(kEmissionProperty, c);
}

void MaterialEmissionTransition::OnDestroy() {
    // The renderer lets go of the copy before this component drops its own reference.
    if (Renderer* r = renderer.get()) r->setMaterial(nullptr);
    material.reset();
}

BL_REGISTER(MaterialEmissionTransition)

}  // namespace bl
