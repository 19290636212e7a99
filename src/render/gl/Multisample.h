#pragma once
// Anti-aliasing by multisampling into a frame of our own: the scene and the interface draw into a
// multisampled colour and depth buffer of the window's size, which is then resolved (averaged)
// into the window's own frame. Done this way rather than through the window's pixel format, so
// it behaves the same on every driver that has multisampled buffers (OpenGL 3.3 and ES 3.0 both
// do), off-screen and under an X server alike.
namespace bl {

class MultisampleTarget {
public:
    MultisampleTarget() = default;
    ~MultisampleTarget();
    MultisampleTarget(const MultisampleTarget&) = delete;
    MultisampleTarget& operator=(const MultisampleTarget&) = delete;

    // Binds a target of width x height with `samples` samples (clamped to what the driver has);
    // false (and the window's frame stays bound) when samples is below 2 or none can be made.
    bool begin(int width, int height, int samples);
    // Resolves what was drawn into the window's frame and binds that again.
    void resolve();
    // The frame buffer to draw into while a target is bound (0: the window's own).
    unsigned framebuffer() const { return bound_ ? fbo_ : 0; }
    int samples() const { return samples_; }
    void release();

private:
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0, samples_ = 0;
    bool bound_ = false, failed_ = false;
};

}  // namespace bl
