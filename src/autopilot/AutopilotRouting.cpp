// Where the autopilot drives: passengers, rings, bananas, the car wash and trees to ram.
#include "autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "bus/CollectRiders.h"
#include "economy/Banana.h"
#include "economy/MissionsManager.h"
#include "economy/UpgradeButton.h"
#include "effects/ExplodeMesh.h"
#include "level/GameManager.h"
#include "people/DropOffRing.h"
#include "people/ManWaiting.h"
#include "people/Walker.h"
#include "platform/Engine.h"
#include "platform/nav/Navigation.h"
#include "platform/render/Material.h"
#include "platform/ui/Image.h"
#include "platform/ui/UISystem.h"
#include "police/CPICops.h"
#include "police/CopWash.h"
#include "police/MoveToWaypoint.h"
#include "police/PoliceShooter.h"

#include "autopilot/PilotGeometry.h"

namespace bl {

using namespace pilot;

// Keeps after the banana already picked until it is collected, goes inactive or takes longer than
// bananaGiveUp; only then is a new one sought. The return value is null when no banana passes
// every test, and banana_ is then null as well.
GameObject* Autopilot::bananaOnTheWay(Engine& e, Vec3 from, Vec3 to) {
    const double now = e.timeExact();
    GameObject* current = banana_.get();
    Banana* held = current ? current->GetComponent<Banana>() : nullptr;
    if (held && held->GetOnce == 0 && current->activeInHierarchy()) {
        if (now - bananaSince_ <= s_.bananaGiveUp) return current;
        // A banana given up on is remembered, or the scan below could pick the same one again at
        // once.
        bananasLeft_.push_back(banana_);
    }
    banana_ = nullptr;
    const float direct = FlatDistance(from, to);
    GameObject* best = nullptr;
    // Starts as the largest detour allowed and shrinks to that of the best banana so far, so one
    // comparison serves both as limit and as contest.
    float bestDetour = s_.bananaDetour;
    for (Banana* b : e.FindObjectsOfType<Banana>()) {
        GameObject* o = b->gameObject();
        if (b->GetOnce != 0) continue;
        if (std::any_of(bananasLeft_.begin(), bananasLeft_.end(), [&](const Ref<GameObject>& r) { return r.get() == o; }))
            continue;
        const Vec3 p = o->position();
        if (FlatDistance(from, p) > s_.bananaReach) continue;
        // The extra ground covered by going through the banana. From (0, 0) to (0, 20) by way of
        // (3, 10) is two legs of about 10.44, so the detour is about 0.88.
        const float detour = FlatDistance(from, p) + FlatDistance(p, to) - direct;
        if (detour > bestDetour) continue;
        // A careful driver: no banana whose way passes close to something breakable (a tree).
        bool clear = true;
        // The clearance is measured from the straight line to the banana, not from the navigation
        // path worked out further down.
        for (ExplodeMesh* x : e.FindObjectsOfType<ExplodeMesh>())
            if (FlatDistanceToSegment(x->gameObject()->position(), from, p) < s_.bananaClearance) {
                clear = false;
                break;
            }
        if (!clear) continue;
        // The path query comes last, so bananas ruled out by the simpler tests don't need one. A
        // path may also end short of the banana, hence the look at its last corner.
        NavPath path;
        if (!Navigation::Of(e).CalculatePath(from, p, path) || path.corners.empty() ||
            FlatDistance(path.corners.back(), p) > kTouchReach)
            continue;
        best = o;
        bestDetour = detour;
    }
    if (best) {
        banana_ = best;
        bananaSince_ = now;
    }
    return best;
}

// Narrows the waiting passengers to the nearest few in a straight line, then takes the one with
// the shortest drive. True means target_ and goal_ now name that passenger.
bool Autopilot::choosePassenger(Engine& e, Vec3 from) {
    struct Candidate {
        GameObject* obj;
        float straight;
    };
    std::vector<Candidate> list;
    const double now = e.timeExact();
    // steerTo fills avoid_ when the bus keeps getting stuck on the way to a passenger. An entry
    // counts only until its time has passed.
    auto avoided = [&](const GameObject* p) {
        for (auto& [o, until] : avoid_)
            if (o.get() == p && now < until) return true;
        return false;
    };
    for (GameObject* p : e.FindGameObjectsWithTag("WaitingMan")) {
        ManWaiting* w = p->GetComponent<ManWaiting>();
        if (w && !w->WasCollected && !avoided(p)) list.push_back({p, FlatDistance(from, p->position())});
    }
    // Equal distances keep the order in which the passengers were found. Cutting the list
    // afterwards bounds the number of path queries.
    std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) { return a.straight < b.straight; });
    if (list.size() > static_cast<size_t>(s_.candidates)) list.resize(static_cast<size_t>(s_.candidates));
    Navigation& nav = Navigation::Of(e);
    GameObject* best = nullptr;
    float bestLen = 0;
    for (const Candidate& c : list) {
        NavPath path;
        const Vec3 to = c.obj->position();
        if (!nav.CalculatePath(from, to, path) || path.corners.empty()) continue;
        if (FlatDistance(path.corners.back(), to) > kTouchReach) continue;  // cannot get near enough
        // Driving length can overturn the straight-line order: corners (3, 0) and (3, 4) from the
        // origin make 7, though the passenger is only 5 away, so one 6 away along a clear line
        // wins.
        const float len = PathLength(from, path);
        if (!best || len < bestLen) {
            best = c.obj;
            bestLen = len;
        }
    }
    // Stamped even when nobody can be reached, so it marks the last attempt rather than the last
    // success.
    chosenAt_ = e.timeExact();
    if (!best) {
        // Only a passenger target is dropped here; a target that belongs to another goal stays.
        if (goal_ == Goal::Passenger) target_ = nullptr;
        return false;
    }
    target_ = best;
    goal_ = Goal::Passenger;
    return true;
}

