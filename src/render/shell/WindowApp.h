#pragma once
// Runs the game in a window from the command line's options: a scene (or the boot scene), a
// seed, a scenario script whose steps drive the window (then play goes on interactively), a
// screenshot after a number of frames at the fixed frame time, the preference store's file.
#include <cstdint>
#include <functional>
#include <string>

namespace bl {

class Engine;

struct WindowAppOptions {
    std::string scene;       // name, path or build index; empty: the script's, else build index 0
    std::string script;      // scenario script (docs/scenario-runner.md)
    std::string screenshot;  // write a PNG and exit
    std::string save;        // preference store file
    std::string select;      // object selected in the inspector
    std::string dump;        // after a script: write the state dump here (as the scenario runner does)
    std::string record;      // at exit: write a replay of the play here, its dump beside it
    uint64_t seed = 1;
    int frames = -1;         // with a screenshot: frames to run first (default 1 after a script, else 60)
    int width = 540, height = 960;
    bool fullscreen = false;
    bool inspector = false;  // open the inspector at start
    bool autoplay = false;
    // Called before every frame (an autopilot steers here).
    std::function<void(Engine&)> beforeFrame;
};

class WindowApp {
public:
    // Exit code: 0 fine, 1 the scene, script or screenshot failed, 2 bad input, kNoWindow when no
    // window could be opened (the caller may run headless instead).
    static constexpr int kNoWindow = 3;
    static int Run(const WindowAppOptions& options);
    // Whether a display is there to open a window on (DISPLAY, WAYLAND_DISPLAY, or an SDL video
    // driver named in SDL_VIDEODRIVER that needs none, such as "offscreen").
    static bool DisplayAvailable();
};

}  // namespace bl
