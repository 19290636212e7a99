/*
 * Runs what a button is bound to when it is pressed, and reads, writes and copies the further
 * calls in its alsoCall list. Press checks that the button accepts the press, records it, then
 * runs the bound operation, the alsoCall entries and onPress in that order. Each binding goes
 * through CallBinding, which logs an unmatched one as an error and lets the rest of the press go
 * on.
 */
#include "platform/ui/Button.h"

#include "platform/Engine.h"
#include "platform/ui/UISystem.h"

namespace bl {

namespace {

// Calls one binding; logs the button, the target and the operation when nothing takes it.
void CallBinding(Button& b, GameObject* target, const std::string& component, const std::string& operation,
                 const Arg& argument) {
    const std::string op = component + "." + operation;
    bool called = false;
    if (target) {
        // An unknown type name gives no TypeInfo, so it ends in the same logged error as a target
        // lacking the component or a component that refuses the operation.
        const TypeInfo* t = Registry::get().find(component);
        Component* c = t ? target->GetComponent(*t) : nullptr;
        called = c && c->CallOp(operation, argument);
    } else {
        called = b.engine().CallOperation(op, argument);
    }
    if (!called)
        b.engine().log().error("button \"" + b.name() + "\": no " +
                               (target ? "component on \"" + target->name() + "\"" : "active component") +
                               " with operation " + op);
}

}  // namespace

// The result tells whether the press was accepted, not whether its operations were found: a
// binding that nothing takes is logged and still returns true.
bool Button::Press() {
    if (!interactable || !isActiveAndEnabled()) return false;
    std::string op = component + "." + operation;
    // Recorded before any operation runs, so the press event precedes whatever those operations
    // record.
    engine().recordFields("press", {{"button", name()}, {"operation", op}});
    // A button without a binding only runs onPress.
    if (!component.empty() || !operation.empty()) CallBinding(*this, target.get(), component, operation, argument);
    // Copied first: an operation may change this button's fields (or switch it off).
    const std::vector<ButtonCall> more = alsoCall;
    for (const ButtonCall& c : more) CallBinding(*this, c.target.get(), c.component, c.operation, c.argument);
    if (onPress) onPress();
    return true;
}

void FieldCodec<ButtonCall>::read(ButtonCall& v, const Json& j, LoadCtx& ctx) {
    if (!j.is_object()) detail::badType("{\"component\", \"operation\", \"target\", \"argument\"}", j);
    // Filled apart from v, so a call that fails to read leaves v as it was.
    ButtonCall out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        // Unknown keys are refused, so a misspelt "operaton" is an error instead of being silently
        // ignored.
        if (k != "target" && k != "component" && k != "operation" && k != "argument")
            throw FieldError("unknown key \"" + k + "\" (a call has target, component, operation, argument)");
        try {
            if (k == "target") FieldCodec<Ref<GameObject>>::read(out.target, it.value(), ctx);
            if (k == "component") FieldCodec<std::string>::read(out.component, it.value(), ctx);
            if (k == "operation") FieldCodec<std::string>::read(out.operation, it.value(), ctx);
            if (k == "argument") FieldCodec<Arg>::read(out.argument, it.value(), ctx);
        } catch (const FieldError& e) {
            // Puts the key in front of the message, so a bad argument reads "argument": followed
            // by the codec's own text.
            throw FieldError("\"" + k + "\": " + e.what());
        }
    }
    // Catches absent keys as well as empty strings, since both leave the field empty. A missing
    // target or argument keeps its default.
    if (out.component.empty() || out.operation.empty()) throw FieldError("a call needs \"component\" and \"operation\"");
    v = std::move(out);
}

Json FieldCodec<ButtonCall>::write(const ButtonCall& v, DumpCtx& ctx) {
    return Json{{"target", FieldCodec<Ref<GameObject>>::write(v.target, ctx)},
                {"component", v.component},
                {"operation", v.operation},
                {"argument", FieldCodec<Arg>::write(v.argument, ctx)}};
}

void FieldCodec<ButtonCall>::copy(const ButtonCall& s, ButtonCall& d, const Remap& r) {
    // Only the target is an object reference, so it alone goes through the remap; the other fields
    // are plain values.
    FieldCodec<Ref<GameObject>>::copy(s.target, d.target, r);
    d.component = s.component;
    d.operation = s.operation;
    d.argument = s.argument;
}

Image* Button::graphic() const {
    if (targetGraphic) return targetGraphic.get();
    return GetComponent<Image>();
}

// Disabled outranks held: a button switched to not interactable while pressed shows disabledColor.
Color Button::tint() const {
    if (!interactable) return disabledColor;
    return held_ ? pressedColor : normalColor;
}

// Creates the UISystem if there is none yet, so enabling a button is enough to have it running.
void Button::OnEnable() { engine().systemOrCreate<UISystem>(); }

// held_ and onPress are not listed: one is passing pointer state, the other can only be set from
// code.
void Button::Describe(TypeBuilder<Button>& t) {
    t.field("target", &Button::target)
        .field("component", &Button::component)
        .field("operation", &Button::operation)
        .field("argument", &Button::argument)
        .field("alsoCall", &Button::alsoCall)
        .field("interactable", &Button::interactable)
        .field("targetGraphic", &Button::targetGraphic)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor);
}

BL_REGISTER(Button)

}  // namespace bl
