#pragma once
// A pressable control bound to a public operation by name: `component` is the component type,
// `operation` its operation, `argument` the optional argument (null for none). With a `target`
// object the operation is called on that object's component of the type; without one, on the
// first active component of the type in the scene.
//
// `alsoCall` lists further operations a press calls after the bound one, in order, each with its
// own target, component type, operation and argument (a control that opens a panel and also
// dismisses a hint).
//
// A press (by hit test in UISystem, or by name from the scenario runner) calls the operation
// when the button is interactable and active, and records a "press" event. A press on a button
// that is not interactable is ignored. The tint (normal, pressed, disabled colour) is applied by
// the drawing on top of the Image's own colour, which the button never writes: game code that
// colours an image (an upgrade button's green or grey) reads back exactly what it wrote.
#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Pressable.h"
#include "platform/ui/ArgCodec.h"
#include "platform/ui/Image.h"

namespace bl {

class GameObject;

// One further operation a button calls: read from {"target": ref or null, "component": "Type",
// "operation": "Op", "argument": value}; `component` and `operation` are required.
struct ButtonCall {
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    Arg argument;
};

template <>
struct FieldCodec<ButtonCall> {
    static const char* kind() { return "call"; }
    static void read(ButtonCall& v, const Json& j, LoadCtx& ctx);
    static Json write(const ButtonCall& v, DumpCtx& ctx);
    static void copy(const ButtonCall& s, ButtonCall& d, const Remap& r);
};

class Button : public Component, public Pressable {
public:
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    Arg argument;
    std::vector<ButtonCall> alsoCall;
    bool interactable = true;
    Ref<Image> targetGraphic;  // the image tinted; the Image on the same object when not set
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Called on every accepted press after the bound operation (for code-built menus).
    std::function<void()> onPress;

    bool Press() override;
    // The tint the drawing multiplies into the target graphic's colour.
    Color tint() const;
    Image* graphic() const;
    bool held() const { return held_; }
    void setHeld(bool h) { held_ = h; }

    void OnEnable() override;
    void OnDisable() override { held_ = false; }

    BL_COMPONENT(Button)

private:
    bool held_ = false;  // the pointer went down on this button and is still held
};

}  // namespace bl
