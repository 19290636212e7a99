#include "render/draw/SceneRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"
#include "render/draw/Font.h"
#include "render/draw/Occlusion.h"
#include "render/draw/SpriteImages.h"
#include "render/gl/GlApi.h"
#include "render/gl/Layout.h"
#include "render/gl/Window.h"

namespace bl {

namespace {

constexpr int64_t kNoCell = INT64_MIN;

const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aEmission;
uniform mat4 uViewProj;
uniform mat4 uLight0;
uniform mat4 uLight1;
out vec3 vNormal;
out vec4 vColor;
out vec4 vEmission;
out vec4 vLight0;
out vec4 vLight1;
out vec3 vWorld;
void main() {
    vec4 w = vec4(aPos, 1.0);
    gl_Position = uViewProj * w;
    vWorld = aPos;
    vLight0 = uLight0 * w;
    vLight1 = uLight1 * w;
    vNormal = aNormal;
    vColor = aColor;
    vEmission = aEmission;
}
)";

const char* kLitFs = R"(
in vec3 vNormal;
in vec4 vColor;
in vec4 vEmission;
in vec4 vLight0;
in vec4 vLight1;
in vec3 vWorld;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uShadowOn;
uniform vec2 uBias;  // depth bias of the still and the moving map
uniform sampler2DShadow uShadow0;  // the still geometry's shadows over the whole scene
uniform sampler2DShadow uShadow1;  // moving casters, around the view
#ifdef CUT_AWAYS
// Cut-aways that keep the bus in sight: xy the disc's centre in window pixels, z its radius,
// w the view depth in front of which surfaces inside it are not drawn.
uniform int uCutCount;
uniform vec4 uCut[6];
uniform vec3 uCamPos;
uniform vec3 uCamFwd;
uniform float uCutFloor;  // surfaces below this height (the ground, roads, rings) are never cut
uniform float uCutDepth;  // the deepest cut's depth: nothing deeper is cut
#endif
out vec4 fragColor;
float visible(sampler2DShadow map, vec4 lp, float bias) {
    vec3 p = lp.xyz / lp.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    return texture(map, vec3(p.xy, p.z - bias));
}
// The still geometry's shadows (the buildings' long edges): two taps half a texel apart on a
// diagonal, each filtered by the hardware's 2 x 2 comparison, so an edge fades over about three
// texels instead of stepping. With STILL_TAPS 1 (software rasterisers, where every tap is paid
// per pixel on the processor) one filtered tap: the edge fades over one texel.
float visibleSoft(sampler2DShadow map, vec4 lp, float bias) {
    vec3 p = lp.xyz / lp.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float z = p.z - bias;
#if STILL_TAPS == 1
    return texture(map, vec3(p.xy, z));
#else
    vec2 t = 0.6 / vec2(textureSize(map, 0));
    return 0.5 * (texture(map, vec3(p.xy + vec2(-1.0, 0.5) * t, z)) + texture(map, vec3(p.xy + vec2(1.0, -0.5) * t, z)));
#endif
}
#ifdef CUT_AWAYS
bool cutAway() {
    if (uCutCount == 0 || vWorld.y < uCutFloor) return false;
    float depth = dot(vWorld - uCamPos, uCamFwd);
    if (depth >= uCutDepth) return false;
    // A 4 x 4 ordered dither for the rim.
    ivec2 q = ivec2(gl_FragCoord.xy) & 3;
    int b = (q.x & 1) * 8 + (q.y & 1) * 4 + (q.x & 2) + (q.y & 2) / 2;
    float threshold = (float((b * 7) & 15) + 0.5) / 16.0;
    for (int i = 0; i < 6; ++i) {
        if (i >= uCutCount) break;
        vec4 c = uCut[i];
        if (depth >= c.w) continue;
        float k = length(gl_FragCoord.xy - c.xy) / c.z;
        if (k < 0.75 || (k < 1.0 && threshold < (1.0 - k) * 4.0)) return true;
    }
    return false;
}
#endif
float sunVisible(float ndl) {
    if (uShadowOn < 0.5) return 1.0;
    float slope = 1.0 + 3.0 * (1.0 - ndl);
    return min(visibleSoft(uShadow0, vLight0, uBias.x * slope), visible(uShadow1, vLight1, uBias.y * slope));
}
void main() {
#ifdef CUT_AWAYS
    if (cutAway()) discard;
#endif
    if (vEmission.a > 0.5) {
        fragColor = vec4(vColor.rgb, vColor.a);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, -uSunDir), 0.0);
    float sun = ndl > 0.0 ? sunVisible(ndl) : 0.0;
    vec3 c = vColor.rgb * (uAmbient + uSunColor * (ndl * sun)) + vEmission.rgb;
    fragColor = vec4(c, vColor.a);
}
)";

