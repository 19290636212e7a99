#include "render/draw/SceneRenderer.h"

// The opaque world pass: each draw goes to the lit shader with the cut-away test only when a
// cut may touch it, near to far; the cut-aways around the sight targets for this frame, and what
// no cut ever touches.

#include <algorithm>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "render/draw/CarWashes.h"
#include "render/draw/Occlusion.h"
#include "render/draw/SceneHelpers.h"
#include "render/gl/GlApi.h"

namespace bl {

using namespace scenedraw;

void SceneRenderer::drawWorldPass(const Mat4& viewProj, const float planes[6][4]) {
    const bool shadows = options.shadows && still_.valid && moving_.valid;
    litWhole_.use();
    setLitUniforms(litWhole_, viewProj, shadows);
    lit_.use();
    setLitUniforms(lit_, viewProj, shadows);
    setCutUniforms();
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, shadows ? still_.tex : 0);
    gl::ActiveTexture(GL_TEXTURE2);
    gl::BindTexture(GL_TEXTURE_2D, shadows ? moving_.tex : 0);
    gl::ActiveTexture(GL_TEXTURE0);

    // Each draw goes to the shader that cuts only when a cut may touch what it holds: a cell's
    // casters and its flat ground are judged apart (the ground is never cut).
    wholeDraws_.clear();
    cutDraws_.clear();
    auto nearness = [&](Vec3 mn, Vec3 mx) {
        const Vec3 c{Clamp(camPos_.x, mn.x, mx.x), Clamp(camPos_.y, mn.y, mx.y), Clamp(camPos_.z, mn.z, mx.z)};
        return Distance(c, camPos_);
    };
    auto add = [&](const GpuBuffer* b, size_t first, size_t count, Vec3 mn, Vec3 mx) {
        if (count == 0) return;
        const bool cut = options.cutTestEverywhere || BoxMayBeCut(cuts_, cutView_, mn, mx);
        std::vector<WorldDraw>& to = cut ? cutDraws_ : wholeDraws_;
        if (!to.empty() && to.back().buffer == b && to.back().first + to.back().count == first) {
            to.back().count += count;  // the rest of the same cell
            return;
        }
        to.push_back({b, first, count, nearness(mn, mx)});
    };
    for (auto& entry : cells_) {
        Cell& cell = entry.second;  // a plain reference: lambdas below use it
        if (!cell.buffer || cell.buffer->indexCount() == 0) continue;
        if (!boxVisible(planes, cell.bmin, cell.bmax)) continue;
        ++stats_.batches;
        stats_.batchedVertices += cell.vertices;
        stats_.triangles += cell.buffer->indexCount() / 3;
        // Per pass: the triangles wholly below the floor, then the rest, which a cut may touch.
        const float floorY = cutView_.floorY;
        auto pass = [&](size_t first, size_t count, Vec3 mn, Vec3 mx) {
            const auto b = cell.tops.begin() + static_cast<std::ptrdiff_t>(first / 3);
            const size_t low = static_cast<size_t>(std::lower_bound(b, b + static_cast<std::ptrdiff_t>(count / 3), floorY) - b) * 3;
            add(cell.buffer.get(), first, low, mn, {mx.x, std::min(mx.y, floorY), mx.z});
            add(cell.buffer.get(), first + low, count - low, {mn.x, std::max(mn.y, floorY), mn.z}, mx);
        };
        pass(0, cell.casterIndices, cell.amin, cell.amax);
        pass(cell.casterIndices, cell.buffer->indexCount() - cell.casterIndices, {cell.bmin.x, cell.flatBottom, cell.bmin.z},
             {cell.bmax.x, cell.flatTop, cell.bmax.z});
    }
    if (stream_.indexCount()) {
        wholeDraws_.push_back({&stream_, 0, streamWhole_, 0});
        cutDraws_.push_back({&stream_, streamWhole_, stream_.indexCount() - streamWhole_, 0});
        stats_.triangles += stream_.indexCount() / 3;
    }
    // Near to far, so that hidden surfaces fail the depth test before they are shaded.
    auto byNearness = [](const WorldDraw& a, const WorldDraw& b) { return a.nearness < b.nearness; };
    std::stable_sort(wholeDraws_.begin(), wholeDraws_.end(), byNearness);
    std::stable_sort(cutDraws_.begin(), cutDraws_.end(), byNearness);
    auto drawAll = [&](const std::vector<WorldDraw>& draws) {
        int n = 0;
        for (const WorldDraw& d : draws)
            if (d.count) d.buffer->draw(d.first, d.count), ++n;
        return n;
    };
    litWhole_.use();
    stats_.drawCalls += drawAll(wholeDraws_);
    lit_.use();
    stats_.cutDraws = drawAll(cutDraws_);
    stats_.drawCalls += stats_.cutDraws;
}