// Picks a ring that takes at least one rider now on the bus: the nearest such ring with
// nearestRing set, otherwise the one that takes most. On a tie the ring found first stays, and
// null means no ring is of use.
GameObject* Autopilot::chooseRing(Engine& e, const CollectRiders& riders, Vec3 from) const {
    GameObject* best = nullptr;
    int bestCount = 0;
    float bestDistance = 0;
    for (GameObject* o : e.FindGameObjectsWithTag("DropOff")) {
        DropOffRing* ring = o->GetComponent<DropOffRing>();
        Color c;
        if (!ring || !RingColour(*ring, riders, c)) continue;
        int n = 0;
        // Riders are counted from slot 1 up to and including Collected, so slot 0 is not looked
        // at. The size test keeps the index inside the vector if Collected runs ahead of it.
        for (int i = 1; i <= riders.Collected && static_cast<size_t>(i) < riders.PickedUpColor.size(); ++i)
            if (ColorEquals(riders.PickedUpColor[static_cast<size_t>(i)], c)) ++n;
        if (s_.nearestRing) {
            const float d = FlatDistance(from, o->position());
            if (n > 0 && (!best || d < bestDistance)) {
                best = o;
                bestCount = n;
                bestDistance = d;
            }
        } else if (n > bestCount) {
            best = o;
            bestCount = n;
        }
    }
    return best;
}

// Without an object the name is cleared and the position zeroed, so nothing of the previous goal
// lingers in the summary.
void Autopilot::noteGoal(const char* what, const GameObject* at) {
    sum_.goal = what;
    sum_.goalObject = at ? at->name() : std::string();
    sum_.goalAt = at ? at->position() : Vec3{};
}


// With washAtChasers at 2, a WantedProgress of 1 is refused and 2 sends the bus to the wash. Every
// refusal leaves target_ and goal_ untouched.
bool Autopilot::seekCarWash(Engine& e, Vec3) {
    if (s_.reckless || CPICops::WantedProgress < s_.washAtChasers) return false;
    CopWash* wash = e.FindObjectOfType<CopWash>();
    if (!wash) return false;
    target_ = wash->gameObject();
    goal_ = Goal::Wash;
    return true;
}

Vec3 Autopilot::WashAim(const GameObject& wash, Vec3 from) {
    // A person lines up with the wash before driving in: heading straight for its middle from
    // off its axis cuts across the pavement and pins the bus between a wall end and whatever
    // stands beside it. Off the axis, aim at a point on it out in the street before the nearer
    // entrance; lined up, drive through the middle.
    constexpr float kApproach = 10.0f;  // from the middle, past the end of the walls
    const Vec3 centre = wash.position();
    Vec3 axis = wash.forward();
    // Flattened and brought to unit length, so the dot products below are distances in the ground
    // plane.
    axis.y = 0;
    axis = axis.normalized();
    const Vec3 off{from.x - centre.x, 0, from.z - centre.z};
    // Signed, and the sign tells which entrance is nearer. With the wash at the origin facing +z
    // and the bus at (6, -20), along is -20 and lateral 6, so the aim is (0, -10).
    const float along = Dot(off, axis);
    const float lateral = std::fabs(Dot(off, Vec3{axis.z, 0, -axis.x}));
    // Within 6 of the middle the bus may be 3 off the axis instead of 2, so a small drift inside
    // doesn't send it back out. At 2.5 off it drives on when along is 4, but lines up again when
    // along is 8.
    const float allowed = std::fabs(along) < kApproach * 0.5f + 1.0f ? 3.0f : 2.0f;
    if (lateral < allowed) return centre;
    return centre + axis * (along < 0 ? -kApproach : kApproach);
}

// Stays with one tree until it has been pushed into long enough, is no longer standing or has
// taken too long, then moves to the nearest tree not yet in rammed_.
bool Autopilot::ramTree(Engine& e, Vec3 from) {
    const double now = e.timeExact();
    auto done = [&](const GameObject* t) {
        for (const auto& r : rammed_)
            if (r.get() == t) return true;
        return false;
    };
    // After another goal has taken over, target_ is no tree to carry on with, so one is picked
    // afresh and its timers restart.
    GameObject* current = goal_ == Goal::Tree ? target_.get() : nullptr;
    if (current && (!current->activeInHierarchy() || done(current))) current = nullptr;
    if (current) {
        // Set once per tree, so the push time keeps running even if the bus bounces back out of
        // reach.
        const float d = FlatDistance(from, current->position());
        // Reached (and pushed into for a moment), or not reached in time: on to the next one.
        if (d < kRamReach && ramCloseAt_ < 0) ramCloseAt_ = now;
        if ((ramCloseAt_ >= 0 && now - ramCloseAt_ > kRamPush) || now - ramSince_ > s_.ramGiveUpSeconds) {
            // Trees reached and trees given up on both land here, and neither is chosen again
            // while listed.
            rammed_.push_back(current);
            current = nullptr;
        }
    }
    if (!current) {
        // Doubles as the search radius: only a tree strictly nearer than ramReach can be taken.
        float best = s_.ramReach;
        for (GameObject* t : StandingTrees(e)) {
            const float d = FlatDistance(from, t->position());
            if (d < best && !done(t)) {
                best = d;
                current = t;
            }
        }
        if (!current) return false;
        ramSince_ = now;
        // Negative means not reached yet. Without this reset the new tree would inherit the old
        // contact time and be dropped on the next call.
        ramCloseAt_ = -1;
    }
    target_ = current;
    goal_ = Goal::Tree;
    return true;
}

}  // namespace bl
