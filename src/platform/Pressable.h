#pragma once
// A control that can be pressed by name (user-interface buttons); the scenario runner and the
// window's hit testing both press through this.
namespace bl {

class Pressable {
public:
    virtual ~Pressable() = default;
    // Returns false when the control ignores the press (not interactable).
    virtual bool Press() = 0;
};

}  // namespace bl
