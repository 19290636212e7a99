#include "render/audio/GameSignals.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/TypeInfo.h"
#include "platform/render/LineRenderer.h"

namespace bl {

namespace {

const ClassFieldDesc* ClassField(const char* type, const char* name) {
    const TypeInfo* t = Registry::get().find(type);
    if (!t) return nullptr;
    for (const ClassFieldDesc& f : t->classFields)
        if (f.name == name) return &f;
    return nullptr;
}

bool Flag(const ClassFieldDesc* f) { return f && f->truthy && f->truthy(); }

int Whole(const ClassFieldDesc* f) {
    if (!f || !f->write) return 0;
    DumpCtx ctx;
    Json j = f->write(ctx);
    return j.is_number_integer() ? j.get<int>() : 0;
}

float Number(const ClassFieldDesc* f) {
    if (!f || !f->write) return 0;
    DumpCtx ctx;
    Json j = f->write(ctx);
    return j.is_number() ? j.get<float>() : 0;
}

// A number field of a component, read through its type's description.
bool ComponentNumber(const GameObject* o, const char* type, const char* field, float& out) {
    for (auto& c : o->components()) {
        if (c->type().name != type) continue;
        const FieldDesc* f = c->type().findField(field);
        if (!f || !f->write) return false;
        DumpCtx ctx;
        Json j = f->write(*c, ctx);
        if (!j.is_number()) return false;
        out = j.get<float>();
        return true;
    }
    return false;
}

bool UnderTag(const GameObject* o, const char* tag) {
    for (; o; o = o->parent())
        if (o->CompareTag(tag)) return true;
    return false;
}

}  // namespace

GameSignals::Changes GameSignals::poll(Engine& e, float dt) {
    if (!bound_) {
        bound_ = true;
        started_ = ClassField("GameManager", "GameStarted");
        passed_ = ClassField("GameManager", "LevelPassed");
        failed_ = ClassField("GameManager", "LevelFailed");
        safe_ = ClassField("GameManager", "MenWeGotSafe");
        collected_ = ClassField("GameManager", "TotalMenCollectedIO");
        wanted_ = ClassField("GameManager", "WantedLevel");
        progress_ = ClassField("CPICops", "WantedProgress");
    }
    const State was = now_;
    State& s = now_;
    s.delivered = Whole(safe_) + Whole(collected_);
    s.started = Flag(started_);
    s.passed = Flag(passed_);
    s.failed = Flag(failed_);
    s.presses = e.events().count("press");
    s.cash = e.prefs().GetFloat("Cash");
    const GameObject* bus = e.Find("PlayerBus");
    s.hasBus = bus != nullptr;
    s.busSpeed = 0;
    s.wanted = Number(wanted_);
    s.chaseLevel = static_cast<int>(Number(progress_));
    s.hasHealth = bus && ComponentNumber(bus, "CollectRiders", "BusHealthValue", s.health);
    if (bus) {
        s.bus = bus->position();
        if (was.hasBus && dt > 0) {
            const float dx = s.bus.x - was.bus.x, dz = s.bus.z - was.bus.z;
            s.busSpeed = std::sqrt(dx * dx + dz * dz) / dt;
        }
    }
    // The officers' lines: each one that came on since the last poll is a shot.
    std::unordered_set<const void*> on;
    std::vector<Shot> shots;
    for (const LineRenderer* lr : e.FindObjectsOfType<LineRenderer>()) {
        if (!lr->isActiveAndEnabled() || !UnderTag(lr->gameObject(), "copMan")) continue;
        const std::vector<Vec3> pts = lr->worldPoints();
        if (pts.size() < 2) continue;
        on.insert(lr);
        if (!linesOn_.count(lr)) shots.push_back({pts.front(), pts.back()});
    }
    linesOn_.swap(on);
    Changes c;
    if (first_) {  // the first poll only takes the state in
        first_ = false;
        return c;
    }
    c.shots = std::move(shots);
    // A hit takes 0.04; a fall of several in one frame counts each. A rise is a new level.
    if (s.hasHealth && was.hasHealth && s.health < was.health - 1e-4f)
        c.hits = std::max(1, static_cast<int>(std::lround((was.health - s.health) / kHit)));
    // Only the car wash brings the wanted level back to 0 during play; a new level (which starts
    // at 0, not yet started) is no escape.
    c.policeLost = was.wanted > 0 && s.wanted <= 0 && s.started && !s.passed && !s.failed;
    // A new level resets the counters and flags: a drop is a new start, never an event.
    c.deliveries = s.delivered > was.delivered ? s.delivered - was.delivered : 0;
    c.won = s.passed && !was.passed;
    c.lost = s.failed && !was.failed;
    c.presses = s.presses > was.presses ? static_cast<int>(s.presses - was.presses) : 0;
    if (s.cash > was.cash && c.deliveries == 0) c.cashGained = s.cash - was.cash;
    return c;
}

}  // namespace bl
