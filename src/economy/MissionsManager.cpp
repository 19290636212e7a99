#include "economy/MissionsManager.h"

#include "platform/Engine.h"

namespace bl {

int MissionsManager::TreesMissionCount = 0;
int MissionsManager::TreesRequired = 0;
bool MissionsManager::MissionPopUpShow1 = false;
int MissionsManager::CopsMissionCount = 0;
int MissionsManager::CopsRequired = 0;
bool MissionsManager::MissionPopUpShow2 = false;
int MissionsManager::WashMissionCount = 0;
int MissionsManager::WashRequired = 0;
bool MissionsManager::MissionPopUpShow3 = false;
int MissionsManager::BananaMissionCount = 0;
int MissionsManager::BananaRequired = 0;
bool MissionsManager::MissionPopUpShow4 = false;

namespace {

void Count(Engine& e, int& counter, const char* key) {
    counter += 1;
    e.prefs().SetInt(key, e.prefs().GetInt(key) + 1);
}

}  // namespace

void MissionsManager::CountTree(Engine& e) { Count(e, TreesMissionCount, "MissionCountTrees"); }
void MissionsManager::CountCopCar(Engine& e) { Count(e, CopsMissionCount, "MissionCountCops"); }
void MissionsManager::CountWash(Engine& e) { Count(e, WashMissionCount, "MissionCountWash"); }
void MissionsManager::CountBanana(Engine& e) { Count(e, BananaMissionCount, "MissionCountBanana"); }

}  // namespace bl
