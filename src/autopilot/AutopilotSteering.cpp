// How the autopilot steers to where it drives: the path, getting unstuck, and keeping clear of rivals, police cars, trees and people.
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

void Autopilot::steerTo(Engine& e, Vec3 from, Vec3 to) {
    const double now = e.timeExact();
    lapse_ = model_.Lapse(now);
    Vec3 aim = to;
    NavPath path;
    if (Navigation::Of(e).CalculatePath(from, to, path) && path.corners.size() > 1) {
        for (size_t i = 1; i < path.corners.size(); ++i) {
            if (i + 1 == path.corners.size()) break;  // the last leg heads for the target itself
            if (FlatDistance(from, path.corners[i]) > s_.cornerReached) {
                aim = path.corners[i];
                break;
            }
        }
    }
    Vec3 dir{aim.x - from.x, 0, aim.z - from.z};
    if (dir.magnitude() < 1e-3f) dir = {to.x - from.x, 0, to.z - from.z};
    dir = avoidObstacles(e, from, dir.normalized());

    // Scraping along a wall without getting anywhere: back off at an angle for a moment.
    if (watchAt_ < 0) {
        watchPos_ = from;
        watchAt_ = now;
    } else if (now - watchAt_ > s_.stuckSeconds) {
        if (FlatDistance(from, watchPos_) < 0.6f) {
            // Stuck again and again on the way to one passenger: try another one for a while.
            if (target_.get() == stuckTarget_.get()) {
                ++stuckOnTarget_;
            } else {
                stuckTarget_ = target_;
                stuckOnTarget_ = 1;
            }
            if (goal_ == Goal::Passenger && stuckOnTarget_ >= s_.stuckTriesPerTarget && target_) {
                avoid_.push_back({target_, now + s_.avoidSeconds});
                target_ = nullptr;
                stuckOnTarget_ = 0;
            }
            const float side = (backOffs_++ % 2 == 0) ? 1.0f : -1.0f;
            const Quat turn = AngleAxis(150.0f * side, Vec3::up());
            backOffDir_ = (turn * dir).normalized();
            backOffUntil_ = now + s_.backOffSeconds;
        }
        watchPos_ = from;
        watchAt_ = now;
    }
    if (now < backOffUntil_) dir = backOffDir_;
    if (CollectRiders* riders = bus_ ? bus_->GetComponent<CollectRiders>() : nullptr)
        dir = avoidRivals(e, from, dir, riders->Collected);
    // The hand follows the eye late and unsteadily, as the player model says.
    if (!model_.Stick(now, dir, dir)) {
        e.input().axisOverride["Horizontal"] = 0;
        e.input().axisOverride["Vertical"] = 0;
        return;
    }
    // Keep both axes off centre so the body turns toward the motion too.
    float h = dir.x, v = dir.z;
    if (h == 0) h = 1e-3f;
    if (v == 0) v = 1e-3f;
    setStick(e, h, v);
}

// ---- Rival buses ----

Vec3 Autopilot::SteerClearOfRivals(Vec3 from, Vec3 dir, int carried, const std::vector<std::pair<Vec3, int>>& rivals,
                                   float clearance) {
    Vec3 out = dir;
    bool bent = false;
    for (const auto& [at, load] : rivals) {
        const bool wouldLose = load > carried || (carried > 0 && load == carried);
        if (!wouldLose) continue;
        const float d = FlatDistance(from, at);
        if (d >= clearance || d < 1e-3f) continue;
        const Vec3 away = Vec3{from.x - at.x, 0, from.z - at.z} * (1.0f / d);
        const float weight = 2.0f * (clearance - d) / clearance;
        out = out + away * weight;
        bent = true;
    }
    if (!bent) return dir;
    out.y = 0;
    return out.magnitude() < 1e-3f ? Vec3{-dir.z, 0, dir.x} : out.normalized();
}

Vec3 Autopilot::avoidRivals(Engine& e, Vec3 from, Vec3 dir, int carried) const {
    std::vector<std::pair<Vec3, int>> rivals;
    for (GameObject* o : e.FindGameObjectsWithTag("AiBus"))
        if (const CollectRiders* r = o->GetComponent<CollectRiders>()) rivals.emplace_back(o->position(), r->Collected);
    return SteerClearOfRivals(from, dir, carried, rivals, s_.rivalClearance);
}


Vec3 Autopilot::avoidObstacles(Engine& e, Vec3 from, Vec3 dir) const {
    // Police cars are bodies the navigation mesh leaves out, so a careful driver steers round
    // them (and round trees, which it only brushes otherwise); a reckless one still avoids cars.
    // Each obstacle ahead within its clearance of the line of travel pushes the direction away
    // from its side, the more the nearer it is.
    struct Obstacle {
        Vec3 at;
        float clearance;
    };
    std::vector<Obstacle> obstacles;
    constexpr float kCarClearance = 3.4f, kTreeClearance = 2.6f, kCarLead = 3.5f;
    constexpr float kPersonClearance = 2.0f, kPersonLead = 1.0f;
    // A car is its body and the road just ahead of it, where it is about to be.
    auto addCar = [&](const GameObject* car) {
        obstacles.push_back({car->position(), kCarClearance});
        obstacles.push_back({car->position() + car->forward() * kCarLead, kCarClearance});
    };
    if (s_.avoidPolice) {
        for (MoveToWaypoint* car : e.FindObjectsOfType<MoveToWaypoint>()) addCar(car->gameObject());
        for (GameObject* chaser : e.FindGameObjectsWithTag("cop")) addCar(chaser);
    }
    // An officer on foot is solid until it has taken its place and its grace time is over (from
    // then on the bus runs it over). One that cannot reach its place stands where it stopped for
    // good, invisible to the navigation mesh: a bus heading through it would push at it for ever.
    for (PoliceShooter* officer : e.FindObjectsOfType<PoliceShooter>())
        if (!officer->Dead && !(officer->inDest && officer->CanDie))
            obstacles.push_back({officer->gameObject()->position(), kPersonClearance});
    if (!s_.reckless && !lapse_) {
        for (GameObject* t : StandingTrees(e)) obstacles.push_back({t->position(), kTreeClearance});
        // People on foot: striking a walker is an offence, and so is a burst of the chaser the
        // officers came out of. A walker is where it is and where it walks to next.
        for (Walker* w : e.FindObjectsOfType<Walker>()) {
            if (w->Dead) continue;
            const GameObject* o = w->gameObject();
            obstacles.push_back({o->position(), kPersonClearance});
            obstacles.push_back({o->position() + o->forward() * kPersonLead, kPersonClearance});
        }
    }
    const Vec3 right{dir.z, 0, -dir.x};
    const Vec3 goal = target_ ? target_->position() : from;
    Vec3 out = dir;
    for (const Obstacle& o : obstacles) {
        const Vec3 d{o.at.x - from.x, 0, o.at.z - from.z};
        const float ahead = Dot(d, dir), side = Dot(d, right);
        if (ahead <= 0 || ahead > s_.lookAhead || std::fabs(side) >= o.clearance) continue;
        if (FlatDistance(o.at, goal) < 1.0f) continue;  // what it drives to is no obstacle
        const float w = (1 - std::fabs(side) / o.clearance) * (1 - ahead / s_.lookAhead) * 1.5f;
        out = out - right * (side >= 0 ? w : -w);
    }
    out = out.normalized();
    return out.sqrMagnitude() > 0 ? out : dir;
}

}  // namespace bl
