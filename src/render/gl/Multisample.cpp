/*
 * Lets a frame be drawn into multisampled renderbuffers and then averaged down into the window's
 * framebuffer. A frame calls begin, draws, then calls resolve; when begin returns false nothing
 * was bound and resolve does nothing. Storage is kept between frames and rebuilt only when the
 * size or sample count changes.
 */
#include "render/gl/Multisample.h"

#include <algorithm>

#include "render/gl/GlApi.h"

namespace bl {

MultisampleTarget::~MultisampleTarget() { release(); }

void MultisampleTarget::release() {
    if (!gl::DeleteFramebuffers) return;
    if (fbo_) gl::DeleteFramebuffers(1, &fbo_);
    if (color_) gl::DeleteRenderbuffers(1, &color_);
    if (depth_) gl::DeleteRenderbuffers(1, &depth_);
    // Zeroing the names makes a second release harmless and forces begin to rebuild. failed_ is
    // deliberately untouched, so a refusal lasts for the object's lifetime.
    fbo_ = color_ = depth_ = 0;
    width_ = height_ = samples_ = 0;
    bound_ = false;
}

bool MultisampleTarget::begin(int width, int height, int samples) {
    bound_ = false;
    if (samples < 2 || width <= 0 || height <= 0 || failed_) return false;
    GLint most = 0;
    gl::GetIntegerv(GL_MAX_SAMPLES, &most);
    // Clamped before the comparison below: asking for 8 where the limit is 4 stores 4, and the
    // next frame matches instead of rebuilding.
    samples = std::min(samples, static_cast<int>(most));
    if (samples < 2) return false;
    if (!fbo_ || width != width_ || height != height_ || samples != samples_) {
        release();
        gl::GenFramebuffers(1, &fbo_);
        gl::GenRenderbuffers(1, &color_);
        gl::GenRenderbuffers(1, &depth_);
        gl::BindRenderbuffer(GL_RENDERBUFFER, color_);
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        gl::BindRenderbuffer(GL_RENDERBUFFER, depth_);
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        gl::BindRenderbuffer(GL_RENDERBUFFER, 0);
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        const bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {  // this driver cannot: draw without, and do not try again every frame
            release();
            failed_ = true;
            return false;
        }
        width_ = width;
        height_ = height;
        samples_ = samples;
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    bound_ = true;
    return true;
}

void MultisampleTarget::resolve() {
    if (!bound_) return;
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Source and destination rectangles are the same size, as a multisample resolve requires. Only
    // colour is copied; depth and stencil stay behind.
    gl::BlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    bound_ = false;
}

}  // namespace bl
