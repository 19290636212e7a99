#pragma once
// What the player feels of a hit, drawn by the window over the game: a red flash at the screen's
// edges and a short shake of the view (an offset the scene is drawn with; the camera's own
// transform is game state and stays as it is), a pulse on the bus's health bar while less than a
// third of it is left, and each officer's shot as a bright tracer with a muzzle flash (the game's
// own line shows for a tenth of a second, thin). The animations advance by the time they are
// given (the window gives the frames' unscaled time), so a script gives the same pictures.
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/ui/Rect.h"

namespace bl {

class Engine;
class Sprite;
class UiRenderer;

class HitEffects {
public:
    static constexpr float kFlash = 0.45f;   // seconds the edge flash fades over
    static constexpr float kShake = 0.3f;    // seconds the view shakes
    static constexpr float kShakeShare = 0.012f;  // the shake's reach at its start, of the window's short side
    static constexpr float kTracer = 0.25f;  // seconds a tracer shows
    static constexpr float kLowHealth = 1.0f / 3.0f;

    struct Tracer {
        Vec3 from, to;
        float age = 0;
    };

    HitEffects();
    ~HitEffects();

    void hit();
    void shot(Vec3 from, Vec3 to);
    void update(float dt);

    // The edge flash's strength, 1 at a hit fading to 0.
    float flash() const;
    // The view's offset in pixels for a window whose short side is that long; 0 when still.
    Vec2 shake(float shortSide) const;
    const std::vector<Tracer>& tracers() const { return tracers_; }
    // The health bar's pulse, 0 to 1, at health h: 0 from a third up.
    float pulse(float health) const;

    // The red edges over the whole window (width x height pixels).
    void drawFlash(UiRenderer& ui, int width, int height) const;
    // A red glow around the bar, when it pulses (`bar` in the pixels the interface is drawn in).
    void drawHealthPulse(UiRenderer& ui, const Rect& bar, float health) const;
    // Where the bus's health bar is (its `CollectRiders.HealthImage`) in a play area of
    // width x height pixels; false without one.
    static bool HealthBarRect(Engine& engine, int width, int height, Rect& out);

    int hits() const { return hits_; }

private:
    float sinceHit_ = 1e9f;
    float time_ = 0;
    int hits_ = 0;
    std::vector<Tracer> tracers_;
    std::unique_ptr<Sprite> circle_;
};

}  // namespace bl
