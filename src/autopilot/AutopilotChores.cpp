// The autopilot's chores before the start tap: missions and upgrades.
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

}  // namespace bl