const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

const char* kDepthFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* kTexturedVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

const char* kTexturedFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUv) * vColor;
    if (c.a < 0.004) discard;
    fragColor = c;
}
)";

uint8_t unorm(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
};

void extractPlanes(const Mat4& m, float planes[6][4]) {
    for (int i = 0; i < 3; ++i)
        for (int s = 0; s < 2; ++s) {
            float* p = planes[i * 2 + s];
            float sign = s == 0 ? 1.0f : -1.0f;
            for (int k = 0; k < 4; ++k) p[k] = m.m[k * 4 + 3] + sign * m.m[k * 4 + i];
        }
}

bool boxVisible(const float planes[6][4], Vec3 mn, Vec3 mx) {
    for (int i = 0; i < 6; ++i) {
        const float* p = planes[i];
        float x = p[0] > 0 ? mx.x : mn.x, y = p[1] > 0 ? mx.y : mn.y, z = p[2] > 0 ? mx.z : mn.z;
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) return false;
    }
    return true;
}

void boundsOf(const Mesh& m, Vec3& mn, Vec3& mx) {
    mn = {1e30f, 1e30f, 1e30f};
    mx = {-1e30f, -1e30f, -1e30f};
    for (const Vec3& v : m.vertices) {
        mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
        mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
    }
}

void transformBounds(const Mat4& w, Vec3 lmn, Vec3 lmx, Vec3& mn, Vec3& mx) {
    mn = {1e30f, 1e30f, 1e30f};
    mx = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 8; ++i) {
        Vec3 c{(i & 1) ? lmx.x : lmn.x, (i & 2) ? lmx.y : lmn.y, (i & 4) ? lmx.z : lmn.z};
        Vec3 p = w.point(c);
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
    }
}

}  // namespace

SceneRenderer::SceneRenderer() = default;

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

const Mat4& SceneRenderer::worldOf(const GameObject* o) {
    auto it = worldCache_.find(o);
    if (it != worldCache_.end()) return it->second;
    Mat4 local = Mat4::TRS(o->localPosition, o->localRotation, o->localScale);
    Mat4 w = o->parent() ? worldOf(o->parent()) * local : local;
    return worldCache_.emplace(o, w).first->second;
}

