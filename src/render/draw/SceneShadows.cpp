/*
 * Each map goes through three steps in order: ensureShadowTarget sets its size, fitShadow derives
 * the matrix, culling planes and bias from that size, and drawShadow fills it and marks it valid.
 * The world pass turns shadows on only when both the still and the moving map are valid.
 * setLitUniforms then hands both matrices and biases to a lit shader, which must match what the
 * maps were drawn with.
 */
#include "render/draw/SceneRenderer.h"

// The sun's shadow maps: their depth targets, the orthographic box fitted around what they
// cover, drawing the casters into them, and the lit shaders' light and shadow uniforms.

#include <algorithm>
#include <cmath>

#include "render/draw/SceneHelpers.h"
#include "render/gl/GlApi.h"

namespace bl {

using namespace scenedraw;

// Creates the depth texture and framebuffer on first use; a change of size gives the same texture
// new storage.
bool SceneRenderer::ensureShadowTarget(ShadowMap& m, int size) {
    // The size kept may differ from the one asked for (100 becomes 256), so later steps read
    // m.size.
    size = std::clamp(size, 256, 4096);
    if (m.fbo && m.size == size) return true;
    if (!m.tex) gl::GenTextures(1, &m.tex);
    gl::BindTexture(GL_TEXTURE_2D, m.tex);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The shader's sampler2DShadow needs compare mode. With linear filtering a tap then returns
    // the share of nearby texels whose stored depth is not in front of the point.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!m.fbo) gl::GenFramebuffers(1, &m.fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.tex, 0);
    // There is no colour attachment, so drawing and reading colour are both switched off; some
    // drivers call the framebuffer incomplete otherwise.
    GLenum none = GL_NONE;
    gl::DrawBuffers(1, &none);
    gl::ReadBuffer(GL_NONE);
    bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
    m.size = size;
    // The new storage holds no shadows yet, so the map stays out of use until drawShadow has
    // filled it.
    m.valid = false;
    return ok;
}

// Needs at least one point and a map size already set. towardSun stretches the box towards the
// sun, to take in casters that stand outside the points but throw shadows on them.
void SceneRenderer::fitShadow(ShadowMap& m, const std::vector<Vec3>& pts, float towardSun) {
    const Vec3 sunDir = lighting.sunDirection.normalized();
    // With the sun almost straight overhead the y axis is nearly parallel to the view direction
    // and gives no usable sideways axis, so z takes its place.
    Vec3 up = std::fabs(sunDir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    Mat4 lightView = Mat4::LookAlong(Vec3{}, sunDir, up);
    Vec3 mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
    for (Vec3 p : pts) {
        Vec3 q = lightView.point(p);
        mn = {std::min(mn.x, q.x), std::min(mn.y, q.y), std::min(mn.z, q.z)};
        mx = {std::max(mx.x, q.x), std::max(mx.y, q.y), std::max(mx.z, q.z)};
    }
    // Whole texels, so that shadows do not shimmer as the box follows the camera.
    float wx = std::max(mx.x - mn.x, 1.0f), wy = std::max(mx.y - mn.y, 1.0f);
    // World units per texel. A 200-unit box on a 2048 map gives 0.0977, and a left edge at 10.03
    // snaps down to texel 102, at 9.96. The grid holds still only while the box keeps its size.
    float tx = wx / static_cast<float>(m.size), ty = wy / static_cast<float>(m.size);
    mn.x = std::floor(mn.x / tx) * tx;
    mn.y = std::floor(mn.y / ty) * ty;
    float zn = mn.z - towardSun, zf = mx.z + 5.0f;
    m.viewProj = Mat4::Ortho(mn.x, mn.x + wx, mn.y, mn.y + wy, zn, zf) * lightView;
    extractPlanes(m.viewProj, m.planes);
    // About one and a half texels of depth, against shadow acne on sloping faces.
    m.bias = 1.5f * std::max(tx, ty) / (zf - zn) * 2.0f;
}

void SceneRenderer::drawShadow(ShadowMap& m, bool cells, bool stream) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    // The viewport is not put back afterwards, so the next pass has to set its own.
    gl::Viewport(0, 0, m.size, m.size);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more on steep faces, in addition to the bias
    // the lit shader subtracts.
    gl::PolygonOffset(1.5f, 2.0f);
    depth_.use();
    gl::UniformMatrix4fv(depth_.uniform("uViewProj"), 1, GL_FALSE, m.viewProj.m);
    if (cells)
        for (auto& [key, cell] : cells_) {
            // Casters come first in a cell's index buffer, so drawing from 0 to casterIndices
            // leaves out the flat ground behind them.
            if (!cell.buffer || cell.casterIndices == 0 || !boxVisible(m.planes, cell.bmin, cell.bmax)) continue;
            cell.buffer->draw(0, cell.casterIndices);
            ++stats_.drawCalls;
            stats_.shadowTriangles += cell.casterIndices / 3;
        }
    if (stream && stream_.indexCount()) {
        stream_.draw();
        ++stats_.drawCalls;
        stats_.shadowTriangles += stream_.indexCount() / 3;
    }
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    // The mask is global state: left off, it would blank the colour of the passes that follow.
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::BindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
    // Set even when no caster was drawn, since a cleared map correctly means that everything is
    // lit.
    m.valid = true;
}

// The program must already be in use, because uniform calls act on the current one.
void SceneRenderer::setLitUniforms(ShaderProgram& p, const Mat4& viewProj, bool shadows) {
    gl::UniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
    gl::UniformMatrix4fv(p.uniform("uLight0"), 1, GL_FALSE, still_.viewProj.m);
    gl::UniformMatrix4fv(p.uniform("uLight1"), 1, GL_FALSE, moving_.viewProj.m);
    Vec3 d = lighting.sunDirection.normalized();
    gl::Uniform3f(p.uniform("uSunDir"), d.x, d.y, d.z);
    gl::Uniform3f(p.uniform("uSunColor"), lighting.sunColor.r, lighting.sunColor.g, lighting.sunColor.b);
    gl::Uniform3f(p.uniform("uAmbient"), lighting.ambient.r, lighting.ambient.g, lighting.ambient.b);
    gl::Uniform1f(p.uniform("uShadowOn"), shadows ? 1.0f : 0.0f);
    gl::Uniform2f(p.uniform("uBias"), still_.bias, moving_.bias);
    // Texture units 1 and 2 are where drawWorldPass binds the still and the moving map; unit 0
    // stays free for ordinary textures.
    gl::Uniform1i(p.uniform("uShadow0"), 1);
    gl::Uniform1i(p.uniform("uShadow1"), 2);
}

}  // namespace bl
