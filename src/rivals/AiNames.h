#pragma once
// A rival's floating name tag. When its rival first comes out it takes a name at random from
// the word list of the GetNameList on BusGroup, and after every frame's movement it turns back
// to the world rotation it had at start, so it never turns with its bus.
//
// The draw is uniform over the first 425 entries; a shorter list draws from its own length, and
// an empty (or missing) list leaves the tag blank.
#include "platform/Component.h"
#include "platform/Math.h"

namespace bl {

class GameObject;
class TextLabel;

class AiNames : public Component {
public:
    Quat initialRotation;       // private: the tag's world rotation at start
    Ref<GameObject> BusGroup;   // carries GetNameList
    Ref<TextLabel> MyName;

    static constexpr int kNameBound = 425;

    void OnStart() override;
    void OnLateFrame() override;

    BL_COMPONENT(AiNames)
};

}  // namespace bl