void SceneRenderer::track(Component* c, Kind kind) {
    GameObject* o = c->gameObject();
    std::shared_ptr<const Mesh> mesh;
    const Material* mat = nullptr;
    const SkinnedMeshRenderer* skin = nullptr;
    if (kind == Kind::Mesh) {
        auto* mf = o->GetComponent<MeshFilter>();
        if (!mf || !mf->mesh) return;
        mesh = mf->mesh;
        mat = static_cast<MeshRenderer*>(c)->sharedMaterial.get();
    } else {
        skin = static_cast<SkinnedMeshRenderer*>(c);
        if (!skin->mesh) return;
        mesh = skin->mesh;
        mat = skin->sharedMaterial.get();
    }
    if (mesh->vertices.empty() || mesh->triangles.size() < 3) return;

    Item& it = items_[c];
    if (it.ref.get() != c) {  // new, or a new component at a destroyed one's address
        if (it.cell != kNoCell) {
            auto cit = cells_.find(it.cell);
            if (cit != cells_.end()) {
                auto& mem = cit->second.members;
                mem.erase(std::remove(mem.begin(), mem.end(), c), mem.end());
                cit->second.dirty = true;
            }
        }
        it = Item{};
        it.ref = c;
        it.kind = kind;
    }

    const Mat4& world = worldOf(o);
    Color color = mat ? mat->color : Color::white();
    bool unlit = mat && mat->shader() == "unlit";
    Color emission = (mat && !unlit && mat->HasProperty("_EmissionColor")) ? mat->GetColor("_EmissionColor") : Color::black();

    Hasher h;
    h.add(world.m);
    const Mesh* mp = mesh.get();
    h.add(mp);
    size_t vc = mesh->vertices.size(), tc = mesh->triangles.size();
    h.add(vc);
    h.add(tc);
    // A few vertices stand for the contents, so a mesh reshaped in place is noticed.
    for (size_t i = 0; i < 16; ++i) h.add(mesh->vertices[(vc - 1) * i / 15]);
    h.add(color);
    h.add(emission);
    h.add(unlit);
    if (skin) {
        it.bones.resize(skin->bones.size());
        it.boneValid.resize(skin->bones.size());
        for (size_t b = 0; b < skin->bones.size(); ++b) {
            GameObject* bo = skin->bones[b].get();
            it.boneValid[b] = bo != nullptr;
            it.bones[b] = bo ? worldOf(bo) : Mat4{};
            h.add(it.bones[b].m);
        }
    }
    if (h.h != it.signature) {
        it.signature = h.h;
        it.still = 0;
        if (it.cell != kNoCell) {
            auto cit = cells_.find(it.cell);
            if (cit != cells_.end()) {
                auto& mem = cit->second.members;
                mem.erase(std::remove(mem.begin(), mem.end(), c), mem.end());
                cit->second.dirty = true;
            }
            it.cell = kNoCell;
        }
    } else if (it.still < INT_MAX) {
        ++it.still;
    }
    it.seen = frame_;
    it.mesh = mesh;
    it.world = world;
    it.color = color;
    it.emission = emission;
    it.unlit = unlit;
    if (it.cell != kNoCell) return;  // batched and unchanged

    Vec3 lmn, lmx;
    boundsOf(*mesh, lmn, lmx);
    transformBounds(world, lmn, lmx, it.bmin, it.bmax);
    it.flat = !skin && it.bmax.y - it.bmin.y < 0.1f;
    if (skin) {  // bones may carry parts away from the object: widen by the bones' spread
        for (size_t b = 0; b < it.bones.size(); ++b) {
            if (!it.boneValid[b]) continue;
            Vec3 p{it.bones[b].m[12], it.bones[b].m[13], it.bones[b].m[14]};
            it.bmin = {std::min(it.bmin.x, p.x - 1), std::min(it.bmin.y, p.y - 1), std::min(it.bmin.z, p.z - 1)};
            it.bmax = {std::max(it.bmax.x, p.x + 1), std::max(it.bmax.y, p.y + 1), std::max(it.bmax.z, p.z + 1)};
        }
    }
    if (color.a < 0.999f) {
        transparent_.push_back(&it);
    } else if (it.still >= options.stillFrames) {
        Vec3 mid = (it.bmin + it.bmax) * 0.5f;
        float cs = options.cellSize > 1 ? options.cellSize : 1;
        int64_t cx = static_cast<int64_t>(std::floor(mid.x / cs)), cz = static_cast<int64_t>(std::floor(mid.z / cs));
        int64_t key = (cx << 32) ^ (cz & 0xffffffffll);
        Cell& cell = cells_[key];
        cell.members.push_back(c);
        cell.dirty = true;
        it.cell = key;
    } else {
        streamed_.push_back(&it);
    }
}

