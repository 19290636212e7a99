/*
 * Animates the rewards drawn over the game: coins flying to a cash counter, the counter's pulse
 * and confetti. deliveries and win add pieces, update ages and removes them, and draw paints what
 * is left without advancing it. Positions are pixels with y up, and most sizes scale with the
 * height, taking 960 pixels as 1. The counter shows the saved cash less the amount on the label,
 * so it follows the game's values instead of keeping a sum of its own.
 */
#include "render/draw/Juice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"
#include "render/draw/Font.h"
#include "render/draw/UiRenderer.h"

namespace bl {

namespace {

const GameObject* CashLabel(Engine& e) { return e.Find("MoneyTotal"); }

Vec2 Lerp2(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

Juice::Juice() : circle_(std::make_unique<Sprite>()) {
    circle_->shape = "circle";
    circle_->width = circle_->height = 128;
}

Juice::~Juice() = default;

bool Juice::CounterValue(Engine& e, float& n) {
    const GameObject* o = CashLabel(e);
    const TextLabel* label = o ? o->GetComponent<TextLabel>() : nullptr;
    if (!label || label->text.empty()) return false;
    char* end = nullptr;
    const double shown = std::strtod(label->text.c_str(), &end);
    // The whole text must be one finite number; "12x" is refused and n stays untouched. With 250
    // saved and 200 on the label, n becomes 50.
    if (end == label->text.c_str() || *end != '\0' || !std::isfinite(shown)) return false;
    n = static_cast<float>(static_cast<double>(e.prefs().GetFloat("Cash")) - shown);
    return true;
}

bool Juice::CounterRect(Engine& e, int w, int h, Rect& out) {
    const GameObject* o = CashLabel(e);
    if (!o || !o->activeInHierarchy()) return false;
    Rect r;
    if (!UIRect::ScreenRectOf(o, static_cast<float>(w), static_cast<float>(h), r)) return false;
    // Just under the cash box, from its left edge, one small line high: clear of the counters
    // beside the box (the progress bar starts right of the box's middle).
    Rect box = r;
    if (const GameObject* p = o->parent(); p && UIRect::CanvasOf(p))
        UIRect::ScreenRectOf(p, static_cast<float>(w), static_cast<float>(h), box);
    const float lineH = std::max(r.height * 0.45f, 12.0f);
    // With y up, box.y is the bottom edge, so this goes below it. A label 40 high gives a line of
    // 18, placed 20.7 down, which leaves a gap of 2.7.
    out = {box.x, box.y - lineH * 1.15f, box.width * 0.6f, lineH};
    return true;
}

void Juice::deliveries(int count, Engine& e, int w, int h, const Rect& play) {
    Vec2 from{static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.45f};
    const Camera* cam = Camera::Main(e);
    const GameObject* bus = e.Find("PlayerBus");
    if (cam && bus) {
        const Vec3 s = cam->WorldToScreenPoint(bus->position() + Vec3{0, 3, 0}, static_cast<float>(w), static_cast<float>(h));
        // A point behind the camera has no usable screen position, so the default start near the
        // middle stays. A bus out of view sends its coins from the nearest window edge.
        if (s.z > 0) from = {std::clamp(s.x, 0.0f, static_cast<float>(w)), std::clamp(s.y, 0.0f, static_cast<float>(h))};
    }
    // From window pixels to pixels of the play area, where the counter is laid out too.
    from = {from.x - play.x, from.y - play.y};
    // Negative ages stagger the start: three coins begin at 0, -0.08 and -0.16, and draw skips
    // each until its age reaches 0.
    for (int i = 0; i < count; ++i) coins_.push_back({from, -0.08f * static_cast<float>(i)});
}

void Juice::win(int w, int h) {
    static const Color colours[] = {{1, 0.27f, 0.3f, 1}, {1, 0.8f, 0.1f, 1}, {0.2f, 0.85f, 0.45f, 1},
                                    {0.25f, 0.6f, 1, 1},  {1, 1, 1, 1},      {1, 0.5f, 0.8f, 1}};
    std::uniform_real_distribution<float> u(0, 1);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h), unit = fh / 960.0f;
    for (int i = 0; i < kConfettiPieces; ++i) {
        Piece p;
        // Pieces start above the top edge, spread over 35% of the height, so they drift in over
        // time and not as one row.
        p.at = {u(rng_) * fw, fh + u(rng_) * fh * 0.35f};
        p.velocity = {(u(rng_) - 0.5f) * 160 * unit, -(120 + u(rng_) * 220) * unit};
        p.spin = 4 + u(rng_) * 8;
        p.phase = u(rng_) * 6.28f;
        p.size = (8 + u(rng_) * 8) * unit;
        // Lives differ by up to a quarter, so the pieces don't all vanish at once.
        p.life = kConfettiTime * (0.75f + 0.25f * u(rng_));
        p.color = colours[static_cast<size_t>(i) % (sizeof(colours) / sizeof(colours[0]))];
        confetti_.push_back(p);
    }
}

// Returns how many coins finished their flight in this step, so the caller can react to the
// landings.
int Juice::update(float dt) {
    int landed = 0;
    for (Coin& c : coins_) c.t += dt;
    const size_t before = coins_.size();
    coins_.erase(std::remove_if(coins_.begin(), coins_.end(), [](const Coin& c) { return c.t >= kCoinFlight; }),
                 coins_.end());
    landed = static_cast<int>(before - coins_.size());
    if (landed > 0) pulse_ = 1;
    // Fades from 1 to 0 in a quarter of a second. The landing step already counts: at 1/60 s the
    // first pulse drawn is about 0.93.
    pulse_ = std::max(0.0f, pulse_ - dt * 4);
    for (Piece& p : confetti_) {
        // The exponential slows the sideways drift equally at any frame rate; the fall keeps its
        // speed.
        p.velocity.x *= std::exp(-dt * 0.8f);
        p.at = p.at + Vec2{p.velocity.x * dt + std::sin(p.phase) * 30 * dt, p.velocity.y * dt};
        p.phase += p.spin * dt;
        p.life -= dt;
    }
    confetti_.erase(std::remove_if(confetti_.begin(), confetti_.end(), [](const Piece& p) { return p.life <= 0; }),
                    confetti_.end());
    return landed;
}

void Juice::draw(UiRenderer& ui, Engine& e, Font& bold, int w, int h) {
    // Cleared first, so it stays empty on frames that show no counter.
    counterDrawn = {};
    Rect counter;
    const bool hasCounter = CounterRect(e, w, h, counter);
    float n = 0;
    // Amounts below 1 are hidden, and cents are cut off: 12.9 shows as 12.
    if (hasCounter && CounterValue(e, n) && std::floor(n) >= 1) {
        const float s = 1 + 0.25f * pulse_;
        // Grows about the middle: at full pulse a box 20 high becomes 25 and starts 2.5 lower. The
        // text size follows this height.
        Rect r{counter.x, counter.y - counter.height * (s - 1) * 0.5f, counter.width, counter.height * s};
        const std::string text = "+$" + FormatWhole(std::floor(n));
        // On a dark plate, so it reads over any street, at least at the smallest label size.
        const float px = std::max(r.height * 0.85f, ui.minText());
        r.x += std::max(2.0f, px * 0.18f);  // the plate's padding inside the box's edge
        const Rect box = UiRenderer::TextBox(text, r, px, TextAlignment::Left, bold, false);
        const float pad = std::max(2.0f, px * 0.18f);
        const Color plate = UiRenderer::PlateColor();
        counterDrawn = {box.x - pad, box.y - pad * 0.5f, box.width + 2 * pad, box.height + pad};
        ui.rounded(counterDrawn, plate, pad * 1.5f);
        ui.text(text, r, px, Color{1, 0.85f, 0.2f, 1}, TextAlignment::Left, bold, false, {plate});
    }
    const float unit = static_cast<float>(h) / 960.0f;
    // Without a counter the coins head for a spot near the top left corner.
    const Vec2 to = hasCounter ? Vec2{counter.x + counter.height * 0.5f, counter.center().y}
                               : Vec2{40 * unit, static_cast<float>(h) - 40 * unit};
    for (const Coin& c : coins_) {
        if (c.t < 0) continue;
        // Smoothstep starts and ends the flight gently: a quarter of the time covers about 0.16 of
        // the curve.
        const float t = c.t / kCoinFlight, ease = t * t * (3 - 2 * t);
        // A curve over the top: the control point above the higher end.
        const Vec2 mid{(c.from.x + to.x) * 0.5f, std::max(c.from.y, to.y) + 80 * unit};
        // Nested blends give a quadratic curve that leaves from the start, bends toward mid and
        // ends exactly on the target.
        const Vec2 p = Lerp2(Lerp2(c.from, mid, ease), Lerp2(mid, to, ease), ease);
        const float r = (18 - 8 * ease) * unit;
        // The dark disc goes first; the smaller gold one covers all but its rim.
        ui.quad({p.x - r, p.y - r, 2 * r, 2 * r}, Color{0.6f, 0.38f, 0, 1}, ui.texture(circle_.get()));
        const float ri = r * 0.8f;
        ui.quad({p.x - ri, p.y - ri, 2 * ri, 2 * ri}, Color{1, 0.8f, 0.15f, 1}, ui.texture(circle_.get()));
    }
    for (const Piece& p : confetti_) {
        // The cosine narrows the piece as if it were turning, and the floor of 15% keeps it
        // visible edge-on.
        const float wide = p.size * std::max(0.15f, std::fabs(std::cos(p.phase)));
        Color c = p.color;
        // Opaque until the last half second, then fading: 0.25 s left gives half alpha.
        c.a = std::min(1.0f, p.life / 0.5f);
        ui.quad({p.at.x - wide * 0.5f, p.at.y - p.size * 0.3f, wide, p.size * 0.6f}, c);
    }
}

}  // namespace bl
