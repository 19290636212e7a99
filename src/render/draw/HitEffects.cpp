#include "render/draw/HitEffects.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/FieldCodec.h"
#include "platform/GameObject.h"
#include "platform/TypeInfo.h"
#include "platform/render/Sprite.h"
#include "platform/ui/UIRect.h"
#include "render/draw/UiRenderer.h"

namespace bl {

namespace {

constexpr float kTau = 6.28318530718f;

// The object a component's reference field points at, read through its type's description.
const GameObject* ReferenceField(const GameObject* o, const char* type, const char* field) {
    for (auto& c : o->components()) {
        if (c->type().name != type) continue;
        const FieldDesc* f = c->type().findField(field);
        if (!f || !f->write) return nullptr;
        const GameObject* target = nullptr;
        DumpCtx ctx{[&](const GameObject* t) {
            target = t;
            return Json();
        }};
        f->write(*c, ctx);
        return target;
    }
    return nullptr;
}

}  // namespace

HitEffects::HitEffects() : circle_(std::make_unique<Sprite>()) {
    circle_->shape = "circle";
    circle_->width = circle_->height = 128;
}

HitEffects::~HitEffects() = default;

void HitEffects::hit() {
    sinceHit_ = 0;
    ++hits_;
}

void HitEffects::shot(Vec3 from, Vec3 to) { tracers_.push_back({from, to, 0}); }

void HitEffects::update(float dt) {
    if (dt <= 0) return;
    sinceHit_ += dt;
    time_ += dt;
    for (Tracer& t : tracers_) t.age += dt;
    tracers_.erase(std::remove_if(tracers_.begin(), tracers_.end(), [](const Tracer& t) { return t.age >= kTracer; }),
                   tracers_.end());
}

float HitEffects::flash() const { return sinceHit_ < kFlash ? 1 - sinceHit_ / kFlash : 0; }

Vec2 HitEffects::shake(float shortSide) const {
    if (sinceHit_ >= kShake) return {0, 0};
    // Two quick sines at unrelated rates, dying away: the same shake for the same hit.
    const float k = 1 - sinceHit_ / kShake, reach = kShakeShare * shortSide * k * k;
    return {reach * std::sin(sinceHit_ * 97.0f), reach * std::cos(sinceHit_ * 71.0f)};
}

float HitEffects::pulse(float health) const {
    if (health >= kLowHealth) return 0;
    return 0.5f + 0.5f * std::sin(time_ * kTau * 2.2f);  // a little over two beats a second
}

void HitEffects::drawFlash(UiRenderer& ui, int w, int h) const {
    const float a = flash();
    if (a <= 0 || w <= 0 || h <= 0) return;
    // Bands toward the middle, each fainter: the red fades inward from every edge.
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float band = 0.018f * std::min(fw, fh);
    constexpr int kBands = 6;
    for (int i = 0; i < kBands; ++i) {
        const float in = band * static_cast<float>(i), alpha = 0.6f * a * (1 - static_cast<float>(i) / kBands);
        const Color red{0.92f, 0.08f, 0.06f, alpha};
        ui.quad({in, 0 + in, band, fh - 2 * in}, red);                   // left
        ui.quad({fw - in - band, in, band, fh - 2 * in}, red);           // right
        ui.quad({in + band, in, fw - 2 * in - 2 * band, band}, red);     // bottom
        ui.quad({in + band, fh - in - band, fw - 2 * in - 2 * band, band}, red);  // top
    }
}

void HitEffects::drawHealthPulse(UiRenderer& ui, const Rect& bar, float health) const {
    const float p = pulse(health);
    if (p <= 0) return;
    // A red rim around the bar, beating, and the part still filled flushing red with it; the
    // empty part stays dark, so the bar still reads as almost empty.
    const float t = bar.height * (0.2f + 0.3f * p), gap = bar.height * 0.15f;
    const Color rim{1, 0.15f, 0.1f, 0.45f + 0.5f * p};
    const Rect o{bar.x - gap - t, bar.y - gap - t, bar.width + 2 * (gap + t), bar.height + 2 * (gap + t)};
    ui.quad({o.x, o.y, o.width, t}, rim);                       // below
    ui.quad({o.x, o.yMax() - t, o.width, t}, rim);              // above
    ui.quad({o.x, o.y + t, t, o.height - 2 * t}, rim);          // left
    ui.quad({o.xMax() - t, o.y + t, t, o.height - 2 * t}, rim);  // right
    const float filled = bar.width * std::clamp(health, 0.0f, 1.0f);
    if (filled > 0) ui.quad({bar.x, bar.y, filled, bar.height}, Color{1, 0.2f, 0.15f, 0.5f * p});
}

bool HitEffects::HealthBarRect(Engine& e, int w, int h, Rect& out) {
    const GameObject* bus = e.Find("PlayerBus");
    const GameObject* bar = bus ? ReferenceField(bus, "CollectRiders", "HealthImage") : nullptr;
    if (!bar || !bar->activeInHierarchy()) return false;
    return UIRect::ScreenRectOf(bar, static_cast<float>(w), static_cast<float>(h), out);
}

}  // namespace bl
