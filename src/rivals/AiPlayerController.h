#pragma once
// The clash behaviour of a rival bus. When the rival runs into a bus (tagged "bus"), the phone
// shakes, a copy of the bash effect appears at the rival, the rival abandons any drop-off run
// for a new route point, and the emptier bus loses every passenger (PopOutWhites); on equal
// loads both do. A rival that loses flashes, and while it flashes (HasBeenHit on its body) it
// neither picks up nor delivers, and a further lost clash leaves its load alone. For 3 s after
// a clash the rival ignores clashes.
//
// Its presence on a bus also marks that bus as a rival's (a burst it causes books no offence; a
// banana lets it pass).
#include "platform/Component.h"

namespace bl {

class GameObject;
class CollectRiders;
class MaterialEmissionTransition;

class AiPlayerController : public Component {
public:
    Ref<GameObject> AnimatedChild;  // the body, with the flash (MaterialEmissionTransition)
    int WhiteMenPopOnce = 0;        // private: 1 during the cool-down after a clash
    Ref<GameObject> BashFx;         // template of the bash effect

    static constexpr float kCoolDown = 3.0f;

    void OnCollision(const Collision& collision) override;
    // Ends the cool-down after 3 s of game time. Started by the name "CanHappenAgain".
    Routine CanHappenAgain();

    BL_COMPONENT(AiPlayerController)

private:
    MaterialEmissionTransition* flash() const;
    // Sets HasBeenHit, starts the flash and throws the rival's load out; false (and nothing
    // done) when the body is already flashing.
    bool LoseClash(CollectRiders* own);
};

}  // namespace bl
