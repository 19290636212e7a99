/*
 * Carries a press to the bound operation and then to onPress, and tells the drawing which image to
 * tint and how. Press returns true for an accepted press even when no operation was found, since
 * that failure is only logged. False means the button was disabled or inactive, and nothing was
 * recorded.
 */
#include "platform/ui/Button.h"

#include "platform/Engine.h"
#include "platform/ui/UISystem.h"

namespace bl {

bool Button::Press() {
    if (!interactable || !isActiveAndEnabled()) return false;
    std::string op = component + "." + operation;
    engine().recordFields("press", {{"button", name()}, {"operation", op}});
    bool called = false;
    // Both names must be empty; a half-filled binding goes on to the lookup.
    if (component.empty() && operation.empty()) {
        called = true;  // a button without a binding (onPress only)
    } else if (target) {
        // An unknown type name, a target lacking that component and a refused operation all leave
        // called false and share one error message.
        const TypeInfo* t = Registry::get().find(component);
        Component* c = t ? target->GetComponent(*t) : nullptr;
        called = c && c->CallOp(operation, argument);
    } else {
        called = engine().CallOperation(op, argument);
    }
    if (!called)
        engine().log().error("button \"" + name() + "\": no " + (target ? "component on \"" + target->name() + "\"" : "active component") +
                             " with operation " + op);
    // Runs even after a failed binding.
    if (onPress) onPress();
    return true;
}

Image* Button::graphic() const {
    if (targetGraphic) return targetGraphic.get();
    return GetComponent<Image>();
}

Color Button::tint() const {
    // Disabled wins over held, so a button switched off under the pointer shows the disabled
    // colour.
    if (!interactable) return disabledColor;
    return held_ ? pressedColor : normalColor;
}

void Button::OnEnable() { engine().systemOrCreate<UISystem>(); }

void Button::Describe(TypeBuilder<Button>& t) {
    t.field("target", &Button::target)
        .field("component", &Button::component)
        .field("operation", &Button::operation)
        .field("argument", &Button::argument)
        .field("interactable", &Button::interactable)
        .field("targetGraphic", &Button::targetGraphic)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor);
}

BL_REGISTER(Button)

}  // namespace bl
