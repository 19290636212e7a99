/*
 * Schedules the removal once, on start, through KillMe, which is also registered by name.
 */
#include "effects/KillOff.h"

#include "platform/Engine.h"

namespace bl {

void KillOff::Describe(TypeBuilder<KillOff>& t) { t.op("KillMe", &KillOff::KillMe); }

void KillOff::OnStart() { KillMe(); }

void KillOff::KillMe() { engine().Destroy(gameObject(), 0.5f); }

BL_REGISTER(KillOff)

}  // namespace bl
