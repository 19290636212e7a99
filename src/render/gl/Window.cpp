/*
 * Opens an SDL window with a GL context, trying two context kinds in turn, and closes both again.
 * open() settles the context first, then loads the GL functions, then picks the sample count from
 * the renderer's name. The size methods translate between window points and drawable pixels, and
 * readPixels() copies the frame out.
 */
#include "render/gl/Window.h"

#include <algorithm>
#include <cstring>

#include "render/gl/GlApi.h"
#include "render/gl/Layout.h"

namespace bl {

Window::~Window() { close(); }

bool Window::open(const WindowConfig& cfg, std::string* error) {
    auto fail = [&](const std::string& what) {
        // The SDL error is read before close(), whose own SDL calls could replace it.
        if (error) *error = what + ": " + SDL_GetError();
        close();
        return false;
    };
    // Touches also arrive as mouse events, marked with SDL_TOUCH_MOUSEID, while the mouse makes no
    // finger events.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video");
        // Remembered so that close() shuts video down only when it was started here.
        ownsVideo_ = true;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (cfg.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (cfg.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // OpenGL 3.3 core first, then OpenGL ES 3.0 (or the other way round when asked).
    for (int n = 0; n < 2 && !context_; ++n) {
        // Attempt 0 is desktop GL and 1 is ES. With preferEs the loop's n = 0, 1 becomes attempt
        // 1, 0.
        const int attempt = cfg.preferEs ? 1 - n : n;
        // Clears what the previous attempt asked for, such as the forward-compatible flag, which
        // the ES attempt does not set itself.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        if (attempt == 0) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
        } else {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, attempt == 0 ? 3 : 0);
        // The GL attributes take effect when a window is created, so a second attempt needs a new
        // window, not just a new context.
        if (window_) SDL_DestroyWindow(window_);
        window_ = SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, cfg.width,
                                   cfg.height, flags);
        if (!window_) continue;
        context_ = SDL_GL_CreateContext(window_);
        es_ = attempt == 1;
    }
    if (!window_) return fail("window");
    if (!context_) return fail("OpenGL 3.3 or OpenGL ES 3.0 context");
    if (!cfg.hidden && !cfg.fullscreen) fitToScreen();
    SDL_GL_MakeCurrent(window_, context_);
    std::string glError;
    // Function loading and the queries after it need the context to be current.
    if (!gl::Load(&glError)) {
        if (error) *error = glError;
        close();
        return false;
    }
    const char* v = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
    const char* r = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
    version_ = std::string(v ? v : "?") + " / " + (r ? r : "?");
    // A software rasteriser pays for every sample on the CPU: left to choose, it goes without.
    samples_ = cfg.samples >= 0 ? cfg.samples : (SoftwareRenderer() ? 0 : kAutoSamples);
#ifdef __EMSCRIPTEN__
    // The page's canvas is the browser's to smooth; WebGL cannot resolve a buffer of our own
    // with samples into it (the canvas may be multisampled itself), so the page draws directly.
    samples_ = 0;
#endif
    SDL_GL_SetSwapInterval(cfg.vsync ? 1 : 0);
    return true;
}

// Goes by the renderer's name, so it needs a current context and loaded functions; with no name it
// answers false.
bool Window::SoftwareRenderer() {
    const unsigned char* r = gl::GetString(GL_RENDERER);
    if (!r) return false;
    const std::string name(reinterpret_cast<const char*>(r));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

void Window::fitToScreen() {
    // The window with its frame inside the display's usable area (without the task bars), so
    // its title bar never opens off screen; a window that fits keeps its size.
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    // Where the frame's size can't be had, the window is fitted as if it had none.
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const int fw = w, fh = h;
    FitWindow(w, h, usable.w, usable.h, left + right, top + bottom);
    if (w == fw && h == fh) return;
    SDL_SetWindowSize(window_, w, h);
    // SDL places the inside of the window, not its frame, so the top and left borders are added.
    // With a usable height of 1080 from y = 0, borders of 30 and 10 and h = 900, y is 30 + (1080 -
    // 40 - 900) / 2 = 100: the frame runs from 70 to 1010, with 70 free on both sides.
    SDL_SetWindowPosition(window_, usable.x + left + (usable.w - left - right - w) / 2,
                          usable.y + top + (usable.h - top - bottom - h) / 2);
}

// The context goes before its window and the window before SDL's video. Each member is reset, so a
// second call, as from the destructor, does nothing.
void Window::close() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
}

int Window::pixelWidth() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::pixelHeight() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void Window::pointSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
}

// With 540 x 960 points over 1080 x 1920 pixels, the point (135, 240) becomes x = 270 and y = (960
// - 240) * 2 = 1440. The scale is 1 while there is no size to divide by.
void Window::toPixels(float px, float py, float& x, float& y) const {
    int pw = 0, ph = 0;
    pointSize(pw, ph);
    float sx = pw > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(pw) : 1.0f;
    float sy = ph > 0 ? static_cast<float>(pixelHeight()) / static_cast<float>(ph) : 1.0f;
    x = px * sx;
    y = (static_cast<float>(ph) - py) * sy;
}

void Window::toggleFullscreen() {
    if (!window_) return;
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool Window::fullscreen() const {
    // SDL's desktop fullscreen flag includes the plain fullscreen bit, so either mode gives a
    // non-zero result.
    return window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

bool Window::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) const {
    w = pixelWidth();
    h = pixelHeight();
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // GL returns the bottom row first: output row 0 is taken from raw row h - 1.
    for (int y = 0; y < h; ++y) std::memcpy(&rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(h - 1 - y) * row], row);
    // Every fourth byte is alpha. Blending may have left it below 255, which would make the
    // picture partly see-through.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace bl
