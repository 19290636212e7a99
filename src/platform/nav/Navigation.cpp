/*
 * Keeps one navigation mesh with a path query and a Detour crowd, and steers the registered agents
 * over it. The mesh is built lazily: a change of surfaces sets dirty, and the next call through
 * ensureMesh rebuilds. Destinations are planned at once and written straight into the crowd
 * agent's corridor. Each frame then sets the speed limits, steps the crowd and copies positions
 * back to the objects. Crowd indices die with their crowd, so slots fall back to -1 and are placed
 * again on next use.
 */
#include "platform/nav/Navigation.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathQueue.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace bl {

// One per registered agent, owned by Impl::agents. NavAgent::slot_ and the crowd's userData point
// at it, so it lives on the heap, where growth of the vector does not move it.
struct AgentSlot {
    NavAgent* a = nullptr;
    GameObject* obj = nullptr;
    // -1 means not in the crowd; ready() and frame() then try to place the agent.
    int idx = -1;  // crowd slot
    bool hasPath = false, partial = false, arrived = false;
    Vec3 target;  // as asked
    Vec3 dest;    // where the path ends
    // The object's position as last set from here. A different position in the next frame means
    // other code moved the object.
    Vec3 lastWritten;
    // The values last handed to the crowd, compared each frame so that parameters are sent only on
    // a change.
    float speed = 0, accel = 0, radius = 0, height = 0, topSpeed = 0;
    // Placing is retried each frame, so this limits the complaint to one per slot. Disabling and
    // enabling the agent makes a new slot and allows another.
    bool offMeshLogged = false;
    bool avoid = true;
};

namespace {

constexpr int kMaxAgents = 256;
constexpr int kMaxPath = 256;
constexpr int kMaxNodes = 4096;
// Within this of the end of its path an agent has arrived.
constexpr float kArrival = 0.05f;

struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// Relies on x, y and z being three floats in a row. The pointer is good only as long as the vector
// it came from.
const float* f3(const Vec3& v) { return &v.x; }
Vec3 v3(const float* f) { return {f[0], f[1], f[2]}; }

// The walk starts at the object itself, so an agent's own collider counts as well as those of its
// children.
bool hasAgentAbove(const GameObject* o) {
    for (const GameObject* p = o; p; p = p->parent())
        if (p->GetComponent<NavAgent>()) return true;
    return false;
}

}  // namespace

struct Navigation::Impl {
    Engine* engine = nullptr;
    std::vector<NavigationMesh*> surfaces;
    std::vector<std::unique_ptr<AgentSlot>> agents;
    NavMeshPtr mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    // Declared after query and mesh because members are destroyed in reverse: the crowd and the
    // query go before the mesh they point into.
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    dtQueryFilter filter;
    bool dirty = true;
    float crowdRadius = 0;
    int polygons = 0;
    double buildMs = 0;
    // Kept for every plan, at their largest from the start: planning allocates nothing.
    std::vector<dtPolyRef> pathBuf = std::vector<dtPolyRef>(kMaxPath);
    std::vector<float> cornerBuf = std::vector<float>(kMaxPath * 3);

    void log(const std::string& m) {
        if (engine) engine->log().error(m);
    }

    // ------------------------------------------------------------------ the mesh

    void dropMesh() {
        // Users go before what they use: both the crowd and the query hold pointers to the mesh.
        crowd.reset();
        query.reset();
        mesh.reset();
        polygons = 0;
        for (auto& s : agents) s->idx = -1;
    }

    bool install(NavMeshBuilder::Result r) {
        // The old mesh goes even when the new build failed, so after a failure there is no mesh
        // and agents stand still until another build succeeds.
        dropMesh();
        buildMs = r.milliseconds;
        if (!r.mesh) {
            log("navigation mesh: " + r.error);
            return false;
        }
        mesh = std::move(r.mesh);
        polygons = r.polygons;
        query.reset(dtAllocNavMeshQuery());
        if (!query || dtStatusFailed(query->init(mesh.get(), kMaxNodes))) {
            log("navigation mesh: the path query could not be set up");
            dropMesh();
            return false;
        }
        makeCrowd();
        return true;
    }

