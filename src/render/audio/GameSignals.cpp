#include "render/audio/GameSignals.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/TypeInfo.h"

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

}  // namespace

GameSignals::Changes GameSignals::poll(Engine& e, float dt) {
    if (!bound_) {
        bound_ = true;
        started_ = ClassField("GameManager", "GameStarted");
        passed_ = ClassField("GameManager", "LevelPassed");
        failed_ = ClassField("GameManager", "LevelFailed");
        safe_ = ClassField("GameManager", "MenWeGotSafe");
        collected_ = ClassField("GameManager", "TotalMenCollectedIO");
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
    if (bus) {
        s.bus = bus->position();
        if (was.hasBus && dt > 0) {
            const float dx = s.bus.x - was.bus.x, dz = s.bus.z - was.bus.z;
            s.busSpeed = std::sqrt(dx * dx + dz * dz) / dt;
        }
    }
    Changes c;
    if (first_) {  // the first poll only takes the state in
        first_ = false;
        return c;
    }
    // A new level resets the counters and flags: a drop is a new start, never an event.
    c.deliveries = s.delivered > was.delivered ? s.delivered - was.delivered : 0;
    c.won = s.passed && !was.passed;
    c.lost = s.failed && !was.failed;
    c.presses = s.presses > was.presses ? static_cast<int>(s.presses - was.presses) : 0;
    if (s.cash > was.cash && c.deliveries == 0) c.cashGained = s.cash - was.cash;
    return c;
}

}  // namespace bl
