/*
 * Lets controls switch one referenced panel on or off through the registered names ShowPanel and
 * HidePanel; both do nothing while Panel is unset.
 */
#include "level/PanelSwitch.h"

#include "platform/GameObject.h"

namespace bl {

void PanelSwitch::Describe(TypeBuilder<PanelSwitch>& t) {
    t.field("Panel", &PanelSwitch::Panel).op("ShowPanel", &PanelSwitch::ShowPanel).op("HidePanel", &PanelSwitch::HidePanel);
}

void PanelSwitch::ShowPanel() {
    if (GameObject* p = Panel.get()) p->SetActive(true);
}

void PanelSwitch::HidePanel() {
    if (GameObject* p = Panel.get()) p->SetActive(false);
}

BL_REGISTER(PanelSwitch)

}  // namespace bl