    void makeCrowd() {
        crowd.reset(dtAllocCrowd());
        // The crowd is sized for its largest agent. Starting at 2 means that agents up to that
        // radius never force a new crowd later.
        crowdRadius = 2.0f;
        for (auto& s : agents) crowdRadius = std::max(crowdRadius, s->a->radius);
        if (!crowd || !crowd->init(kMaxAgents, crowdRadius, mesh.get())) {
            log("navigation: the agent crowd could not be set up");
            crowd.reset();
            return;
        }
        // Changes a copy of preset 0, the one params() selects for each agent through
        // obstacleAvoidanceType.
        dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(0);
        p.velBias = 0.5f;
        p.adaptiveDivs = 5;
        p.adaptiveRings = 2;
        p.adaptiveDepth = 2;
        crowd->setObstacleAvoidanceParams(0, &p);
        // Indices from the previous crowd mean nothing in the new one.
        for (auto& s : agents) s->idx = -1;
    }

    void gather(std::vector<Vec3>& verts, std::vector<int>& tris, int layerMask) const {
        for (Collider* c : engine->FindObjectsOfType<Collider>()) {
            // The mesh is a snapshot of standing geometry. Movers, enabled rigid bodies and agents
            // are left out, as each would leave a hole where it happened to be during the build.
            if (c->isTrigger || c->isMover()) continue;
            const GameObject* o = c->gameObject();
            // The & 31 keeps the shift in range, and the unsigned cast shifts in zeros. A mask of
            // 5 takes layers 0 and 2; -1 takes all 32.
            if (!((static_cast<unsigned>(layerMask) >> (o->layer & 31)) & 1u)) continue;
            if (RigidBody* rb = o->GetComponent<RigidBody>(); rb && rb->enabled()) continue;
            if (hasAgentAbove(o)) continue;
            c->AppendWorldTriangles(verts, tris);
        }
    }

    bool buildFromScene() {
        // Cleared before the build, so a scene that yields no mesh is not rebuilt on each call. A
        // surface change or Rebuild sets it again.
        dirty = false;
        NavMeshSettings s;
        int mask = -1;
        // The surface added first decides settings and layers for the whole mesh. Without one, the
        // defaults and all layers apply.
        if (!surfaces.empty()) {
            s = surfaces.front()->settings();
            mask = surfaces.front()->layerMask;
        }
        std::vector<Vec3> verts;
        std::vector<int> tris;
        gather(verts, tris, mask);
        return install(NavMeshBuilder::Build(verts, tris, s));
    }

    bool ensureMesh() {
        if (dirty && engine) buildFromScene();
        // The crowd is made last, so having one implies that the mesh and the query exist too.
        return crowd != nullptr;
    }

    // ------------------------------------------------------------------ queries

    dtPolyRef nearest(Vec3 p, const float* ext, Vec3& onMesh) const {
        dtPolyRef ref = 0;
        float pt[3];
        // Detour reports success with a zero reference when the box holds no polygon, so both are
        // tested. On failure onMesh keeps its old value.
        if (dtStatusFailed(query->findNearestPoly(f3(p), ext, &filter, &ref, pt)) || !ref) return 0;
        onMesh = v3(pt);
        return ref;
    }

    // Nearest with growing search boxes: first close to the point, then far around it.
    dtPolyRef nearestAround(Vec3 p, float radius, float height, Vec3& onMesh) const {
        // These are half sizes: radius 0.5 and height 2 search 2 units sideways and 4 up and down.
        // The small box spares most calls the far larger search below.
        const float near[3] = {radius * 2 + 1, height + 2, radius * 2 + 1};
        if (dtPolyRef r = nearest(p, near, onMesh)) return r;
        const float far[3] = {50, 50, 50};
        return nearest(p, far, onMesh);
    }