void SceneRenderer::emit(Item& it, std::vector<WorldVertex>& out, std::vector<uint32_t>& idx) {
    const Mesh& m = *it.mesh;
    const size_t n = m.vertices.size();
    const bool hasN = m.normals.size() == n, hasC = m.colors.size() == n;
    const uint32_t base = static_cast<uint32_t>(out.size());
    const Mat4 nm = it.world.normalMatrix();
    const uint8_t er = unorm(it.emission.r), eg = unorm(it.emission.g), eb = unorm(it.emission.b);
    const uint8_t flag = it.unlit ? 255 : 0;
    out.resize(out.size() + n);
    WorldVertex* v = out.data() + base;

    if (it.kind == Kind::Skinned) {
        auto boneOf = [&](size_t i) -> int {
            if (i >= m.boneIndices.size()) return -1;
            int b = m.boneIndices[i];
            return (b >= 0 && static_cast<size_t>(b) < it.bones.size() && it.boneValid[b]) ? b : -1;
        };
        if (it.boundMesh != &m || it.boundPos.size() != n) {
            // Bind once: each vertex keeps its place relative to its bone from now on.
            it.boundPos.resize(n);
            it.boundNrm.resize(n);
            std::vector<Mat4> inv(it.bones.size());
            for (size_t b = 0; b < it.bones.size(); ++b) inv[b] = it.bones[b].affineInverse();
            for (size_t i = 0; i < n; ++i) {
                int b = boneOf(i);
                Vec3 nrm = hasN ? m.normals[i] : Vec3{0, 1, 0};
                if (b >= 0) {
                    it.boundPos[i] = inv[b].point(it.world.point(m.vertices[i]));
                    it.boundNrm[i] = inv[b].vector(nm.vector(nrm));
                } else {
                    it.boundPos[i] = m.vertices[i];
                    it.boundNrm[i] = nrm;
                }
            }
            it.boundMesh = &m;
        }
        std::vector<Mat4> bnm(it.bones.size());
        for (size_t b = 0; b < it.bones.size(); ++b) bnm[b] = it.bones[b].normalMatrix();
        for (size_t i = 0; i < n; ++i) {
            int b = boneOf(i);
            Vec3 p = b >= 0 ? it.bones[b].point(it.boundPos[i]) : it.world.point(it.boundPos[i]);
            Vec3 q = (b >= 0 ? bnm[b].vector(it.boundNrm[i]) : nm.vector(it.boundNrm[i])).normalized();
            v[i].px = p.x, v[i].py = p.y, v[i].pz = p.z;
            v[i].nx = q.x, v[i].ny = q.y, v[i].nz = q.z;
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            Vec3 p = it.world.point(m.vertices[i]);
            Vec3 q = hasN ? nm.vector(m.normals[i]).normalized() : Vec3{0, 1, 0};
            v[i].px = p.x, v[i].py = p.y, v[i].pz = p.z;
            v[i].nx = q.x, v[i].ny = q.y, v[i].nz = q.z;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        Color c = it.color;
        if (hasC) c = {c.r * m.colors[i].r, c.g * m.colors[i].g, c.b * m.colors[i].b, c.a * m.colors[i].a};
        v[i].r = unorm(c.r), v[i].g = unorm(c.g), v[i].b = unorm(c.b), v[i].a = unorm(c.a);
        v[i].er = er, v[i].eg = eg, v[i].eb = eb, v[i].unlit = flag;
    }
    const auto& t = m.triangles;
    idx.reserve(idx.size() + t.size());
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        int a = t[i], b = t[i + 1], c = t[i + 2];
        if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
            static_cast<size_t>(c) >= n)
            continue;
        idx.push_back(base + static_cast<uint32_t>(a));
        idx.push_back(base + static_cast<uint32_t>(b));
        idx.push_back(base + static_cast<uint32_t>(c));
    }
}

