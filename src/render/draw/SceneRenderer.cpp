#include "render/draw/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"
#include "render/draw/SceneHelpers.h"
#include "render/draw/SceneShaders.h"
#include "render/draw/SpriteImages.h"
#include "render/gl/GlApi.h"
#include "render/gl/Layout.h"
#include "render/gl/Window.h"

namespace bl {

using namespace scenedraw;

SceneRenderer::SceneRenderer() : flashStar_(std::make_unique<Sprite>()) {
    flashStar_->shape = "star";
    flashStar_->width = flashStar_->height = 64;
}

SceneRenderer::~SceneRenderer() {
    if (!gl::DeleteTextures) return;
    for (ShadowMap* m : {&still_, &moving_}) {
        if (m->tex) gl::DeleteTextures(1, &m->tex);
        if (m->fbo) gl::DeleteFramebuffers(1, &m->fbo);
    }
}

bool SceneRenderer::init(std::string* error) {
    // Two builds of the lit shader: one with the per-pixel cut-away test (and its discard, which
    // also costs a software rasteriser its early depth writes), for the draws a cut may touch,
    // and one without, for everything else.
    stillTaps_ = options.stillShadowTaps == 1 || options.stillShadowTaps == 2 ? options.stillShadowTaps
                                                                              : (Window::SoftwareRenderer() ? 1 : 2);
    const std::string whole = "#define STILL_TAPS " + std::to_string(stillTaps_) + "\n" + kLitFs;
    const std::string cutting = "#define CUT_AWAYS\n" + whole;
    return lit_.build("lit", kLitVs, cutting.c_str(), error) && litWhole_.build("lit whole", kLitVs, whole.c_str(), error) && depth_.build("depth", kDepthVs, kDepthFs, error) &&
           textured_.build("textured", kTexturedVs, kTexturedFs, error);
}

void SceneRenderer::reset() {
    items_.clear();
    cells_.clear();
    worldCache_.clear();
    still_.valid = moving_.valid = false;
    stillStale_ = true;
}

Color SceneRenderer::Shade(const Lighting& l, Color a, Vec3 n) {
    float ndl = std::max(0.0f, Dot(n.normalized(), -l.sunDirection.normalized()));
    return {a.r * (l.ambient.r + l.sunColor.r * ndl), a.g * (l.ambient.g + l.sunColor.g * ndl),
            a.b * (l.ambient.b + l.sunColor.b * ndl), a.a};
}

Mat4 SceneRenderer::ViewProjection(const Camera& cam, float aspect) {
    const GameObject* o = cam.gameObject();
    Mat4 view = Mat4::RigidInverse(o->position(), o->rotation().normalized());
    float n = std::max(cam.nearClipPlane, 0.01f);
    float f = std::max(cam.farClipPlane, n + 0.01f);
    return Mat4::Perspective(VerticalFieldOfView(cam.fieldOfView, aspect), aspect, n, f) * view;
}

void SceneRenderer::draw(Engine& engine, int width, int height, SpriteImages& images, Font& regular, Font& bold) {
    ++frame_;
    stats_ = Stats{};
    worldCache_.clear();
    streamed_.clear();
    transparent_.clear();
    blended_.clear();
    whiteTexture_ = &images.white();

    Camera* cam = Camera::Main(engine);
    Color sky = cam ? cam->backgroundColor : Color{0.1f, 0.1f, 0.12f, 1};
    gl::Viewport(0, 0, width, height);
    gl::ClearColor(sky.r, sky.g, sky.b, 1.0f);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam || width <= 0 || height <= 0) return;

    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    Mat4 viewProj = ViewProjection(*cam, aspect);
    if (viewOffset.x != 0 || viewOffset.y != 0) {  // the whole picture moved by that many pixels
        Mat4 shift;
        shift.m[12] = 2 * viewOffset.x / static_cast<float>(width);
        shift.m[13] = 2 * viewOffset.y / static_cast<float>(height);
        viewProj = shift * viewProj;
    }
    const Vec3 camPos = cam->gameObject()->position();
    const Quat camRot = cam->gameObject()->rotation().normalized();
    camRot_ = camRot;
    const Vec3 camFwd = camRot * Vec3::forward();