    // Plans into pathBuf: its first `count` polygons are the path.
    bool plan(dtPolyRef startRef, Vec3 startPos, Vec3 target, int& count, Vec3& end, bool& partial) {
        Vec3 endPt;
        dtPolyRef endRef = nearestAround(target, 0.5f, 2.0f, endPt);
        if (!endRef || !startRef) return false;
        int n = 0;
        // The status is not needed: findPath yields the polygons leading closest to the end when
        // the end is out of reach.
        query->findPath(startRef, endRef, f3(startPos), f3(endPt), &filter, pathBuf.data(), &n, kMaxPath);
        if (n <= 0) return false;
        count = n;
        const dtPolyRef last = pathBuf[static_cast<size_t>(n - 1)];
        // A path that stops in another polygon is partial, whether the way is blocked or the
        // search ran out of nodes or buffer. The end then moves to the point of that last polygon
        // nearest the target.
        partial = last != endRef;
        if (partial) {
            float c[3];
            query->closestPointOnPoly(last, f3(endPt), c, nullptr);
            endPt = v3(c);
        }
        end = endPt;
        return true;
    }

    // ------------------------------------------------------------------ agents

    AgentSlot* slotOf(const NavAgent& a) const { return a.slot_; }

    // Also records the component's values in the slot and resets topSpeed and avoid to their
    // unrestricted state. A caller that wants braking or no avoidance must set them again
    // afterwards, as frame() does.
    dtCrowdAgentParams params(AgentSlot& s) const {
        NavAgent& a = *s.a;
        dtCrowdAgentParams p;
        std::memset(&p, 0, sizeof(p));
        p.radius = std::max(a.radius, 0.01f);
        p.height = std::max(a.height, 0.01f);
        p.maxAcceleration = std::max(a.acceleration, 0.0f);
        p.maxSpeed = std::max(a.speed, 0.0f);
        // Both ranges grow with the agent: a radius of 0.5 gives 6 and 15 units.
        p.collisionQueryRange = p.radius * 12.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = 0;
        p.queryFilterType = 0;
        p.userData = &s;
        // Stored unclamped, because frame() compares it with the raw field. A clamped copy of a
        // negative speed would differ each frame.
        s.speed = a.speed;
        s.topSpeed = p.maxSpeed;
        s.avoid = true;
        s.accel = a.acceleration;
        s.radius = a.radius;
        s.height = a.height;
        return p;
    }

    void writeObject(AgentSlot& s, Vec3 onMesh) {
        s.obj->setPosition(onMesh + Vec3{0, s.a->baseOffset, 0});
        // Read back instead of reusing the computed value, so rounding in the object's transform
        // is not mistaken for a move by code.
        s.lastWritten = s.obj->position();
    }

    // Puts the agent into the crowd at the mesh point nearest its object.
    bool place(AgentSlot& s, const Vec3* at = nullptr) {
        // The slot must not be in the crowd already, or its old crowd entry would be left behind.
        // Callers check idx or call unplace first.
        if (!crowd) return false;
        // makeCrowd takes the largest radius among registered agents, so this one fits afterwards.
        if (s.a->radius > crowdRadius) {
            makeCrowd();
            if (!crowd) return false;
        }
        // Takes the offset off before the search, and writeObject adds it again: with baseOffset 1
        // an object at height 3 is looked up at 2.
        Vec3 p = at ? *at : s.obj->position() - Vec3{0, s.a->baseOffset, 0};
        Vec3 onMesh;
        if (!nearestAround(p, s.a->radius, s.a->height, onMesh)) {
            if (!s.offMeshLogged) log("navigation agent \"" + s.obj->name() + "\" is not near the navigation mesh");
            s.offMeshLogged = true;
            return false;
        }
        dtCrowdAgentParams ap = params(s);
        int idx = crowd->addAgent(f3(onMesh), &ap);
        // Negative when all kMaxAgents places are taken.
        if (idx < 0) {
            if (!s.offMeshLogged) log("navigation agent \"" + s.obj->name() + "\": too many agents");
            s.offMeshLogged = true;
            return false;
        }
        s.idx = idx;
        writeObject(s, onMesh);
        return true;
    }

