#pragma once
// The police spawner of a playable scene. Its class-wide counters are shared by the whole
// program: the chasers found on the road in the latest frame and the wanted thresholds passed
// since the level start or the last car wash (the number of chasers kept on the road).
#include "platform/Component.h"

namespace bl {

class CPICops {
public:
    static int ActivePoliceNavs;
    static int WantedProgress;
};

}  // namespace bl
