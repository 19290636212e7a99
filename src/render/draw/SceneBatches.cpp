/*
 * Sorts renderers into three ways of being drawn: transparent, streamed again each frame, or
 * merged into a ground cell's buffer once they have been still long enough. track() refreshes a
 * renderer's Item and picks its way, emit() turns an Item into world-space triangles, and
 * rebuildCell() gathers a cell's members through emit() and uploads them. Leaving a cell marks it
 * dirty, because its buffer still holds the old triangles. The uncut and roofless sets must be
 * filled before track() runs, since it reads them to decide.
 */
#include "render/draw/SceneRenderer.h"

// Keeping track of the renderers: each one's placement and colours hashed every frame, still
// ones merged into the batch cells of the ground grid, and the vertices emitted in world space.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "render/draw/SceneHelpers.h"

namespace bl {

using namespace scenedraw;

// Multiplies local placements up the parent chain and remembers each result, so siblings share
// their parent's work. A cached matrix is returned as it is, so the cache has to be emptied before
// moved objects are looked up again. track() holds one returned reference while asking for bones,
// so insertions must not invalidate earlier entries.
const Mat4& SceneRenderer::worldOf(const GameObject* o) {
    auto it = worldCache_.find(o);
    if (it != worldCache_.end()) return it->second;
    Mat4 local = Mat4::TRS(o->localPosition, o->localRotation, o->localScale);
    Mat4 w = o->parent() ? worldOf(o->parent()) * local : local;
    return worldCache_.emplace(o, w).first->second;
}

// Takes one renderer for this frame: finds its mesh and material, hashes what affects its look,
// and compares that with the last hash to tell whether it stood still. A renderer without a usable
// mesh returns before any Item is made or updated.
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
    // An empty mesh has to stop here: the sampling below computes vc - 1, which would wrap around
    // for no vertices.
    if (mesh->vertices.empty() || mesh->triangles.size() < 3) return;

    Item& it = items_[c];
    if (it.ref.get() != c) {  // new, or a new component at a destroyed one's address
        // The reset below forgets the cell number, so the address must leave that cell's list
        // first, or it would stay there under the new component.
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
    // Unlit materials get black emission, whatever property they carry.
    Color emission = (mat && !unlit && mat->HasProperty("_EmissionColor")) ? mat->GetColor("_EmissionColor") : Color::black();

    Hasher h;
    h.add(world.m);
    const Mesh* mp = mesh.get();
    h.add(mp);
    // The sampled vertices are spread evenly from first to last: a mesh of 31 gives 0, 2, 4 and so
    // on up to 30. Meshes with fewer than 16 repeat some.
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
            // A missing bone keeps its slot, so bone indices stay aligned; the flag tells emit()
            // to place its vertices by the object instead.
            it.boneValid[b] = bo != nullptr;
            it.bones[b] = bo ? worldOf(bo) : Mat4{};
            h.add(it.bones[b].m);
        }
    }
    // Any change restarts the still count and takes the renderer out of its cell, where its
    // triangles lie at the old place. It is then streamed, or drawn as transparent, until it has
    // been still long enough again.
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
        // The cap keeps the counter from overflowing on something that never moves.
        ++it.still;
    }
    it.seen = frame_;
    it.mesh = mesh;
    it.world = world;
    it.color = color;
    it.emission = emission;
    it.unlit = unlit;
    it.uncut = uncut_.count(o) > 0;
    const auto roof = roofless_.find(o);
    // 1e30 means no height limit; the tests against 1e29 tell it apart from a real roof height.
    it.cutAbove = roof == roofless_.end() ? 1e30f : roof->second;
    // Drawn whole or without its roof: kept out of the batches, whose triangles a cut may reach
    // and which hold every triangle.
    const bool streamOnly = it.uncut || it.cutAbove < 1e29f;
    if (streamOnly && it.cell != kNoCell) {
        auto cit = cells_.find(it.cell);
        if (cit != cells_.end()) {
            auto& mem = cit->second.members;
            mem.erase(std::remove(mem.begin(), mem.end(), c), mem.end());
            cit->second.dirty = true;
        }
        it.cell = kNoCell;
    }
    if (it.cell != kNoCell) return;  // batched and unchanged

    Vec3 lmn, lmx;
    // Reached only by renderers outside a cell; a batched one keeps the bounds computed when it
    // joined, which its unchanged signature keeps valid.
    boundsOf(*mesh, lmn, lmx);
    transformBounds(world, lmn, lmx, it.bmin, it.bmax);
    // Thin pieces are kept apart from the rest in a cell: rebuildCell() puts them after the others
    // and leaves them out of the casters' bounds.
    it.flat = !skin && it.bmax.y - it.bmin.y < 0.1f;
    if (skin) {  // bones may carry parts away from the object: widen by the bones' spread
        for (size_t b = 0; b < it.bones.size(); ++b) {
            if (!it.boneValid[b]) continue;
            // Elements 12 to 14 hold the bone's position; the box grows to reach one unit around
            // it on each axis.
            Vec3 p{it.bones[b].m[12], it.bones[b].m[13], it.bones[b].m[14]};
            it.bmin = {std::min(it.bmin.x, p.x - 1), std::min(it.bmin.y, p.y - 1), std::min(it.bmin.z, p.z - 1)};
            it.bmax = {std::max(it.bmax.x, p.x + 1), std::max(it.bmax.y, p.y + 1), std::max(it.bmax.z, p.z + 1)};
        }
    }
    if (color.a < 0.999f) {
        // The lists hold pointers into items_, so that container must keep its entries in place
        // while more renderers are tracked.
        transparent_.push_back(&it);
    } else if (it.still >= options.stillFrames && !streamOnly) {
        Vec3 mid = (it.bmin + it.bmax) * 0.5f;
        // A cell size of 1 or less becomes 1, which also rules out dividing by zero.
        float cs = options.cellSize > 1 ? options.cellSize : 1;
        int64_t cx = static_cast<int64_t>(std::floor(mid.x / cs)), cz = static_cast<int64_t>(std::floor(mid.z / cs));
        // Packs both cell coordinates into one number, cx in the high half. With cells of 32, a
        // middle at x 70 and z -10 gives cx 2 and cz -1; without the mask the negative cz would
        // spread its sign bits over cx.
        int64_t key = (cx << 32) ^ (cz & 0xffffffffll);
        Cell& cell = cells_[key];
        cell.members.push_back(c);
        // From this frame the renderer is in neither of the other lists, so the cell must be
        // rebuilt before drawing or the object would be missing.
        cell.dirty = true;
        it.cell = key;
    } else {
        streamed_.push_back(&it);
    }
}