    void unplace(AgentSlot& s) {
        if (crowd && s.idx >= 0) crowd->removeAgent(s.idx);
        s.idx = -1;
    }

    // Must succeed before s.idx is used on the crowd: it builds a mesh if one is due and adds the
    // agent if it is not in yet.
    bool ready(AgentSlot& s) {
        if (!ensureMesh()) return false;
        if (s.idx < 0 && !place(s)) return false;
        return true;
    }

    bool setDestination(AgentSlot& s, Vec3 target) {
        if (!ready(s)) return false;
        dtCrowdAgent* ag = crowd->getEditableAgent(s.idx);
        // Allowed only on a complete path still being walked. The 0.5 is measured from the last
        // accepted target, which moves along, so a target creeping a little each frame can be
        // followed without a full search.
        if (s.hasPath && !s.arrived && !s.partial && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
            Distance(target, s.target) < 0.5f) {
            // A small move of the target: slide the end of the path along the surface.
            if (ag->corridor.moveTargetPosition(f3(target), query.get(), &filter)) {
                // The corridor's end has moved, so the crowd's target and the steering corners are
                // brought in line now; remaining() may read them before the next crowd step.
                ag->targetRef = ag->corridor.getLastPoly();
                dtVcopy(ag->targetPos, ag->corridor.getTarget());
                ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                                        DT_CROWDAGENT_MAX_CORNERS, query.get(), &filter);
                s.target = target;
                s.dest = v3(ag->corridor.getTarget());
                return true;
            }
        }
        int count = 0;
        Vec3 end;
        bool partial = false;
        // Starts from the polygon and position the crowd already holds, so no search for the start
        // is needed. When planning fails, the current path is left as it was.
        if (!plan(ag->corridor.getFirstPoly(), v3(ag->npos), target, count, end, partial)) return false;
        // The corridor takes its own copy of the polygons, which frees pathBuf for the next plan.
        ag->corridor.setCorridor(f3(end), pathBuf.data(), count);
        // Drops the cached walls around the agent so that they are gathered anew.
        ag->boundary.reset();
        ag->partial = partial;
        ag->targetRef = pathBuf[static_cast<size_t>(count - 1)];
        dtVcopy(ag->targetPos, f3(end));
        // With no queued request and a valid target state, the crowd steers along this corridor
        // from its next step instead of planning one itself.
        ag->targetPathqRef = DT_PATHQ_INVALID;
        ag->targetReplan = false;
        ag->targetReplanTime = 0;
        ag->targetState = DT_CROWDAGENT_TARGET_VALID;
        ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                                DT_CROWDAGENT_MAX_CORNERS, query.get(), &filter);
        s.hasPath = true;
        s.partial = partial;
        s.arrived = false;
        s.target = target;
        s.dest = end;
        return true;
    }

    // The length of the path left, through the corners the crowd steers by (exact once the
    // end is among them; before that the last stretch is counted straight).
    float remaining(const AgentSlot& s) const {
        if (!s.hasPath || s.arrived || s.idx < 0 || !crowd) return 0.0f;
        const dtCrowdAgent* ag = crowd->getAgent(s.idx);
        // Without a valid target the corners are leftovers and say nothing about a distance.
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return 0.0f;
        Vec3 at = v3(ag->npos);
        float len = 0;
        for (int i = 0; i < ag->ncorners; ++i) {
            Vec3 c = v3(&ag->cornerVerts[i * 3]);
            // Example: from (0, 0, 0) with corners at (3, 0, 0) and (3, 0, 4), the second being
            // the end, the sum is 3 + 4 = 7.
            len += Distance(at, c);
            at = c;
        }
        if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
            len += Distance(at, v3(ag->corridor.getTarget()));
        return len;
    }

    // Straight-line distance to the end of the path (a lower bound of the path length).
    float crowFlight(const AgentSlot& s) const {
        // Needs an agent that is in the crowd; callers have ruled out idx -1.
        const dtCrowdAgent* ag = crowd->getAgent(s.idx);
        return Distance(v3(ag->npos), v3(ag->corridor.getTarget()));
    }

    void frame(float dt) {
        if (agents.empty() || !ensureMesh()) return;
        for (auto& sp : agents) {
            AgentSlot& s = *sp;
            if (s.idx < 0) {
                // Skips only the tuning below: an agent placed here takes part in this frame's
                // crowd step.
                place(s);
                continue;
            }
            if (Distance(s.obj->position(), s.lastWritten) > 1e-4f) {
                // Moved by code: the agent goes there and carries on toward its target.
                bool resume = s.hasPath && !s.arrived;
                // The agent is taken out and added again at the new spot. That loses its corridor,
                // hence the new plan from s.target.
                unplace(s);
                if (place(s) && resume) setDestination(s, s.target);
                continue;
            }
            NavAgent& a = *s.a;
            // Brakes in time to stop at the end of the path: no faster than the speed from
            // which the acceleration can still stop it within the distance left.
            float topSpeed = std::max(a.speed, 0.0f);
            if (s.hasPath && !s.arrived && a.acceleration > 0) {
                // With speed 3.5 and acceleration 8, stopping takes 12.25 / 16 = 0.77 units.
                float stopDist = topSpeed * topSpeed / (2.0f * a.acceleration);
                float d = crowFlight(s);
                // If even the straight line is longer than this, the path is too, and adding up
                // its corners can be skipped.
                if (d < stopDist + a.stoppingDistance + 0.5f) {
                    float left = std::max(remaining(s) - a.stoppingDistance, 0.0f);
                    // With 0.25 units left and acceleration 8 the limit is sqrt(2 * 8 * 0.25) = 2.
                    // The floor of 0.2 keeps the agent creeping, as the root tends to 0 before the
                    // end is reached.
                    topSpeed = std::min(topSpeed, std::max(std::sqrt(2.0f * a.acceleration * left), 0.2f));
                }
            }
            // On the last stretch obstacle avoidance is off: it keeps agents a radius away from
            // the mesh border and so short of ends that lie on it.
            bool avoid = !(s.hasPath && !s.arrived && crowFlight(s) < 2.0f * a.radius + 0.5f);
            // topSpeed and avoid are compared with what was last sent, so a braking agent is
            // updated as its limit falls and a cruising one is left alone.
            if (a.speed != s.speed || a.acceleration != s.accel || a.radius != s.radius || a.height != s.height ||
                topSpeed != s.topSpeed || avoid != s.avoid) {
                dtCrowdAgentParams p = params(s);
                // params() filled in full speed and avoidance; both are replaced here, in the
                // parameters and in the slot.
                p.maxSpeed = topSpeed;
                if (!avoid) p.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
                s.topSpeed = topSpeed;
                s.avoid = avoid;
                crowd->updateAgentParameters(s.idx, &p);
            }
        }
        // With dt at 0 nothing moves, but arrival is still checked and positions are still
        // written.
        if (dt > 0) crowd->update(dt, nullptr);
        for (auto& sp : agents) {
            AgentSlot& s = *sp;
            if (s.idx < 0) continue;
            dtCrowdAgent* ag = crowd->getEditableAgent(s.idx);
            float stopAt = std::max(s.a->stoppingDistance, kArrival);
            // The cheap straight distance is tested first. The path length must be short too, or
            // an end just behind a thin wall would count as reached.
            if (s.hasPath && !s.arrived && crowFlight(s) <= stopAt && remaining(s) <= stopAt) {
                // Arrived: stop here.
                s.arrived = true;
                // Clearing the target alone would let the agent coast, so its velocities are
                // zeroed as well. hasPath stays set, so the destination can still be read after
                // arrival.
                crowd->resetMoveTarget(s.idx);
                dtVset(ag->vel, 0, 0, 0);
                dtVset(ag->nvel, 0, 0, 0);
                dtVset(ag->dvel, 0, 0, 0);
            }
            writeObject(s, v3(ag->npos));
            NavAgent& a = *s.a;
            Vec3 flat{ag->vel[0], 0, ag->vel[2]};
            // Speeds of 0.01 or less do not turn the object: their direction is mostly noise, and
            // a zero vector has none.
            if (a.updateRotation && dt > 0 && flat.sqrMagnitude() > 1e-4f) {
                Quat want = LookRotation(flat.normalized());
                // At 120 degrees per second a frame of 0.02 s turns it by at most 2.4 degrees.
                s.obj->setRotation(RotateTowards(s.obj->rotation(), want, a.angularSpeed * dt));
            }
        }
    }
};

