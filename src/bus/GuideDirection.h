#pragma once
// A flat arrow sprite on the bus pointing at the next goal. The passenger arrow points at the
// nearest waiting passenger while the bus is empty (and keeps searching, then for rings, while
// it is hidden); a ring arrow points at its ring while the bus carries passengers. The orange
// ring's arrow is removed on level 1, the purple one's on levels 1 and 2.
#include <string>
#include <vector>

#include "platform/Component.h"

namespace bl {

class GameObject;
class SpriteRenderer;

class GuideDirection : public Component {
public:
    Ref<GameObject> GuideMarker;         // the object pointed at
    std::string WhichTag = "WaitingMan";  // private: tag searched by the passenger arrow
    Ref<GameObject> BusParent;           // the player's bus (its CollectRiders.Collected is read)
    bool isFindingMenGuide = true;       // passenger arrow; false for a ring arrow
    std::string ifNotMenWhat = "DropCircleBlue";  // a ring arrow's ring, by object name

    static constexpr float kTurnDistance = 0.5f;

    void OnStart() override;
    void OnFrame() override;
    void OnLateFrame() override;
    // GuideMarker := the nearest active object tagged WhichTag (the earlier one on a tie);
    // unchanged when there is none.
    void FindNearestObject();

    BL_COMPONENT(GuideDirection)

private:
    SpriteRenderer* arrow() const;
    void show(bool on) const;
    int busLoad() const;
    void Turn();
    std::vector<GameObject*> found_;  // the tagged objects of the last search, reused
};

}  // namespace bl
