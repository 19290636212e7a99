#pragma once
// The game in a browser (the web build only): the window on the page's canvas with WebGL2, the
// frames driven by the browser's frame callback, the preference store and the settings in the
// page's persistent storage, haptics through the browser's vibration call. Pages call a few
// exported functions for the loading screen, for tests and for the
// frame-cost tool (see WebMain.cpp and docs/web.md).
#ifdef __EMSCRIPTEN__
#include <functional>

#include "platform/JsonRead.h"
#include "render/shell/WindowApp.h"

namespace bl {

class WebMain {
public:
    // Sets everything up and hands the frames to the browser; returns at once (the page keeps
    // running). Non-zero when the game could not start. `describe` adds the game's own fields
    // to the state read that tests call (bl_web_state).
    static int Start(const WindowAppOptions& options, std::function<void(Engine&, Json&)> describe = {});
    // Where the store and the settings live: a folder kept in IndexedDB (mounted before main).
    static constexpr const char* kDataDir = "/data";
};

}  // namespace bl
#endif