// ====================================================================== Navigation

Navigation::Navigation() : impl_(std::make_unique<Impl>()) {}

// Agents still registered lose their pointers, so their later calls and their destructors do not
// reach into a destroyed system.
Navigation::~Navigation() {
    for (auto& s : impl_->agents) {
        s->a->nav_ = nullptr;
        s->a->slot_ = nullptr;
    }
}

// Creates the system on first use and gives it the engine, without which ensureMesh cannot gather
// a scene.
Navigation& Navigation::Of(Engine& e) {
    Navigation& n = e.systemOrCreate<Navigation>();
    n.impl_->engine = &e;
    return n;
}

void Navigation::PreFrame(Engine& e, float dt) {
    impl_->engine = &e;
    impl_->frame(dt);
}

// Builds immediately. The new crowd is empty, so ready() puts each walking agent back before its
// last target is planned again on the new mesh.
bool Navigation::Rebuild() {
    impl_->dirty = true;
    bool ok = impl_->ensureMesh();
    for (auto& s : impl_->agents)
        if (s->hasPath && !s->arrived && impl_->ready(*s)) impl_->setDestination(*s, s->target);
    return ok;
}

bool Navigation::BuildFromTriangles(const std::vector<Vec3>& verts, const std::vector<int>& tris, const NavMeshSettings& s) {
    // Keeps ensureMesh from replacing the given mesh with one from the scene. A later surface
    // change or Rebuild still does.
    impl_->dirty = false;
    return impl_->install(NavMeshBuilder::Build(verts, tris, s));
}