void SceneRenderer::findCutAways(Engine& engine, const Mat4& viewProj, Vec3 camPos, Vec3 camFwd, float tanHalfFovY,
                                 int width, int height, float groundY) {
    cuts_.clear();
    camPos_ = camPos;
    camFwd_ = camFwd;
    cutFloor_ = groundY + 1.0f;
    cutView_ = {viewProj, camPos, camFwd, width, height, cutFloor_};
    if (!options.cutAways) return;
    // Each target's sphere from the bounds of the renderers in its hierarchy.
    std::vector<const GameObject*> stack;
    for (GameObject* o : SightObjects(engine)) {
        Vec3 mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
        stack.assign(1, o);
        while (!stack.empty()) {
            const GameObject* n = stack.back();
            stack.pop_back();
            if (!n->activeInHierarchy()) continue;
            for (auto& c : n->components()) {
                auto it = items_.find(c.get());
                if (it == items_.end() || it->second.seen != frame_) continue;
                mn = {std::min(mn.x, it->second.bmin.x), std::min(mn.y, it->second.bmin.y), std::min(mn.z, it->second.bmin.z)};
                mx = {std::max(mx.x, it->second.bmax.x), std::max(mx.y, it->second.bmax.y), std::max(mx.z, it->second.bmax.z)};
            }
            for (auto& ch : n->children()) stack.push_back(ch.get());
        }
        SightTarget t{o->position(), 1.5f};
        if (mn.x <= mx.x) t = {(mn + mx) * 0.5f, std::max(Distance(mn, mx) * 0.5f, 0.5f)};
        CutAway cut;
        if (CutFor(t, viewProj, camPos, camFwd, tanHalfFovY, width, height, cut)) cuts_.push_back(cut);
    }
    stats_.cutAways = static_cast<int>(cuts_.size());
}

void SceneRenderer::markUncut(Engine& engine) {
    uncut_.clear();
    roofless_.clear();
    if (!options.cutAways) return;
    std::vector<const GameObject*> stack;
    for (GameObject* o : UncutObjects(engine)) {
        stack.assign(1, o);
        while (!stack.empty()) {
            const GameObject* n = stack.back();
            stack.pop_back();
            if (!uncut_.insert(n).second) continue;
            for (auto& ch : n->children()) stack.push_back(ch.get());
        }
    }
    // A car wash with the player's bus in its way through shows without its roof (its own
    // renderers only: the spray and the message are objects of their own).
    const GameObject* bus = engine.Find("PlayerBus");
    if (!bus || !bus->activeInHierarchy()) return;
    for (const CarWashPlace& w : CarWashes(engine))
        if (Inside(w, bus->position())) roofless_[w.wash] = w.roofY;
}

void SceneRenderer::setCutUniforms() {
    float v[4 * kMaxCutAways] = {};
    const int n = std::min(static_cast<int>(cuts_.size()), kMaxCutAways);
    for (int i = 0; i < n; ++i) {
        v[i * 4] = cuts_[static_cast<size_t>(i)].x;
        v[i * 4 + 1] = cuts_[static_cast<size_t>(i)].y;
        v[i * 4 + 2] = cuts_[static_cast<size_t>(i)].radius;
        v[i * 4 + 3] = cuts_[static_cast<size_t>(i)].depth;
    }
    gl::Uniform1i(lit_.uniform("uCutCount"), n);
    gl::Uniform4fv(lit_.uniform("uCut"), kMaxCutAways, v);
    gl::Uniform3f(lit_.uniform("uCamPos"), camPos_.x, camPos_.y, camPos_.z);
    gl::Uniform3f(lit_.uniform("uCamFwd"), camFwd_.x, camFwd_.y, camFwd_.z);
    gl::Uniform1f(lit_.uniform("uCutFloor"), cutFloor_);
    float deepest = 0;
    for (int i = 0; i < n; ++i) deepest = std::max(deepest, cuts_[static_cast<size_t>(i)].depth);
    gl::Uniform1f(lit_.uniform("uCutDepth"), deepest);
}

}  // namespace bl