    markUncut(engine);
    // Gather what is drawn this frame.
    for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>()) track(r, Kind::Mesh);
    for (SkinnedMeshRenderer* r : engine.FindObjectsOfType<SkinnedMeshRenderer>()) track(r, Kind::Skinned);
    auto blend = [&](Component* c, Vec3 p, int type) { blended_.push_back({Dot(p - camPos, camFwd), c, type}); };
    for (SpriteRenderer* r : engine.FindObjectsOfType<SpriteRenderer>()) {
        // The icon of a world label goes with its text (the roof's seat icon when the load label
        // empties at the end of a level, over the wreck too).
        if (const GameObject* p = r->gameObject()->parent())
            if (const TextLabel* t = p->GetComponent<TextLabel>(); t && t->isActiveAndEnabled() && t->text.empty() &&
                                                                   !UIRect::CanvasOf(p))
                continue;
        const Mat4& w = worldOf(r->gameObject());
        blend(r, {w.m[12], w.m[13], w.m[14]}, 0);
    }
    for (TextLabel* t : engine.FindObjectsOfType<TextLabel>()) {
        if (UIRect::CanvasOf(t->gameObject())) continue;  // drawn with the interface
        if (options.tagsOnScreen && t->faceCamera) continue;
        const Mat4& w = worldOf(t->gameObject());
        blend(t, {w.m[12], w.m[13], w.m[14]}, 1);
    }
    for (LineRenderer* lr : engine.FindObjectsOfType<LineRenderer>()) {
        if (lr->points.empty()) continue;
        Vec3 mid = lr->points[lr->points.size() / 2];
        blend(lr, lr->useWorldSpace ? mid : worldOf(lr->gameObject()).point(mid), 2);
    }
    // Renderers that went away leave their batches.
    for (auto it = items_.begin(); it != items_.end();) {
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        if (it->second.cell != kNoCell) {
            auto cit = cells_.find(it->second.cell);
            if (cit != cells_.end()) {
                auto& mem = cit->second.members;
                mem.erase(std::remove(mem.begin(), mem.end(), it->first), mem.end());
                cit->second.dirty = true;
            }
        }
        it = items_.erase(it);
    }
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (it->second.members.empty()) {
            it = cells_.erase(it);
            continue;
        }
        if (it->second.dirty) {
            rebuildCell(it->second);
            ++stats_.rebuiltBatches;
        }
        stats_.batchedRenderers += static_cast<int>(it->second.members.size());
        ++it;
    }

    // The sun's views. The still geometry's map covers every batch and is drawn again only when
    // a batch changed (at most every few frames); the moving casters' map is an orthographic box
    // around the ground the camera sees, drawn every frame with the stream alone.
    if (options.shadows) {
        if (!ensureShadowTarget(still_, options.shadowMapSize * 2) || !ensureShadowTarget(moving_, options.shadowMapSize))
            options.shadows = false;
    }
    // The lowest batch bound, and the ground the cut-aways never touch: where the flat receivers
    // (roads, sidewalks) lie. The lowest bound is no measure of that: the town's hills reach
    // below the roads.
    float groundY = 1e30f, flatGround = 1e30f;
    for (auto& [k, cell] : cells_) {
        groundY = std::min(groundY, cell.bmin.y);
        flatGround = std::min(flatGround, cell.flatBottom);
    }
    if (groundY > 1e29f) groundY = camPos.y - 20;
    if (flatGround > 1e29f) flatGround = groundY;
    if (options.shadows) {
        if (stats_.rebuiltBatches > 0) stillStale_ = true;
        if (stillStale_ && (!still_.valid || frame_ - stillDrawn_ >= 2)) {
            std::vector<Vec3> corners;
            for (auto& [k, cell] : cells_)
                if (cell.cmin.x <= cell.cmax.x)
                    for (int i = 0; i < 8; ++i)
                        corners.push_back({(i & 1) ? cell.cmax.x : cell.cmin.x, (i & 2) ? cell.cmax.y : cell.cmin.y,
                                           (i & 4) ? cell.cmax.z : cell.cmin.z});
            if (corners.empty()) corners.push_back(camPos);
            fitShadow(still_, corners, 5.0f);
            stillPending_ = true;
            stillStale_ = false;
            stillDrawn_ = frame_;
        }
        const float tanY = std::tan(VerticalFieldOfView(cam->fieldOfView, aspect) * 0.5f * kDeg2Rad), tanX = tanY * aspect;
        const float maxD = std::max(options.shadowDistance, 1.0f);
        std::vector<Vec3> pts;
        for (int i = 0; i < 4; ++i) {
            Vec3 dir = (camRot * Vec3{(i & 1) ? tanX : -tanX, (i & 2) ? tanY : -tanY, 1}).normalized();
            pts.push_back(camPos + dir * cam->nearClipPlane);
            for (float lift : {0.0f, 8.0f}) {
                float y = groundY + lift;
                float d = maxD;
                if (dir.y < -1e-4f && camPos.y > y) d = std::min(maxD, (y - camPos.y) / dir.y);
                pts.push_back(camPos + dir * d);
            }
        }
        fitShadow(moving_, pts, 60.0f);
    }

    float viewPlanes[6][4];
    extractPlanes(viewProj, viewPlanes);
    findCutAways(engine, viewProj, camPos, camFwd,
                 std::tan(VerticalFieldOfView(cam->fieldOfView, aspect) * 0.5f * kDeg2Rad), width, height, flatGround);

    // The stream: every moving renderer that can show, or cast a shadow into view.
    vbuf_.clear();
    ibuf_.clear();
    // What a cut may touch goes after the rest, so the stream is two stretches: one shaded
    // without the cut test, one with it.
    cutIbuf_.clear();
    for (Item* it : streamed_) {
        bool show = boxVisible(viewPlanes, it->bmin, it->bmax) ||
                    (options.shadows && boxVisible(moving_.planes, it->bmin, it->bmax));
        if (!show) continue;
        const bool mayBeCut = !it->uncut && (options.cutTestEverywhere || BoxMayBeCut(cuts_, cutView_, it->bmin, it->bmax));
        emit(*it, vbuf_, mayBeCut ? cutIbuf_ : ibuf_);
        ++stats_.streamedRenderers;
    }
    streamWhole_ = ibuf_.size();
    ibuf_.insert(ibuf_.end(), cutIbuf_.begin(), cutIbuf_.end());
    stats_.streamedVertices = vbuf_.size();
    stream_.upload(vbuf_.data(), vbuf_.size() * sizeof(WorldVertex), ibuf_.data(), ibuf_.size());

    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    gl::FrontFace(GL_CW);
    gl::Disable(GL_BLEND);

    if (options.shadows) {
        if (stillPending_) {
            drawShadow(still_, true, false);
            stillPending_ = false;
            stats_.stillShadowDrawn = true;
        }
        drawShadow(moving_, false, true);
        gl::Viewport(0, 0, width, height);
    }
    drawWorldPass(viewProj, viewPlanes);
    // See-through meshes, far to near.
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthMask(GL_FALSE);
    if (!transparent_.empty()) {
        std::sort(transparent_.begin(), transparent_.end(), [&](const Item* a, const Item* b) {
            return Dot((a->bmin + a->bmax) * 0.5f - camPos, camFwd) > Dot((b->bmin + b->bmax) * 0.5f - camPos, camFwd);
        });
        vbuf_.clear();
        ibuf_.clear();
        // Stretches of the far-to-near order, each drawn whole or with the cut test.
        struct Stretch {
            size_t first, count;
            bool whole;
        };
        std::vector<Stretch> stretches;
        for (Item* it : transparent_) {
            if (!boxVisible(viewPlanes, it->bmin, it->bmax)) continue;
            const size_t first = ibuf_.size();
            emit(*it, vbuf_, ibuf_);
            const bool whole = it->uncut;
            if (!stretches.empty() && stretches.back().whole == whole) stretches.back().count += ibuf_.size() - first;
            else stretches.push_back({first, ibuf_.size() - first, whole});
        }
        transparentStream_.upload(vbuf_.data(), vbuf_.size() * sizeof(WorldVertex), ibuf_.data(), ibuf_.size());
        for (const Stretch& st : stretches) {
            if (st.count == 0) continue;
            (st.whole ? litWhole_ : lit_).use();
            transparentStream_.draw(st.first, st.count);
            ++stats_.drawCalls;
        }
        stats_.streamedVertices += vbuf_.size();
    }

    // Sprites, world labels and lines, far to near, both faces.
    if (!blended_.empty() || !tracers.empty()) {
        std::stable_sort(blended_.begin(), blended_.end(),
                         [](const Blended& a, const Blended& b) { return a.depth > b.depth; });
        tbuf_.clear();
        tibuf_.clear();
        runs_.clear();
        for (const Blended& b : blended_) {
            if (b.depth < 0) continue;  // behind the camera
            if (b.type == 0) emitSprite(b.comp, viewProj, images);
            else if (b.type != 1) emitLine(b.comp, camPos);
        }
        emitTracers(camPos, images);  // last: over the game's lines
        // World labels (the roofs' load labels) last and over everything drawn before them, so
        // tree bursts, emojis and the town never cover a bus's load.
        const size_t labelRuns = runs_.size();
        for (const Blended& b : blended_)
            if (b.depth >= 0 && b.type == 1) emitLabel(b.comp, viewProj, camPos, height, regular, bold);
        if (!runs_.empty()) {
            texturedStream_.upload(tbuf_.data(), tbuf_.size() * sizeof(TexturedVertex), tibuf_.data(), tibuf_.size());
            gl::Disable(GL_CULL_FACE);
            textured_.use();
            gl::UniformMatrix4fv(textured_.uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
            gl::Uniform1i(textured_.uniform("uTex"), 0);
            for (size_t i = 0; i < runs_.size(); ++i) {
                if (i == labelRuns) gl::Disable(GL_DEPTH_TEST);
                runs_[i].texture->bind(0);
                texturedStream_.draw(runs_[i].first, runs_[i].count);
                ++stats_.drawCalls;
            }
        }
    }
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_DEPTH_TEST);
}

}  // namespace bl