// Does not start a build, so it can be false while one is still due.
bool Navigation::hasMesh() const { return impl_->mesh != nullptr; }
int Navigation::polygonCount() const { return impl_->polygons; }
double Navigation::lastBuildMilliseconds() const { return impl_->buildMs; }

// A way that ends short of the target still returns true, with complete false and corners up to
// the nearest reachable point. On false the corners are empty.
bool Navigation::CalculatePath(Vec3 from, Vec3 to, NavPath& out) {
    Impl& n = *impl_;
    out.corners.clear();
    out.complete = false;
    if (!n.ensureMesh()) return false;
    Vec3 start;
    dtPolyRef startRef = n.nearestAround(from, 0.5f, 2.0f, start);
    int polys = 0;
    Vec3 end;
    bool partial = false;
    if (!n.plan(startRef, start, to, polys, end, partial)) return false;
    int count = 0;
    // The plan is a chain of polygons; this pulls a line taut through them and yields the turning
    // points, start and end included.
    n.query->findStraightPath(f3(start), f3(end), n.pathBuf.data(), polys, n.cornerBuf.data(), nullptr, nullptr,
                              &count, kMaxPath);
    for (int i = 0; i < count; ++i) out.corners.push_back(v3(&n.cornerBuf[static_cast<size_t>(i) * 3]));
    out.complete = !partial;
    return !out.corners.empty();
}

