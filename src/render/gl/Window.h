#pragma once
// The SDL window and its OpenGL context: portrait 540 x 960 by default (shrunk, keeping its
// shape, to fit a smaller screen's usable area with its frame), resizable, high-DPI
// aware (drawing happens in drawable pixels), with a fullscreen toggle. It asks for OpenGL 3.3
// core and falls back to OpenGL ES 3.0 (the shaders are written for both).
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bl {

struct WindowConfig {
    int width = 540, height = 960;  // window size in screen points
    std::string title = "Busload";
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;  // for screenshots and tests: never shown
    bool preferEs = false;  // ask for OpenGL ES 3.0 first (as phones and browsers have it)
    // Anti-aliasing samples (Multisample.h; 0: off). -1, the default: 4 on a graphics card, none
    // on a software rasteriser, which pays for every sample on the CPU (about two thirds of the
    // frame rate under llvmpipe).
    int samples = -1;
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool open(const WindowConfig& cfg, std::string* error);
    void close();
    bool isOpen() const { return window_ != nullptr; }

    SDL_Window* sdl() const { return window_; }
    void* glContext() const { return context_; }
    bool es() const { return es_; }
    const std::string& glVersion() const { return version_; }
    int samples() const { return samples_; }  // the anti-aliasing samples to draw with (0: none)

    // Sizes: drawable pixels (what is drawn and what the game's screen size is) and window points.
    int pixelWidth() const;
    int pixelHeight() const;
    void pointSize(int& w, int& h) const;
    // Window points to drawable pixels with the origin at the bottom-left.
    void toPixels(float px, float py, float& x, float& y) const;

    void toggleFullscreen();
    bool fullscreen() const;
    void swap();
    // The current back buffer as RGBA rows from the top; read before swap().
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

    static constexpr int kAutoSamples = 4;
    // Whether the current context draws with a software rasteriser (llvmpipe and the like).
    static bool SoftwareRenderer();

private:
    void fitToScreen();
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool es_ = false;
    int samples_ = 0;
    bool ownsVideo_ = false;
    std::string version_;
};

}  // namespace bl
