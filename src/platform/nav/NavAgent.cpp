/*
 * Passes orders and queries on to the Navigation system that OnEnable looks up. The component
 * holds only its tuning fields and two pointers; path and crowd state live in the slot that
 * Navigation attaches. Until the first OnEnable nav_ is null, and the queries answer zero or
 * false.
 */
#include "platform/nav/NavAgent.h"

#include "platform/Engine.h"
#include "platform/nav/Navigation.h"

namespace bl {

bool NavAgent::SetDestination(Vec3 target) {
    // OnDisable leaves nav_ set, so it is the enabled check that makes a disabled agent refuse
    // orders.
    if (!isActiveAndEnabled() || !nav_) return false;
    return nav_->agentSetDestination(*this, target);
}

bool NavAgent::Warp(Vec3 position) {
    if (!isActiveAndEnabled() || !nav_) return false;
    return nav_->agentWarp(*this, position);
}

void NavAgent::ResetPath() {
    if (nav_) nav_->agentResetPath(*this);
}

// With nav_ set but no path, this gives the object's own position.
Vec3 NavAgent::destination() const { return nav_ ? nav_->agentDestination(*this) : Vec3{}; }
bool NavAgent::hasPath() const { return nav_ && nav_->agentHasPath(*this); }
bool NavAgent::pathPending() const { return false; }
bool NavAgent::isPathPartial() const { return nav_ && nav_->agentPartial(*this); }
bool NavAgent::isOnNavMesh() const { return nav_ && nav_->agentOnMesh(*this); }
float NavAgent::remainingDistance() const { return nav_ ? nav_->agentRemaining(*this) : 0.0f; }
Vec3 NavAgent::velocity() const { return nav_ ? nav_->agentVelocity(*this) : Vec3{}; }

void NavAgent::OnEnable() {
    nav_ = &Navigation::Of(engine());
    nav_->addAgent(*this);
}

void NavAgent::OnDisable() {
    if (nav_) nav_->removeAgent(*this);
}

NavAgent::~NavAgent() {
    // After OnDisable this second removal does nothing, because removeAgent returns when slot_ is
    // already null.
    if (nav_) nav_->removeAgent(*this);
}

void NavAgent::Describe(TypeBuilder<NavAgent>& t) {
    t.field("speed", &NavAgent::speed)
        .field("acceleration", &NavAgent::acceleration)
        .field("angularSpeed", &NavAgent::angularSpeed)
        .field("stoppingDistance", &NavAgent::stoppingDistance)
        .field("radius", &NavAgent::radius)
        .field("height", &NavAgent::height)
        .field("baseOffset", &NavAgent::baseOffset)
        .field("updateRotation", &NavAgent::updateRotation)
        .op("ResetPath", &NavAgent::ResetPath);
}

BL_REGISTER(NavAgent)

}  // namespace bl