bool Navigation::SamplePosition(Vec3 p, float maxDistance, Vec3& onMesh) {
    Impl& n = *impl_;
    if (!n.ensureMesh() || !(maxDistance > 0)) return false;
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    Vec3 hit;
    // The search box reaches further at its corners than at its sides. With maxDistance 1 a point
    // at offset (1, 0, 1) is in the box but 1.41 away, and is refused.
    if (!n.nearest(p, ext, hit) || Distance(hit, p) > maxDistance) return false;
    onMesh = hit;
    return true;
}

void Navigation::addSurface(NavigationMesh& m) {
    impl_->surfaces.push_back(&m);
    impl_->dirty = true;
}

void Navigation::removeSurface(NavigationMesh& m) {
    auto& v = impl_->surfaces;
    v.erase(std::remove(v.begin(), v.end(), &m), v.end());
    impl_->dirty = true;
}

void Navigation::addAgent(NavAgent& a) {
    // Adding an agent twice keeps its first slot.
    if (a.slot_) return;
    auto s = std::make_unique<AgentSlot>();
    s->a = &a;
    s->obj = a.gameObject();
    a.slot_ = s.get();
    a.nav_ = this;
    // Not placed yet: that waits for the next frame or order, so enabling an agent builds no mesh.
    impl_->agents.push_back(std::move(s));
}

void Navigation::removeAgent(NavAgent& a) {
    AgentSlot* s = a.slot_;
    a.slot_ = nullptr;
    if (!s) return;
    // Leaves the crowd before the slot is destroyed, since the crowd agent's userData points at
    // it.
    impl_->unplace(*s);
    auto& v = impl_->agents;
    v.erase(std::remove_if(v.begin(), v.end(), [s](auto& u) { return u.get() == s; }), v.end());
}

bool Navigation::agentSetDestination(NavAgent& a, Vec3 target) {
    AgentSlot* s = a.slot_;
    return s && impl_->setDestination(*s, target);
}

bool Navigation::agentWarp(NavAgent& a, Vec3 position) {
    AgentSlot* s = a.slot_;
    if (!s || !impl_->ensureMesh()) return false;
    Vec3 onMesh;
    // Looks for the landing point before touching anything, so a failed warp leaves the agent and
    // its path alone.
    if (!impl_->nearestAround(position, a.radius, a.height, onMesh)) return false;
    impl_->unplace(*s);
    s->hasPath = s->arrived = s->partial = false;
    return impl_->place(*s, &onMesh);
}

void Navigation::agentResetPath(NavAgent& a) {
    AgentSlot* s = a.slot_;
    if (!s) return;
    if (impl_->crowd && s->idx >= 0) impl_->crowd->resetMoveTarget(s->idx);
    s->hasPath = s->arrived = s->partial = false;
}

Vec3 Navigation::agentDestination(const NavAgent& a) const {
    const AgentSlot* s = a.slot_;
    // An agent without a path counts as being where it is going.
    if (!s || !s->hasPath) return a.gameObject()->position();
    return s->dest;
}

bool Navigation::agentHasPath(const NavAgent& a) const { return a.slot_ && a.slot_->hasPath; }
bool Navigation::agentPartial(const NavAgent& a) const { return a.slot_ && a.slot_->hasPath && a.slot_->partial; }

bool Navigation::agentOnMesh(const NavAgent& a) const {
    const AgentSlot* s = a.slot_;
    if (!s || s->idx < 0 || !impl_->crowd) return false;
    // Being in the crowd is not enough: the crowd marks an agent invalid when it finds no polygon
    // under it.
    return impl_->crowd->getAgent(s->idx)->state == DT_CROWDAGENT_STATE_WALKING;
}

float Navigation::agentRemaining(const NavAgent& a) const {
    const AgentSlot* s = a.slot_;
    return s ? impl_->remaining(*s) : 0.0f;
}

Vec3 Navigation::agentVelocity(const NavAgent& a) const {
    const AgentSlot* s = a.slot_;
    if (!s || s->idx < 0 || !impl_->crowd) return {};
    return v3(impl_->crowd->getAgent(s->idx)->vel);
}

}  // namespace bl
