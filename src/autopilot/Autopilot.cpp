#include "autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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

// The distance in the ground plane from p to the segment from a to b.
float FlatDistanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float len2 = abx * abx + abz * abz;
    float t = len2 > 0 ? ((p.x - a.x) * abx + (p.z - a.z) * abz) / len2 : 0.0f;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const Vec3 q{a.x + abx * t, 0, a.z + abz * t};
    return FlatDistance(p, q);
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
    rammed_.clear();
    ramSince_ = ramCloseAt_ = -1;
    banana_ = nullptr;
    bananasLeft_.clear();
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
    if (s_.collectMissions ? missionChores(e) : closeMissionPanel(e)) {
        setStick(e, 0, 0);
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
        if (s_.buyUpgrades && upgradeChores(e)) return;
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
    sum_.carried = carried;
    noteGoal("waiting", nullptr);
    if (carried > lastCollected_) sum_.pickUps += carried - lastCollected_;
    lastCollected_ = carried;

    // A ring visit is under way: stand still while the passengers get out.
    if (riders.inDropArea) {
        setStick(e, 0, 0);
        watchAt_ = -1;
        return;
    }

    // The police and offences come before passengers: the wash while chased, trees when reckless.
    if (seekCarWash(e, pos) || (s_.reckless && ramTree(e, pos))) {
        noteGoal(goal_ == Goal::Wash ? "wash" : "tree", target_.get());
        steerTo(e, pos, goal_ == Goal::Wash ? WashAim(*target_, pos) : target_->position());
        return;
    }
    if (goal_ == Goal::Wash || goal_ == Goal::Tree) {
        target_ = nullptr;
        goal_ = Goal::None;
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
    if (GameObject* b = bananaOnTheWay(e, pos, t->position())) {
        noteGoal("banana", b);
        steerTo(e, pos, b->position());
        return;
    }
    noteGoal(goal_ == Goal::Ring ? "ring" : "passenger", t);
    steerTo(e, pos, t->position());
}

bool Autopilot::missionChores(Engine& e) {
    GameObject* panel = e.Find("MissionPanel");
    if (panel) {
        if (!GameManager::GameStarted)
            for (int k = 1; k <= 4; ++k)
                if (UISystem::PressByName(e, "MissionCollectBUtton" + std::to_string(k))) return true;
        return UISystem::PressByName(e, "CloseMissionsButton");
    }
    if (GameManager::GameStarted) return false;
    // A reward waits when a mission's count has reached its requirement.
    const bool due = (MissionsManager::TreesRequired > 0 && MissionsManager::TreesMissionCount >= MissionsManager::TreesRequired) ||
                     (MissionsManager::CopsRequired > 0 && MissionsManager::CopsMissionCount >= MissionsManager::CopsRequired) ||
                     (MissionsManager::WashRequired > 0 && MissionsManager::WashMissionCount >= MissionsManager::WashRequired) ||
                     (MissionsManager::BananaRequired > 0 &&
                      MissionsManager::BananaMissionCount >= MissionsManager::BananaRequired);
    return due && UISystem::PressByName(e, "MissionAccessButton");
}

bool Autopilot::closeMissionPanel(Engine& e) {
    return e.Find("MissionPanel") && UISystem::PressByName(e, "CloseMissionsButton");
}

bool Autopilot::upgradeChores(Engine& e) {
    if (bus_.get() != shopBus_) {  // a new scene: a new visit to the shop
        shopBus_ = bus_.get();
        shopOpened_ = shopClosing_ = shopDone_ = false;
        shopFrames_ = shopBought_ = shopWait_ = 0;
    }
    if (shopDone_) return false;
    GameObject* panel = e.Find("UpgradesPanel");
    if (!panel) {
        // Not open: open it once (on level 1 there is no upgrade control and it starts at once),
        // and once it has closed again the shopping is over.
        if (!shopOpened_ && UISystem::PressByName(e, "UpgradesButton")) {
            shopOpened_ = true;
            return true;
        }
        // The panel opens with the next routines; one that never opens is given up.
        if (shopOpened_ && !shopClosing_ && ++shopWait_ < 30) return true;
        shopDone_ = true;
        return false;
    }
    if (shopClosing_) {  // the closing animation switches the panel off; never waits for ever
        if (++shopWait_ < 60) return true;
        shopDone_ = true;
        return false;
    }
    // The buttons price themselves in their first frame and tint in the next; a press is let
    // through by the tint of the frame before.
    if (++shopFrames_ < 3) return true;
    PrefsStore& prefs = e.prefs();
    const float cash = prefs.GetFloat("Cash");
    UpgradeButton* cheapest = nullptr;
    float best = 0;
    if (shopBought_ < s_.upgradesPerLevel) {
        for (UpgradeButton* b : e.FindObjectsOfType<UpgradeButton>()) {
            const float price = prefs.GetFloat(b->PriceKey());
            const Image* img = b->ActualButton ? b->ActualButton->GetComponent<Image>() : nullptr;
            if (price <= 0 || price > cash || !img || !ColorEquals(img->color, b->ButtonOnCol)) continue;
            if (!cheapest || price < best) {
                cheapest = b;
                best = price;
            }
        }
    }
    if (cheapest && UISystem::PressByName(e, cheapest->ActualButton->name())) {
        ++shopBought_;
        shopFrames_ = 1;  // the tints follow the new cash in the next frame
        return true;
    }
    shopClosing_ = UISystem::PressByName(e, "CloseUpgradesButton");
    shopWait_ = 0;
    if (!shopClosing_) shopDone_ = true;
    return true;
}

GameObject* Autopilot::bananaOnTheWay(Engine& e, Vec3 from, Vec3 to) {
    const double now = e.timeExact();
    GameObject* current = banana_.get();
    Banana* held = current ? current->GetComponent<Banana>() : nullptr;
    if (held && held->GetOnce == 0 && current->activeInHierarchy()) {
        if (now - bananaSince_ <= s_.bananaGiveUp) return current;
        bananasLeft_.push_back(banana_);
    }
    banana_ = nullptr;
    const float direct = FlatDistance(from, to);
    GameObject* best = nullptr;
    float bestDetour = s_.bananaDetour;
    for (Banana* b : e.FindObjectsOfType<Banana>()) {
        GameObject* o = b->gameObject();
        if (b->GetOnce != 0) continue;
        if (std::any_of(bananasLeft_.begin(), bananasLeft_.end(), [&](const Ref<GameObject>& r) { return r.get() == o; }))
            continue;
        const Vec3 p = o->position();
        if (FlatDistance(from, p) > s_.bananaReach) continue;
        const float detour = FlatDistance(from, p) + FlatDistance(p, to) - direct;
        if (detour > bestDetour) continue;
        // A careful driver: no banana whose way passes close to something breakable (a tree).
        bool clear = true;
        for (ExplodeMesh* x : e.FindObjectsOfType<ExplodeMesh>())
            if (FlatDistanceToSegment(x->gameObject()->position(), from, p) < s_.bananaClearance) {
                clear = false;
                break;
            }
        if (!clear) continue;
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

void Autopilot::noteGoal(const char* what, const GameObject* at) {
    sum_.goal = what;
    sum_.goalObject = at ? at->name() : std::string();
    sum_.goalAt = at ? at->position() : Vec3{};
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

// ---- Police and offences ----

namespace {

// Trees of the town: the children of the object named "Trees" that are still standing.
std::vector<GameObject*> StandingTrees(Engine& e) {
    std::vector<GameObject*> out;
    if (GameObject* g = e.Find("Trees"))
        for (auto& t : g->children())
            if (t->activeInHierarchy()) out.push_back(t.get());
    return out;
}

// How close the bus's origin comes to a tree it drives into (half the bus and the trunk).
constexpr float kRamReach = 4.0f;
// Seconds it keeps pushing into a tree it reached, so the contact surely happens.
constexpr float kRamPush = 0.5f;

}  // namespace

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
    axis.y = 0;
    axis = axis.normalized();
    const Vec3 off{from.x - centre.x, 0, from.z - centre.z};
    const float along = Dot(off, axis);
    const float lateral = std::fabs(Dot(off, Vec3{axis.z, 0, -axis.x}));
    const float allowed = std::fabs(along) < kApproach * 0.5f + 1.0f ? 3.0f : 2.0f;
    if (lateral < allowed) return centre;
    return centre + axis * (along < 0 ? -kApproach : kApproach);
}

bool Autopilot::ramTree(Engine& e, Vec3 from) {
    const double now = e.timeExact();
    auto done = [&](const GameObject* t) {
        for (const auto& r : rammed_)
            if (r.get() == t) return true;
        return false;
    };
    GameObject* current = goal_ == Goal::Tree ? target_.get() : nullptr;
    if (current && (!current->activeInHierarchy() || done(current))) current = nullptr;
    if (current) {
        const float d = FlatDistance(from, current->position());
        // Reached (and pushed into for a moment), or not reached in time: on to the next one.
        if (d < kRamReach && ramCloseAt_ < 0) ramCloseAt_ = now;
        if ((ramCloseAt_ >= 0 && now - ramCloseAt_ > kRamPush) || now - ramSince_ > s_.ramGiveUpSeconds) {
            rammed_.push_back(current);
            current = nullptr;
        }
    }
    if (!current) {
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
        ramCloseAt_ = -1;
    }
    target_ = current;
    goal_ = Goal::Tree;
    return true;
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
    if (!s_.reckless) {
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
