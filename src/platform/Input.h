#pragma once
// The input state of the current frame, filled by the host (window, scenario runner, autopilot)
// before each frame and read by components.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace bl {

class Input {
public:
    // The keys the game reads (the inflation key and the joystick's arrow and letter keys) and
    // its virtual axes: what a script may name.
    static const std::vector<std::string>& KeyNames() {
        static const std::vector<std::string> k = {"space", "left", "right", "up", "down", "a", "d", "w", "s"};
        return k;
    }
    static const std::vector<std::string>& AxisNames() {
        static const std::vector<std::string> a = {"Horizontal", "Vertical"};
        return a;
    }

    // Primary pointer (mouse button 0 or the first touch), in screen pixels, origin bottom-left.
    bool pointerHeld = false;
    bool pointerDown = false;  // went down this frame
    bool pointerUp = false;    // went up this frame
    float pointerX = 0, pointerY = 0;
    float screenWidth = 540, screenHeight = 960;

    // Keys by name ("space", "left", "a", ...).
    std::set<std::string> keysHeld;
    std::set<std::string> keysDown;  // went down this frame
    bool GetKeyDown(const std::string& k) const { return keysDown.count(k) != 0; }
    bool GetKey(const std::string& k) const { return keysHeld.count(k) != 0; }

    // Named virtual axes in [-1, 1] ("Horizontal", "Vertical"), written by the on-screen joystick
    // or set directly by a script.
    float GetAxis(const std::string& name) const;
    void SetAxis(const std::string& name, float v) { axes_[name] = Clamp(v, -1.0f, 1.0f); }
    const std::map<std::string, float>& axes() const { return axes_; }
    // Axes pinned by a script or autopilot win over the joystick.
    std::map<std::string, float> axisOverride;

    // Host helpers: move the pointer and press/release it (sets the edge flags for this frame).
    void pointerPress(float x, float y);
    void pointerMove(float x, float y);
    void pointerRelease();
    void keyPress(const std::string& k);
    void keyRelease(const std::string& k);
    // Clears the this-frame edges; the engine calls it at the end of each frame.
    void endFrame();

private:
    std::map<std::string, float> axes_;
};

}  // namespace bl
