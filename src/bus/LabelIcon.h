#pragma once
// An icon that belongs to a text label: its sprite renderer draws only while the label shows
// some text. The bus's roof label is cleared when the level is won or the bus is wrecked, and
// its seat icon goes with it instead of standing alone over the burning bus.
#include "platform/Component.h"
#include "platform/Object.h"

namespace bl {

class TextLabel;

class LabelIcon : public Component {
public:
    Ref<TextLabel> Label;  // the label the icon stands beside

    // After the frame hooks, so a label cleared in this frame hides the icon in the same frame.
    void OnLateFrame() override;

    BL_COMPONENT(LabelIcon)
};

}  // namespace bl
