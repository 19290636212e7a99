/*
 * Compares each rival's flag and the bus's load with the values kept from the previous call, so a
 * flag that stays at 1 counts once.
 */
#include "playkit/ClashCounter.h"

#include <algorithm>

#include "bus/CollectRiders.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "rivals/AiPlayerController.h"

namespace bl {

ClashCounter::Seen ClashCounter::Observe(Engine& e) {
    Seen s;
    GameObject* bus = e.Find("PlayerBus");
    const CollectRiders* riders = bus ? bus->GetComponent<CollectRiders>() : nullptr;
    const int load = riders ? riders->Collected : 0;
    for (AiPlayerController* c : e.FindObjectsOfType<AiPlayerController>()) {
        if (c->WhiteMenPopOnce == 1 && coolDown_[c] == 0) {
            ++s.clashes;
            // A load that rose, say from 5 to 7, adds 0 rather than -2.
            s.lost += std::max(0, playerLoad_ - load);
        }
        coolDown_[c] = c->WhiteMenPopOnce;
    }
    playerLoad_ = load;
    return s;
}

}  // namespace bl