void SceneRenderer::sortByTop(size_t first, size_t count, std::vector<float>& tops) {
    const size_t n = count / 3;
    std::vector<std::pair<float, size_t>> order(n);
    for (size_t t = 0; t < n; ++t) {
        const uint32_t* i = &ibuf_[first + t * 3];
        order[t] = {std::max({vbuf_[i[0]].py, vbuf_[i[1]].py, vbuf_[i[2]].py}), t};
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint32_t> sorted(count);
    for (size_t t = 0; t < n; ++t) {
        std::memcpy(&sorted[t * 3], &ibuf_[first + order[t].second * 3], 3 * sizeof(uint32_t));
        tops.push_back(order[t].first);
    }
    std::copy(sorted.begin(), sorted.end(), ibuf_.begin() + static_cast<std::ptrdiff_t>(first));
}

void SceneRenderer::rebuildCell(Cell& cell) {
    vbuf_.clear();
    ibuf_.clear();
    cell.tops.clear();
    cell.bmin = {1e30f, 1e30f, 1e30f};
    cell.bmax = {-1e30f, -1e30f, -1e30f};
    cell.cmin = cell.bmin;
    cell.cmax = cell.bmax;
    cell.amin = cell.bmin;
    cell.amax = cell.bmax;
    cell.flatTop = -1e30f;
    cell.flatBottom = 1e30f;
    for (int pass = 0; pass < 2; ++pass) {  // casters first, then flat receivers
        for (const Component* c : cell.members) {
            auto it = items_.find(c);
            if (it == items_.end() || it->second.flat != (pass == 1)) continue;
            emit(it->second, vbuf_, ibuf_);
            const Item& m = it->second;
            cell.bmin = {std::min(cell.bmin.x, m.bmin.x), std::min(cell.bmin.y, m.bmin.y), std::min(cell.bmin.z, m.bmin.z)};
            cell.bmax = {std::max(cell.bmax.x, m.bmax.x), std::max(cell.bmax.y, m.bmax.y), std::max(cell.bmax.z, m.bmax.z)};
            if (pass == 1) cell.flatTop = std::max(cell.flatTop, m.bmax.y);
            if (pass == 1) cell.flatBottom = std::min(cell.flatBottom, m.bmin.y);
            if (pass == 0) {
                cell.amin = {std::min(cell.amin.x, m.bmin.x), std::min(cell.amin.y, m.bmin.y), std::min(cell.amin.z, m.bmin.z)};
                cell.amax = {std::max(cell.amax.x, m.bmax.x), std::max(cell.amax.y, m.bmax.y), std::max(cell.amax.z, m.bmax.z)};
            }
            // The region the still shadows cover is where the town's objects stand: terrain
            // reaching far beyond them (a ground with its skirts) does not widen it.
            if (pass == 0 && m.bmax.x - m.bmin.x < 64 && m.bmax.z - m.bmin.z < 64) {
                cell.cmin = {std::min(cell.cmin.x, m.bmin.x), std::min(cell.cmin.y, m.bmin.y), std::min(cell.cmin.z, m.bmin.z)};
                cell.cmax = {std::max(cell.cmax.x, m.bmax.x), std::max(cell.cmax.y, m.bmax.y), std::max(cell.cmax.z, m.bmax.z)};
            }
        }
        // Each pass's triangles from low to high (ties keep their order), so the ones lying
        // wholly below the cut-aways' floor form a prefix that never needs the cut test.
        const size_t from = pass == 0 ? 0 : cell.casterIndices;
        sortByTop(from, ibuf_.size() - from, cell.tops);
        if (pass == 0) cell.casterIndices = ibuf_.size();
    }
    if (!cell.buffer) cell.buffer = std::make_unique<GpuBuffer>(GpuBuffer::Format::World);
    cell.buffer->upload(vbuf_.data(), vbuf_.size() * sizeof(WorldVertex), ibuf_.data(), ibuf_.size());
    cell.vertices = vbuf_.size();
    cell.dirty = false;
}

bool SceneRenderer::ensureShadowTarget(ShadowMap& m, int size) {
    size = std::clamp(size, 256, 4096);
    if (m.fbo && m.size == size) return true;
    if (!m.tex) gl::GenTextures(1, &m.tex);
    gl::BindTexture(GL_TEXTURE_2D, m.tex);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!m.fbo) gl::GenFramebuffers(1, &m.fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.tex, 0);
    GLenum none = GL_NONE;
    gl::DrawBuffers(1, &none);
    gl::ReadBuffer(GL_NONE);
    bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
    m.size = size;
    m.valid = false;
    return ok;
}

