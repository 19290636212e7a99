#include "render/draw/WashGuide.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/TextLabel.h"
#include "render/draw/CarWashes.h"
#include "render/draw/UiRenderer.h"

namespace bl {

namespace {

const Color kPlate{0.06f, 0.09f, 0.16f, 0.9f};
const Color kWater{0.3f, 0.9f, 1, 1};

}  // namespace

void WashGuide::update(float dt, bool wanted, bool policeLost) {
    wanted_ = wanted;
    if (policeLost) message_ = kMessageTime;
    if (dt > 0) {
        message_ = std::max(0.0f, message_ - dt);
        time_ += dt;
    }
}

void WashGuide::draw(UiRenderer& ui, Engine& e, Font& bold, int w, int h, const Rect& play) {
    shown_ = atEdge_ = false;
    const float unit = std::min(play.width, play.height) / 360.0f;  // one point
    if (message_ > 0) {
        // Pops in, holds, fades out.
        const float age = kMessageTime - message_, in = std::min(1.0f, age / 0.15f), out = std::min(1.0f, message_ / 0.4f);
        const float size = 22 * unit * (0.8f + 0.2f * in);
        const Rect r{play.width * 0.1f, play.height * 0.62f - size, play.width * 0.8f, size * 2};
        ui.rounded(r, Color{kPlate.r, kPlate.g, kPlate.b, kPlate.a * out}, size * 0.5f);
        ui.text("POLICE LOST", r, size, Color{kWater.r, kWater.g, kWater.b, out}, TextAlignment::Center, bold, false);
    }
    if (!wanted_) return;
    const Camera* cam = Camera::Main(e);
    const GameObject* bus = e.Find("PlayerBus");
    if (!cam || !bus || !bus->activeInHierarchy()) return;
    const std::vector<CarWashPlace> washes = CarWashes(e);
    const CarWashPlace* wash = Nearest(washes, bus->position());
    if (!wash || Inside(*wash, bus->position())) return;

    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    auto toPlay = [&](Vec3 p) {
        const Vec3 s = cam->WorldToScreenPoint(p, fw, fh);
        return Vec3{s.x - play.x, s.y - play.y, s.z};
    };
    const float bw = 64 * unit, bh = 26 * unit, margin = 10 * unit;
    const Vec3 at = toPlay(wash->center + Vec3{0, 6, 0});
    const bool inView = at.z > 0 && at.x >= bw * 0.5f + margin && at.x <= play.width - bw * 0.5f - margin &&
                        at.y >= play.height * kBandLow && at.y <= play.height * kBandHigh - bh;
    // The way on screen: from the bus toward the wash, a short step along the ground (a point
    // near the bus is always in front of the camera).
    Vec3 flat = wash->center - bus->position();
    flat.y = 0;
    const float len = flat.magnitude();
    const Vec3 b0 = toPlay(bus->position()), b1 = toPlay(bus->position() + (len > 1e-3f ? flat / len : Vec3{0, 0, 1}) * 4.0f);
    Vec2 dir{b1.x - b0.x, b1.y - b0.y};
    const float dl = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    dir = dl > 1e-3f ? Vec2{dir.x / dl, dir.y / dl} : Vec2{0, 1};

    Vec2 c;
    if (inView) {
        const float bob = 4 * unit * std::sin(time_ * 6.0f);
        c = {at.x, at.y + bh * 0.5f + bob};
    } else {
        // Where the ray from the middle of the band between the HUD's top rows and the bottom
        // controls meets that band's inset edge: the badge never sits on the HUD.
        const float low = play.height * kBandLow, high = play.height * kBandHigh;
        const Vec2 mid{play.width * 0.5f, (low + high) * 0.5f};
        const float hx = play.width * 0.5f - bw * 0.5f - margin, hy = (high - low) * 0.5f - bh * 0.5f;
        const float tx = std::fabs(dir.x) > 1e-4f ? hx / std::fabs(dir.x) : 1e30f;
        const float ty = std::fabs(dir.y) > 1e-4f ? hy / std::fabs(dir.y) : 1e30f;
        const float t = std::min(tx, ty);
        c = {mid.x + dir.x * t, mid.y + dir.y * t};
        atEdge_ = true;
    }
    badge_ = {c.x - bw * 0.5f, c.y - bh * 0.5f, bw, bh};
    shown_ = true;
    // A pulsing ring of water colour behind the plate, so it catches the eye.
    const float glow = 0.5f + 0.5f * std::sin(time_ * 5.0f);
    const float g = 3 * unit * (1 + glow);
    ui.rounded({badge_.x - g, badge_.y - g, badge_.width + 2 * g, badge_.height + 2 * g},
               Color{kWater.r, kWater.g, kWater.b, 0.35f + 0.3f * glow}, bh * 0.5f + g);
    ui.rounded(badge_, kPlate, bh * 0.5f);
    ui.text("WASH", badge_, 14 * unit, kWater, TextAlignment::Center, bold, false);
    // Dots leading on from the badge: toward the wash at the edge, down onto it in view.
    const Vec2 way = inView ? Vec2{0, -1} : dir;
    const float reach = (inView ? bh * 0.5f : std::min(bw, bh) * 0.5f + std::fabs(way.x) * (bw - bh) * 0.5f) + 4 * unit;
    for (int k = 0; k < 3; ++k) {
        const float r = (4.5f - 1.2f * static_cast<float>(k)) * unit, d = reach + (4 + 9 * static_cast<float>(k)) * unit;
        const Vec2 p{c.x + way.x * d, c.y + way.y * d};
        ui.rounded({p.x - r, p.y - r, 2 * r, 2 * r}, kWater, r);
    }
}

}  // namespace bl
