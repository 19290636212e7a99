#include "render/draw/ShapeAssist.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "render/draw/UiRenderer.h"

namespace bl {

const char* const ShapeAssist::kMaterials[kShapeCount] = {"PassengerBlue", "PassengerOrange", "PassengerPurple"};

const char* ShapeAssist::ShapeName(Shape s) {
    static const char* const names[kShapeCount] = {"circle", "triangle", "square"};
    return names[s];
}

ShapeAssist::ShapeAssist() {
    for (int s = 0; s < kShapeCount; ++s) {
        sprites_[s] = std::make_unique<Sprite>();
        sprites_[s]->shape = ShapeName(static_cast<Shape>(s));
        sprites_[s]->width = sprites_[s]->height = 128;
    }
}

ShapeAssist::~ShapeAssist() = default;

void ShapeAssist::bind(Engine& e) {
    if (bound_ == &e) return;
    bound_ = &e;
    for (int s = 0; s < kShapeCount; ++s) {
        std::shared_ptr<Material> m = e.resources().get<Material>(kMaterials[s]);
        known_[s] = m != nullptr;
        if (m) colours_[s] = m->color;
    }
}

int ShapeAssist::ShapeOf(Color c) const {
    for (int s = 0; s < kShapeCount; ++s)
        if (known_[s] && ColorEquals(c, colours_[s])) return s;
    return -1;
}

namespace {

// The screen size in pixels of `worldSize` units at a world point (0 when behind the camera).
float ProjectedSize(const Camera& cam, Vec3 at, float worldSize, float w, float h, Vec2& screen) {
    const Vec3 s = cam.WorldToScreenPoint(at, w, h);
    if (s.z <= 0) return 0;
    screen = {s.x, s.y};
    const Vec3 t = cam.WorldToScreenPoint(at + cam.gameObject()->up() * worldSize, w, h);
    return std::hypot(t.x - s.x, t.y - s.y);
}

}  // namespace

float ShapeAssist::MeshTop(const std::shared_ptr<Mesh>& m) {
    // Kept per mesh; the weak pointer tells a new mesh at a freed one's address from the old.
    auto it = tops_.find(m.get());
    if (it != tops_.end() && it->second.first.lock() == m) return it->second.second;
    float top = 0;
    for (const Vec3& v : m->vertices) top = std::max(top, v.y);
    tops_[m.get()] = {m, top};
    return top;
}

void ShapeAssist::collect(Engine& e, int width, int height, std::vector<Mark>& out) {
    out.clear();
    bind(e);
    const Camera* cam = Camera::Main(e);
    if (!cam) return;
    // Sizes in pixels of a 540-pixel short side, so a shape is never smaller than 15 of 540 (a
    // square 0.82 of that: over 8 points) in a landscape window either.
    const float w = static_cast<float>(width), h = static_cast<float>(height), unit = std::min(w, h) / 540.0f;
    auto add = [&](const GameObject* o, Vec3 at, float worldSize, int shape, bool figure, float minPx, float maxPx) {
        Vec2 s;
        float px = ProjectedSize(*cam, at, worldSize, w, h, s);
        if (px <= 0) return;
        px = std::clamp(px, minPx * unit, maxPx * unit);
        if (s.x < -px || s.x > w + px || s.y < -px || s.y > h + px) return;
        if (shape == Square) px *= 0.82f;  // a square looks larger than a circle of its width
        out.push_back({{s.x - px * 0.5f, s.y - px * 0.5f, px, px}, static_cast<Shape>(shape), figure, o});
    };
    for (SkinnedMeshRenderer* r : e.FindObjectsOfType<SkinnedMeshRenderer>()) {
        if (!r->sharedMaterial || !r->mesh) continue;
        const int shape = ShapeOf(r->sharedMaterial->color);
        if (shape < 0) continue;
        const GameObject* o = r->gameObject();
        const float scale = o->lossyScale().y, top = MeshTop(r->mesh) * scale;
        add(o, o->position() + Vec3{0, top + 0.35f * top + 0.1f, 0}, std::max(0.45f * top, 0.2f), shape, true, 15, 28);
    }
    for (SpriteRenderer* r : e.FindObjectsOfType<SpriteRenderer>()) {
        const int shape = ShapeOf(r->color);
        if (shape < 0) continue;
        const GameObject* o = r->gameObject();
        const Vec3 sc = o->lossyScale();
        const float size = r->sprite ? std::min(r->sprite->worldWidth() * std::fabs(sc.x), r->sprite->worldHeight() * std::fabs(sc.y))
                                     : std::min(std::fabs(sc.x), std::fabs(sc.y));
        add(o, o->position() + Vec3{0, 0.05f, 0}, size * 0.4f, shape, false, 15, 60);
    }
}

void ShapeAssist::draw(UiRenderer& ui, Engine& e, int width, int height) {
    collect(e, width, height, marks_);
    for (const Mark& m : marks_) {
        const Rect& b = m.box;
        // The rim: the same shape grown about its centre (a triangle's: the centre of its inscribed
        // circle, 0.309 of its height up), so the rim is equally wide all round.
        const float rim = std::max(1.5f, b.width * 0.14f);
        const float cv = m.shape == Triangle ? 0.309f : 0.5f;
        const float k = 1 + rim / (cv * b.height);
        const float cx = b.x + b.width * 0.5f, cy = b.y + b.height * cv;
        const Rect outer{cx - b.width * 0.5f * k, cy - b.height * cv * k, b.width * k, b.height * k};
        const Texture* tex = ui.texture(sprites_[m.shape].get());
        ui.quad(outer, Color{0.05f, 0.05f, 0.08f, 0.85f}, tex);
        ui.quad(b, Color{1, 1, 1, 1}, tex);
    }
}

}  // namespace bl
