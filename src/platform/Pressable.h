#pragma once
// A control that can be pressed by name (user-interface buttons); the scenario runner and the
// window's hit testing both press through this.
#include <string>

namespace bl {

class Engine;

class Pressable {
public:
    virtual ~Pressable() = default;
    // Returns false when the control ignores the press (not interactable).
    virtual bool Press() = 0;
};

// Presses the first active pressable control on the active object of that name (as a tap on it
// would, without hit testing); false when there is none or it ignored the press.
bool PressByName(Engine& e, const std::string& objectName);

}  // namespace bl
