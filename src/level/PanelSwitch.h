#pragma once
// A control that shows or hides one panel: the mission panel's access buttons carry one bound to
// ShowPanel, its close control one bound to HidePanel.
#include "platform/Component.h"

namespace bl {

class GameObject;

class PanelSwitch : public Component {
public:
    Ref<GameObject> Panel;

    void ShowPanel();
    void HidePanel();

    BL_COMPONENT(PanelSwitch)
};

}  // namespace bl
