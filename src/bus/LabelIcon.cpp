/*
 * Compares the label's text with the sprite renderer's state on each late frame and switches the
 * renderer only when they disagree; a missing label counts as empty text.
 */
#include "bus/LabelIcon.h"

#include "platform/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/TextLabel.h"

namespace bl {

void LabelIcon::Describe(TypeBuilder<LabelIcon>& t) { t.field("Label", &LabelIcon::Label); }
BL_REGISTER(LabelIcon)

void LabelIcon::OnLateFrame() {
    SpriteRenderer* icon = GetComponent<SpriteRenderer>();
    if (!icon) return;
    const TextLabel* label = Label.get();
    const bool shown = label && !label->text.empty();
    if (icon->enabled() != shown) icon->setEnabled(shown);
}

}  // namespace bl