// Appends one Item's vertices and indices to the given buffers, leaving what is already there.
// Positions, normals and colours are finished here, in world space, so many objects can share a
// buffer. Indices are shifted by the vertex count found on entry.
void SceneRenderer::emit(Item& it, std::vector<WorldVertex>& out, std::vector<uint32_t>& idx) {
    const Mesh& m = *it.mesh;
    const size_t n = m.vertices.size();
    const bool hasN = m.normals.size() == n, hasC = m.colors.size() == n;
    const uint32_t base = static_cast<uint32_t>(out.size());
    const Mat4 nm = it.world.normalMatrix();
    const uint8_t er = unorm(it.emission.r), eg = unorm(it.emission.g), eb = unorm(it.emission.b);
    const uint8_t flag = it.unlit ? 255 : 0;
    out.resize(out.size() + n);
    // Taken after the resize, which may move the storage.
    WorldVertex* v = out.data() + base;

    if (it.kind == Kind::Skinned) {
        // Returns -1 for a vertex with no bone, an index out of range or a missing bone; those
        // follow the object's own placement.
        auto boneOf = [&](size_t i) -> int {
            if (i >= m.boneIndices.size()) return -1;
            int b = m.boneIndices[i];
            return (b >= 0 && static_cast<size_t>(b) < it.bones.size() && it.boneValid[b]) ? b : -1;
        };
        // The pose at the first emit with a mesh serves as its bind pose. A vertex at x 6 with its
        // bone at x 5 is stored as 1, so when the bone moves to x 9 it is drawn at 10. Another
        // mesh or vertex count binds afresh.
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
        // Worked out once per bone rather than once per vertex.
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
            // A mesh whose normals don't match its vertex count is lit as if it faced straight up.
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
    // One or two indices left over at the end are ignored.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        int a = t[i], b = t[i + 1], c = t[i + 2];
        // An index outside the mesh would point into another object's vertices or past the buffer,
        // so the whole triangle is dropped.
        if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
            static_cast<size_t>(c) >= n)
            continue;
        // One corner above the limit is enough to drop the triangle: with a limit of 5, corner
        // heights 3, 4 and 6 leave it out.
        if (it.cutAbove < 1e29f && std::max({v[a].py, v[b].py, v[c].py}) > it.cutAbove) continue;
        idx.push_back(base + static_cast<uint32_t>(a));
        idx.push_back(base + static_cast<uint32_t>(b));
        idx.push_back(base + static_cast<uint32_t>(c));
    }
}

// Reorders a range of the scratch indices by each triangle's highest corner and appends those
// heights to `tops` in the same order, so a height can be matched to its triangle by position.
// `count` must be a multiple of three, as emit() produces.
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

// Builds a cell's geometry in the shared scratch buffers, replacing their contents, then uploads
// it. Besides the overall bounds it keeps the casters' bounds, a narrower box without wide pieces,
// and the height range of the flat ones.
void SceneRenderer::rebuildCell(Cell& cell) {
    vbuf_.clear();
    ibuf_.clear();
    cell.tops.clear();
    // The boxes start inside out, so the first member sets both ends; one that receives no member
    // stays that way and reads as empty.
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
        // Marks where the flat pieces begin. The second pass sorts from here on, so the two groups
        // never mix, and `tops` holds two rising runs rather than one.
        if (pass == 0) cell.casterIndices = ibuf_.size();
    }
    // The buffer is made on the first build and reused by later ones.
    if (!cell.buffer) cell.buffer = std::make_unique<GpuBuffer>(GpuBuffer::Format::World);
    cell.buffer->upload(vbuf_.data(), vbuf_.size() * sizeof(WorldVertex), ibuf_.data(), ibuf_.size());
    cell.vertices = vbuf_.size();
    cell.dirty = false;
}

}  // namespace bl
