#include "police/CPICops.h"

namespace bl {

int CPICops::ActivePoliceNavs = 0;
int CPICops::WantedProgress = 0;

}  // namespace bl