void SceneRenderer::fitShadow(ShadowMap& m, const std::vector<Vec3>& pts, float towardSun) {
    const Vec3 sunDir = lighting.sunDirection.normalized();
    Vec3 up = std::fabs(sunDir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    Mat4 lightView = Mat4::LookAlong(Vec3{}, sunDir, up);
    Vec3 mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
    for (Vec3 p : pts) {
        Vec3 q = lightView.point(p);
        mn = {std::min(mn.x, q.x), std::min(mn.y, q.y), std::min(mn.z, q.z)};
        mx = {std::max(mx.x, q.x), std::max(mx.y, q.y), std::max(mx.z, q.z)};
    }
    // Whole texels, so that shadows do not shimmer as the box follows the camera.
    float wx = std::max(mx.x - mn.x, 1.0f), wy = std::max(mx.y - mn.y, 1.0f);
    float tx = wx / static_cast<float>(m.size), ty = wy / static_cast<float>(m.size);
    mn.x = std::floor(mn.x / tx) * tx;
    mn.y = std::floor(mn.y / ty) * ty;
    float zn = mn.z - towardSun, zf = mx.z + 5.0f;
    m.viewProj = Mat4::Ortho(mn.x, mn.x + wx, mn.y, mn.y + wy, zn, zf) * lightView;
    extractPlanes(m.viewProj, m.planes);
    // About one and a half texels of depth, against shadow acne on sloping faces.
    m.bias = 1.5f * std::max(tx, ty) / (zf - zn) * 2.0f;
}

void SceneRenderer::drawShadow(ShadowMap& m, bool cells, bool stream) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    gl::Viewport(0, 0, m.size, m.size);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(1.5f, 2.0f);
    depth_.use();
    gl::UniformMatrix4fv(depth_.uniform("uViewProj"), 1, GL_FALSE, m.viewProj.m);
    if (cells)
        for (auto& [key, cell] : cells_) {
            if (!cell.buffer || cell.casterIndices == 0 || !boxVisible(m.planes, cell.bmin, cell.bmax)) continue;
            cell.buffer->draw(0, cell.casterIndices);
            ++stats_.drawCalls;
            stats_.shadowTriangles += cell.casterIndices / 3;
        }
    if (stream && stream_.indexCount()) {
        stream_.draw();
        ++stats_.drawCalls;
        stats_.shadowTriangles += stream_.indexCount() / 3;
    }
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::BindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
    m.valid = true;
}

void SceneRenderer::setLitUniforms(ShaderProgram& p, const Mat4& viewProj, bool shadows) {
    gl::UniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
    gl::UniformMatrix4fv(p.uniform("uLight0"), 1, GL_FALSE, still_.viewProj.m);
    gl::UniformMatrix4fv(p.uniform("uLight1"), 1, GL_FALSE, moving_.viewProj.m);
    Vec3 d = lighting.sunDirection.normalized();
    gl::Uniform3f(p.uniform("uSunDir"), d.x, d.y, d.z);
    gl::Uniform3f(p.uniform("uSunColor"), lighting.sunColor.r, lighting.sunColor.g, lighting.sunColor.b);
    gl::Uniform3f(p.uniform("uAmbient"), lighting.ambient.r, lighting.ambient.g, lighting.ambient.b);
    gl::Uniform1f(p.uniform("uShadowOn"), shadows ? 1.0f : 0.0f);
    gl::Uniform2f(p.uniform("uBias"), still_.bias, moving_.bias);
    gl::Uniform1i(p.uniform("uShadow0"), 1);
    gl::Uniform1i(p.uniform("uShadow1"), 2);
}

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

void SceneRenderer::addRun(const Texture* t, size_t first, size_t count) {
    if (count == 0) return;
    if (!runs_.empty() && runs_.back().texture == t && runs_.back().first + runs_.back().count == first)
        runs_.back().count += count;
    else
        runs_.push_back({t, first, count});
}

void SceneRenderer::emitSprite(const Component* c, const Mat4&, SpriteImages& images) {
    const auto* sr = static_cast<const SpriteRenderer*>(c);
    const Sprite* sp = sr->sprite.get();
    if (!sp) return;
    const Mat4& w = worldOf(c->gameObject());
    float hw = sp->worldWidth() * 0.5f, hh = sp->worldHeight() * 0.5f;
    float u0 = sr->flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
    float vTop = sr->flipY ? 1.0f : 0.0f, vBottom = 1.0f - vTop;
    Color col = sr->color;
    uint8_t r = unorm(col.r), g = unorm(col.g), b = unorm(col.b), a = unorm(col.a);
    const Vec3 corners[4] = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
    const float uv[4][2] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    uint32_t base = static_cast<uint32_t>(tbuf_.size());
    for (int i = 0; i < 4; ++i) {
        Vec3 p = w.point(corners[i]);
        tbuf_.push_back({p.x, p.y, p.z, uv[i][0], uv[i][1], r, g, b, a});
    }
    size_t first = tibuf_.size();
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) tibuf_.push_back(base + k);
    addRun(&images.get(sp), first, 6);
}

