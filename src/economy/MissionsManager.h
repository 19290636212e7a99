#pragma once
// The four standing missions (trees, police cars, car washes, bananas) and their class-wide
// state: counts since the last collection, requirements and the announced-flags. The counting
// behaviours report their events through CountTree / CountCopCar / CountWash / CountBanana,
// which add one to the class-wide counter and write the stored count plus one back to the
// mission's count key; they never touch requirements or flags.
#include "platform/Component.h"

namespace bl {

class Engine;

class MissionsManager {
public:
    // ---- Class-wide mission state (one copy for the program; outlives scene loads) ----
    static int TreesMissionCount;
    static int TreesRequired;
    static bool MissionPopUpShow1;
    static int CopsMissionCount;
    static int CopsRequired;
    static bool MissionPopUpShow2;
    static int WashMissionCount;
    static int WashRequired;
    static bool MissionPopUpShow3;
    static int BananaMissionCount;
    static int BananaRequired;
    static bool MissionPopUpShow4;

    // One counted event of a mission.
    static void CountTree(Engine& e);
    static void CountCopCar(Engine& e);
    static void CountWash(Engine& e);
    static void CountBanana(Engine& e);
};

}  // namespace bl
