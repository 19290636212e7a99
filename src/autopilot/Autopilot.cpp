// The look before every frame: the level's state, the panels, and what to drive to next.
#include "autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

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

// The hook holds a bare pointer to this object, so the Autopilot must outlive the scenario run and
// must not be moved or copied away meanwhile.
ScenarioHooks Autopilot::hooks() {
    ScenarioHooks h;
    h.beforeFrame = [this](Engine& e) { Step(e); };
    return h;
}

Autopilot::Settings Autopilot::WithProfile(Settings s, const PlayerProfile& p) {
    s.lookAhead = p.lookAhead;
    s.rivalClearance = p.rivalClearance;
    // Zero or less in the profile means never: the threshold becomes a number of chasers that no
    // chase reaches.
    s.washAtChasers = p.washAtChasers > 0 ? p.washAtChasers : std::numeric_limits<int>::max();
    // With one candidate there are no paths to compare, so the nearest passenger is taken.
    if (!p.planPassengers) s.candidates = 1;
    s.nearestRing = !p.planRings;
    s.buyUpgrades = s.buyUpgrades && p.buyUpgrades;
    s.upgradesPerLevel = p.upgradesPerLevel;
    return s;
}

void Autopilot::setStick(Engine& e, float h, float v) {
    if (h == 0 && v == 0) model_.Idle();  // standing still: the next heading is reacted to afresh
    e.input().axisOverride["Horizontal"] = h;
    e.input().axisOverride["Vertical"] = v;
}

// The result of the last attempt must be read before it is overwritten at the end. After a loss
// retries_ is kept, so maxRetries bounds all the tries at one level; pickUps is not cleared either
// and adds up over attempts. The shopping state is reset in upgradeChores, which compares bus_
// with its own copy.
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
    // -1 stands for "not set"; Step tests these times with < 0.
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

// A chain of states in order of precedence: the first that applies answers for the frame and
// returns. Each one that does not drive centres the stick first, so no earlier heading is left in
// the override.
void Autopilot::Step(Engine& e) {
    GameObject* bus = e.Find("PlayerBus");
    CollectRiders* riders = bus ? bus->GetComponent<CollectRiders>() : nullptr;
    if (!riders) {  // the boot scene, or between scenes
        setStick(e, 0, 0);
        return;
    }
    // A different PlayerBus object is the sign of a new scene, including a retry of the same
    // level.
    if (bus != bus_.get()) resetLevel(e, bus);
    // Done before the returns below, so the summary stays current through the panels and after the
    // win.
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
        // Set on the first frame of the win only, so that the wait below can run out.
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
        // A loss first seen at 60.0 s is answered after 64.0 s. A press that returns false costs
        // no retry. finished_ stays false after a loss, even with no retries left.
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
        // The first tap goes out at once, later ones at most four times a second until the game
        // has started.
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
    // The default for the returns that stand still; wherever the bus drives, a later call replaces
    // it.
    noteGoal("waiting", nullptr);
    // Only rises count: a load going from 3 to 5 adds 2, and emptying from 5 to 0 adds nothing.
    if (carried > lastCollected_) sum_.pickUps += carried - lastCollected_;
    lastCollected_ = carried;

    // A ring visit is under way: stand still while the passengers get out.
    if (riders.inDropArea) {
        setStick(e, 0, 0);
        // Drops the progress watch, so that standing at the ring does not count as being stuck.
        watchAt_ = -1;
        return;
    }

    // The police and offences come before passengers: the wash while chased, trees when reckless.
    if (seekCarWash(e, pos) || (s_.reckless && ramTree(e, pos))) {
        // Whichever call returned true must have set goal_ and target_, since target_ is
        // dereferenced here. The wash is asked first, and ramTree runs only if it declines.
        noteGoal(goal_ == Goal::Wash ? "wash" : "tree", target_.get());
        steerTo(e, pos, goal_ == Goal::Wash ? WashAim(*target_, pos) : target_->position());
        return;
    }
    // Neither applies any more; a leftover wash or tree would otherwise still be driven to at the
    // end of this method.
    if (goal_ == Goal::Wash || goal_ == Goal::Tree) {
        target_ = nullptr;
        goal_ = Goal::None;
    }

    // How many deliveries the level still needs.
    int remaining = 1 << 30;
    if (GameManager::IOMode) {
        // A requirement of 12.5 with 9 delivered leaves 13 - 9 = 4. Without a GameManager the huge
        // default stays, and the load alone never counts as enough.
        if (GameManager* gm = e.FindObjectOfType<GameManager>())
            remaining = static_cast<int>(std::ceil(gm->IORequiredAmount)) - GameManager::TotalMenCollectedIO;
    } else {
        // With nobody waiting this is 0, so any load is delivered at once.
        remaining = static_cast<int>(e.CountWithTag("WaitingMan"));
    }
    bool deliver = carried > 0 && (!riders.HasRoom() || carried >= remaining);
    // The target may have boarded, been switched off or been destroyed since the last frame, so it
    // is checked again before it is kept. Between replans a valid one stays, which keeps the bus
    // from wavering between two passengers.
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
        // Asked anew in each delivering frame, so the ring can change with the load.
        GameObject* ring = chooseRing(e, riders, pos);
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
    // target_ and goal_ are left alone, so the trip resumes once the banana is taken or given up.
    if (GameObject* b = bananaOnTheWay(e, pos, t->position())) {
        noteGoal("banana", b);
        steerTo(e, pos, b->position());
        return;
    }
    noteGoal(goal_ == Goal::Ring ? "ring" : "passenger", t);
    steerTo(e, pos, t->position());
}

}  // namespace bl
