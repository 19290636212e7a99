#pragma once
// Pulses the emission colour of an object's material: a fade from one colour to another and
// back, a set number of times, then rests on the first colour. Works on a private copy of the
// material so other objects sharing it keep their look. HasBeenHit marks a running flash (a
// rival bus that lost a clash refuses passengers and rings while it is set).
#include <memory>

#include "platform/Component.h"

namespace bl {

class Renderer;
class Material;

class MaterialEmissionTransition : public Component {
public:
    Ref<Renderer> renderer;
    float transitionDuration = 2;  // seconds of one fade (half a pulse)
    Color emissionColor1 = Color(1, 1, 1, 1);
    Color emissionColor2 = Color(0, 0, 0, 1);
    int transitionCount = 3;              // pulses, there and back
    std::shared_ptr<Material> material;  // private: the copy being flashed
    bool HasBeenHit = false;

    static constexpr const char* kEmissionProperty = "_EmissionColor";

    void OnDestroy() override;

    void StartFlashingNow();
    void BeginFlash();
    Routine TransitionEmission();
    Routine TransitionEmissionColor(Color startColor, Color endColor, float duration);

    BL_COMPONENT(MaterialEmissionTransition)

private:
    void setEmission(const Color& c);
};

}  // namespace bl