void SceneRenderer::emitLabel(const Component* c, const Mat4&, Vec3 camPos, int height, Font& regular, Font& bold) {
    const auto* tl = static_cast<const TextLabel*>(c);
    if (tl->text.empty() || tl->fontSize <= 0) return;
    Font& font = tl->bold ? bold : regular;
    if (!font.loaded()) return;
    const GameObject* o = c->gameObject();
    const Mat4& w = worldOf(o);
    Vec3 pos{w.m[12], w.m[13], w.m[14]};
    // Rasterise at about the size the label shows on screen.
    float em = static_cast<float>(tl->fontSize) / 100.0f;
    float dist = std::max(Distance(pos, camPos), 0.5f);
    Vec3 ys{w.m[4], w.m[5], w.m[6]};
    float onScreen = em * ys.magnitude() * static_cast<float>(height) / (2.0f * dist * 0.577f);
    float px = Clamp(std::round(onScreen), 8.0f, static_cast<float>(Font::kMaxBaked));
    Font::Block blk = font.layout(tl->text, px, 0);
    if (blk.quads.empty() || !blk.texture) return;
    float s = em / px;  // object units per pixel
    int al = static_cast<int>(tl->alignment);
    int col = al % 3, row = al / 3;  // 0 left/top, 1 centre, 2 right/bottom
    float ay = row == 0 ? 0.0f : (row == 1 ? -blk.height * 0.5f : -blk.height);
    // Read from whichever side the camera is on.
    Vec3 zs{w.m[8], w.m[9], w.m[10]};
    bool mirrored = Dot(camPos - pos, zs) > 0;
    // A label that faces the camera lies in the camera's right and up axes, at the object's scale.
    Vec3 xAxis{w.m[0], w.m[1], w.m[2]};
    const Vec3 billX = camRot_ * Vec3::right() * xAxis.magnitude(), billY = camRot_ * Vec3::up() * ys.magnitude();
    auto place = [&](float lx, float ly) {
        if (tl->faceCamera) return pos + billX * lx + billY * ly;
        return w.point({mirrored ? -lx : lx, ly, 0});
    };
    size_t first = tibuf_.size();
    auto glyphs = [&](Color tint, float ox, float oy) {
        uint8_t r = unorm(tint.r), g = unorm(tint.g), b = unorm(tint.b), a = unorm(tint.a);
        for (const Font::Line& line : blk.lines) {
            float ax = col == 0 ? 0.0f : (col == 1 ? -line.width * 0.5f : -line.width);
            for (size_t qi = line.first; qi < line.first + line.count; ++qi) {
                const Font::Quad& q = blk.quads[qi];
                const float xs[4] = {q.x0, q.x1, q.x1, q.x0}, yv[4] = {q.y0, q.y0, q.y1, q.y1};
                const float us[4] = {q.u0, q.u1, q.u1, q.u0}, vs[4] = {q.v0, q.v0, q.v1, q.v1};
                uint32_t base = static_cast<uint32_t>(tbuf_.size());
                for (int k = 0; k < 4; ++k) {
                    float lx = (xs[k] + ax + ox) * s, ly = (yv[k] - ay + oy) * s;
                    Vec3 p = place(lx, ly);
                    tbuf_.push_back({p.x, p.y, p.z, us[k], vs[k], r, g, b, a});
                }
                for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) tibuf_.push_back(base + k);
            }
        }
    };
    // Light text gets a dark outline first, so it reads on a white roof or a bright sky alike.
    if (0.3f * tl->color.r + 0.59f * tl->color.g + 0.11f * tl->color.b > 0.5f) {
        const float reach = std::max(1.5f, px * 0.07f);
        const Color dark{0.05f, 0.07f, 0.12f, tl->color.a * 0.9f};
        for (int k = 0; k < 8; ++k) {
            const float ang = static_cast<float>(k) * kPi / 4;
            glyphs(dark, reach * std::cos(ang), reach * std::sin(ang));
        }
    }
    glyphs(tl->color, 0, 0);
    addRun(blk.texture, first, tibuf_.size() - first);
}

