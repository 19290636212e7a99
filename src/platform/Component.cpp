/*
 * Forwards a component's timing and routine requests to the engine of its owning object, adding
 * the checks that decide whether a request counts. Starting or scheduling needs a live owner,
 * while stopping and cancelling need only an owner with an engine. Calls by name go through the
 * type's registered descriptors.
 */
#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace bl {

const TypeInfo& Component::StaticType() {
    static TypeInfo* info = &Registry::get().add("Component");
    return *info;
}

// Needs an attached owner; the methods below test owner_ before they call this.
Engine& Component::engine() const { return *owner_->engine(); }
const std::string& Component::name() const { return owner_->name(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && created_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    // Setting the same value again must not run the enable or disable hooks a second time.
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_ && owner_->live_) owner_->engine()->onComponentEnabled(this, on);
}

void Component::StartRoutine(Routine r, const std::string& name) {
    if (!owner_ || !owner_->live_ || !owner_->activeInHierarchy() || destroyed_) return;
    engine().startRoutine(this, std::move(r), name);
}

void Component::StartRoutine(const std::string& name, const Arg& arg) {
    // The name is looked up before the owner's state is tested, so an undeclared name is logged
    // even on an inactive object.
    const RoutineDesc* d = type().findRoutine(name);
    if (!d) {
        if (owner_ && owner_->engine())
            engine().log().error("no routine \"" + name + "\" on " + type().name + " of \"" + owner_->name() + "\"");
        return;
    }
    if (!owner_ || !owner_->live_ || !owner_->activeInHierarchy() || destroyed_) return;
    engine().startRoutine(this, d->make(*this, arg), name);
}

void Component::StopRoutine(const std::string& name) {
    if (owner_ && owner_->engine()) engine().stopRoutines(this, &name);
}

void Component::StopAllRoutines() {
    if (owner_ && owner_->engine()) engine().stopRoutines(this, nullptr);
}

void Component::Invoke(const std::string& op, float delay) {
    if (owner_ && owner_->live_) engine().invoke(this, op, delay, -1.0f);
}
void Component::InvokeRepeating(const std::string& op, float firstDelay, float interval) {
    // The engine takes a negative interval as a single call, so it is raised to 0 to keep the call
    // repeating.
    if (owner_ && owner_->live_) engine().invoke(this, op, firstDelay, interval < 0 ? 0 : interval);
}
void Component::CancelInvoke(const std::string& op) {
    if (owner_ && owner_->engine()) engine().cancelInvoke(this, &op);
}
bool Component::IsInvoking(const std::string& op) const {
    return owner_ && owner_->engine() && owner_->engine()->isInvoking(this, op);
}

bool Component::CallOp(const std::string& op, const Arg& arg) {
    const OpDesc* d = type().findOp(op);
    if (!d) return false;
    d->call(*this, arg);
    return true;
}

}  // namespace bl
