#include "autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bus/CollectRiders.h"
#include "level/GameManager.h"
#include "people/DropOffRing.h"
#include "people/ManWaiting.h"
#include "platform/Engine.h"
#include "platform/nav/Navigation.h"
#include "platform/render/Material.h"
#include "platform/ui/UISystem.h"

namespace bl {

namespace {

float FlatDistance(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float PathLength(Vec3 from, const NavPath& p) {
    float len = 0;
    Vec3 at = from;
    for (const Vec3& c : p.corners) {
        len += FlatDistance(at, c);
        at = c;
    }
    return len;
}

// The colour a ring takes off the bus: its first flag in the order blue, orange, purple.
bool RingColour(const DropOffRing& ring, const CollectRiders& riders, Color& out) {
    const std::shared_ptr<Material>* m = ring.isBlue     ? &riders.BlueManMat
                                         : ring.isOrange ? &riders.OrangeManMat
                                         : ring.isPurple ? &riders.PupleManMat
                                                         : nullptr;
    if (!m || !*m) return false;
    out = (*m)->color;
    return true;
}

// How close the end of a path must come to a passenger for the bus to touch it.
constexpr float kTouchReach = 2.0f;

}  // namespace

ScenarioHooks Autopilot::hooks() {
    ScenarioHooks h;
    h.beforeFrame = [this](Engine& e) { Step(e); };
    return h;
}

void Autopilot::setStick(Engine& e, float h, float v) {
    e.input().axisOverride["Horizontal"] = h;
    e.input().axisOverride["Vertical"] = v;
}

void Autopilot::resetLevel(Engine&, GameObject* bus) {
    // A new scene: the next level after a win (counted afresh), or another try of the same one.
    if (sum_.result == "won") {
        sum_.attempts = 0;
        retries_ = 0;
    }
    finished_ = false;
    bus_ = bus;
    target_ = nullptr;
    goal_ = Goal::None;
    chosenAt_ = failedAt_ = wonAt_ = lastStartTap_ = -1;
    watchAt_ = backOffUntil_ = -1;
    lastCollected_ = 0;
    avoid_.clear();
    stuckTarget_ = nullptr;
    stuckOnTarget_ = 0;
    ++sum_.attempts;
    sum_.result = "unfinished";
}

void Autopilot::record(Engine& e) {
    sum_.deliveries = GameManager::IOMode ? GameManager::TotalMenCollectedIO : GameManager::MenWeGotSafe;
    sum_.cash = e.prefs().GetFloat("Cash");
    sum_.gameTime = e.timeExact();
}

std::string Autopilot::SummaryLine() const {
    char buf[200];
    std::snprintf(buf, sizeof buf, "level %d: %s, %d deliveries, cash %.0f, game time %.1f s", sum_.level,
                  sum_.result.c_str(), sum_.deliveries, static_cast<double>(sum_.cash), sum_.gameTime);
    std::string line = buf;
    if (sum_.attempts > 1) line += " (attempt " + std::to_string(sum_.attempts) + ")";
    return line;
}

void Autopilot::Step(Engine& e) {
    GameObject* bus = e.Find("PlayerBus");
    CollectRiders* riders = bus ? bus->GetComponent<CollectRiders>() : nullptr;
    if (!riders) {  // the boot scene, or between scenes
        setStick(e, 0, 0);
        return;
    }
    if (bus != bus_.get()) resetLevel(e, bus);
    record(e);
    const double now = e.timeExact();
    if (finished_) {
        setStick(e, 0, 0);
        return;
    }
    // The one-time wanted tutorial freezes the game until it is dismissed.
    if (e.timeScale() == 0) {
        setStick(e, 0, 0);
        UISystem::PressByName(e, "WantedTutOkButton");
        return;
    }
    if (GameManager::LevelPassed) {
        setStick(e, 0, 0);
        if (wonAt_ < 0) {
            wonAt_ = now;
            sum_.result = "won";
        }
        // The win panel saves the progress 1.5 s after the win.
        if (now - wonAt_ > 2.0) finished_ = true;
        return;
    }
    if (GameManager::LevelFailed) {
        setStick(e, 0, 0);
        if (failedAt_ < 0) {
            failedAt_ = now;
            sum_.result = "lost";
        }
        // The lose panel opens 3 s after the loss; then try again, like a person would.
        if (now - failedAt_ > 4.0 && retries_ < s_.maxRetries && UISystem::PressByName(e, "RetryButton")) ++retries_;
        return;
    }
    if (!GameManager::GameStarted) {
        setStick(e, 0, 0);
        sum_.level = e.prefs().GetInt("Progress");  // the level this attempt plays
        if (lastStartTap_ < 0 || now - lastStartTap_ >= 0.25) {
            lastStartTap_ = now;
            UISystem::PressByName(e, "StartGameButton");
        }
        return;
    }
    drive(e, bus, *riders);
}

void Autopilot::drive(Engine& e, GameObject* bus, CollectRiders& riders) {
    const Vec3 pos = bus->position();
    const double now = e.timeExact();
    const int carried = riders.Collected;
    if (carried > lastCollected_) sum_.pickUps += carried - lastCollected_;
    lastCollected_ = carried;

    // A ring visit is under way: stand still while the passengers get out.
    if (riders.inDropArea) {
        setStick(e, 0, 0);
        watchAt_ = -1;
        return;
    }

    // How many deliveries the level still needs.
    int remaining = 1 << 30;
    if (GameManager::IOMode) {
        if (GameManager* gm = e.FindObjectOfType<GameManager>())
            remaining = static_cast<int>(std::ceil(gm->IORequiredAmount)) - GameManager::TotalMenCollectedIO;
    } else {
        remaining = static_cast<int>(e.CountWithTag("WaitingMan"));
    }
    bool deliver = carried > 0 && (!riders.HasRoom() || carried >= remaining);
    if (!deliver) {
        GameObject* t = target_.get();
        ManWaiting* w = t ? t->GetComponent<ManWaiting>() : nullptr;
        const bool stillWaiting = goal_ == Goal::Passenger && t && t->activeInHierarchy() && w && !w->WasCollected &&
                                  t->CompareTag("WaitingMan");
        if (!stillWaiting || now - chosenAt_ > s_.replanSeconds) {
            if (!choosePassenger(e, pos)) deliver = carried > 0;
        }
    }
    if (deliver) {
        GameObject* ring = chooseRing(e, riders);
        if (!ring) {
            setStick(e, 0, 0);
            return;
        }
        target_ = ring;
        goal_ = Goal::Ring;
    }
    GameObject* t = target_.get();
    if (!t) {
        setStick(e, 0, 0);
        return;
    }
    steerTo(e, pos, t->position());
}

bool Autopilot::choosePassenger(Engine& e, Vec3 from) {
    struct Candidate {
        GameObject* obj;
        float straight;
    };
    std::vector<Candidate> list;
    const double now = e.timeExact();
    auto avoided = [&](const GameObject* p) {
        for (auto& [o, until] : avoid_)
            if (o.get() == p && now < until) return true;
        return false;
    };
    for (GameObject* p : e.FindGameObjectsWithTag("WaitingMan")) {
        ManWaiting* w = p->GetComponent<ManWaiting>();
        if (w && !w->WasCollected && !avoided(p)) list.push_back({p, FlatDistance(from, p->position())});
    }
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
        const float len = PathLength(from, path);
        if (!best || len < bestLen) {
            best = c.obj;
            bestLen = len;
        }
    }
    chosenAt_ = e.timeExact();
    if (!best) {
        if (goal_ == Goal::Passenger) target_ = nullptr;
        return false;
    }
    target_ = best;
    goal_ = Goal::Passenger;
    return true;
}

GameObject* Autopilot::chooseRing(Engine& e, const CollectRiders& riders) const {
    GameObject* best = nullptr;
    int bestCount = 0;
    for (GameObject* o : e.FindGameObjectsWithTag("DropOff")) {
        DropOffRing* ring = o->GetComponent<DropOffRing>();
        Color c;
        if (!ring || !RingColour(*ring, riders, c)) continue;
        int n = 0;
        for (int i = 1; i <= riders.Collected && static_cast<size_t>(i) < riders.PickedUpColor.size(); ++i)
            if (ColorEquals(riders.PickedUpColor[static_cast<size_t>(i)], c)) ++n;
        if (n > bestCount) {
            best = o;
            bestCount = n;
        }
    }
    return best;
}

void Autopilot::steerTo(Engine& e, Vec3 from, Vec3 to) {
    const double now = e.timeExact();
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
    dir = dir.normalized();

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

}  // namespace bl