void SceneRenderer::emitLine(const Component* c, Vec3 camPos) {
    const auto* lr = static_cast<const LineRenderer*>(c);
    std::vector<Vec3> pts = lr->worldPoints();
    if (pts.size() < 2 || lr->width <= 0) return;
    Color col = lr->color;
    uint8_t r = unorm(col.r), g = unorm(col.g), b = unorm(col.b), a = unorm(col.a);
    uint32_t base = static_cast<uint32_t>(tbuf_.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        Vec3 t = (pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0]).normalized();
        Vec3 side = Cross(t, (camPos - pts[i]).normalized()).normalized() * (lr->width * 0.5f);
        Vec3 p0 = pts[i] - side, p1 = pts[i] + side;
        tbuf_.push_back({p0.x, p0.y, p0.z, 0.5f, 0.5f, r, g, b, a});
        tbuf_.push_back({p1.x, p1.y, p1.z, 0.5f, 0.5f, r, g, b, a});
    }
    size_t first = tibuf_.size();
    for (uint32_t i = 0; i + 1 < pts.size(); ++i) {
        uint32_t k = base + i * 2;
        for (uint32_t d : {0u, 1u, 3u, 0u, 3u, 2u}) tibuf_.push_back(k + d);
    }
    addRun(whiteTexture_, first, tibuf_.size() - first);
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
    const Mat4 viewProj = ViewProjection(*cam, aspect);
    const Vec3 camPos = cam->gameObject()->position();
    const Quat camRot = cam->gameObject()->rotation().normalized();
    camRot_ = camRot;
    const Vec3 camFwd = camRot * Vec3::forward();

    // Gather what is drawn this frame.
    for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>()) track(r, Kind::Mesh);
    for (SkinnedMeshRenderer* r : engine.FindObjectsOfType<SkinnedMeshRenderer>()) track(r, Kind::Skinned);
    auto blend = [&](Component* c, Vec3 p, int type) { blended_.push_back({Dot(p - camPos, camFwd), c, type}); };
    for (SpriteRenderer* r : engine.FindObjectsOfType<SpriteRenderer>()) {
        const Mat4& w = worldOf(r->gameObject());
        blend(r, {w.m[12], w.m[13], w.m[14]}, 0);
    }
    for (TextLabel* t : engine.FindObjectsOfType<TextLabel>()) {
        if (UIRect::CanvasOf(t->gameObject())) continue;  // drawn with the interface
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
        emit(*it, vbuf_, (options.cutTestEverywhere || BoxMayBeCut(cuts_, cutView_, it->bmin, it->bmax)) ? cutIbuf_ : ibuf_);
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
        for (Item* it : transparent_)
            if (boxVisible(viewPlanes, it->bmin, it->bmax)) emit(*it, vbuf_, ibuf_);
        transparentStream_.upload(vbuf_.data(), vbuf_.size() * sizeof(WorldVertex), ibuf_.data(), ibuf_.size());
        lit_.use();
        transparentStream_.draw();
        ++stats_.drawCalls;
        stats_.streamedVertices += vbuf_.size();
    }

    // Sprites, world labels and lines, far to near, both faces.
    if (!blended_.empty()) {
        std::stable_sort(blended_.begin(), blended_.end(),
                         [](const Blended& a, const Blended& b) { return a.depth > b.depth; });
        tbuf_.clear();
        tibuf_.clear();
        runs_.clear();
        for (const Blended& b : blended_) {
            if (b.depth < 0) continue;  // behind the camera
            if (b.type == 0) emitSprite(b.comp, viewProj, images);
            else if (b.type == 1) emitLabel(b.comp, viewProj, camPos, height, regular, bold);
            else emitLine(b.comp, camPos);
        }
        if (!runs_.empty()) {
            texturedStream_.upload(tbuf_.data(), tbuf_.size() * sizeof(TexturedVertex), tibuf_.data(), tibuf_.size());
            gl::Disable(GL_CULL_FACE);
            textured_.use();
            gl::UniformMatrix4fv(textured_.uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
            gl::Uniform1i(textured_.uniform("uTex"), 0);
            for (const Run& r : runs_) {
                r.texture->bind(0);
                texturedStream_.draw(r.first, r.count);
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
