/*
 * Holds the GLSL text that turns world-space vertices into the shadow maps' depth, the lit picture
 * and the textured quads. The lit pair samples the two depth maps drawn earlier with the depth
 * pair, so those maps have to be filled first. Varying names and types must agree within each
 * vertex and fragment pair, and the uniform names are looked up as strings by the renderer, so a
 * rename has to be made on both sides.
 */
#include "render/draw/SceneShaders.h"

namespace bl::scenedraw {

// Positions arrive in world space, so there is no model matrix and vWorld is simply aPos. The
// light-space positions can be computed per vertex and interpolated because the light matrices are
// orthographic and affine.
const char* const kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aEmission;
uniform mat4 uViewProj;
uniform mat4 uLight0;
uniform mat4 uLight1;
out vec3 vNormal;
out vec4 vColor;
out vec4 vEmission;
out vec4 vLight0;
out vec4 vLight1;
out vec3 vWorld;
void main() {
    vec4 w = vec4(aPos, 1.0);
    gl_Position = uViewProj * w;
    vWorld = aPos;
    vLight0 = uLight0 * w;
    vLight1 = uLight1 * w;
    vNormal = aNormal;
    vColor = aColor;
    vEmission = aEmission;
}
)";

// The cut test runs first, so a cut pixel costs no shadow taps. Emission alpha above 0.5 means
// unlit: the vertex colour goes out as it is. Faces turned from the sun skip the shadow lookup,
// and points outside a map count as lit. The bias grows from 1 times when facing the sun to 4
// times at grazing angles. A cut is solid to 0.75 of its radius, then dithered: at 0.9 the limit
// is (1 - 0.9) * 4 = 0.4, which removes 6 of every 16 pixels.
const char* const kLitFs = R"(
in vec3 vNormal;
in vec4 vColor;
in vec4 vEmission;
in vec4 vLight0;
in vec4 vLight1;
in vec3 vWorld;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uShadowOn;
uniform vec2 uBias;  // depth bias of the still and the moving map
uniform sampler2DShadow uShadow0;  // the still geometry's shadows over the whole scene
uniform sampler2DShadow uShadow1;  // moving casters, around the view
#ifdef CUT_AWAYS
// Cut-aways that keep the bus in sight: xy the disc's centre in window pixels, z its radius,
// w the view depth in front of which surfaces inside it are not drawn.
uniform int uCutCount;
uniform vec4 uCut[6];
uniform vec3 uCamPos;
uniform vec3 uCamFwd;
uniform float uCutFloor;  // surfaces below this height (the ground, roads, rings) are never cut
uniform float uCutDepth;  // the deepest cut's depth: nothing deeper is cut
#endif
out vec4 fragColor;
float visible(sampler2DShadow map, vec4 lp, float bias) {
    vec3 p = lp.xyz / lp.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    return texture(map, vec3(p.xy, p.z - bias));
}
// The still geometry's shadows (the buildings' long edges): two taps half a texel apart on a
// diagonal, each filtered by the hardware's 2 x 2 comparison, so an edge fades over about three
// texels instead of stepping. With STILL_TAPS 1 (software rasterisers, where every tap is paid
// per pixel on the processor) one filtered tap: the edge fades over one texel.
float visibleSoft(sampler2DShadow map, vec4 lp, float bias) {
    vec3 p = lp.xyz / lp.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float z = p.z - bias;
#if STILL_TAPS == 1
    return texture(map, vec3(p.xy, z));
#else
    vec2 t = 0.6 / vec2(textureSize(map, 0));
    return 0.5 * (texture(map, vec3(p.xy + vec2(-1.0, 0.5) * t, z)) + texture(map, vec3(p.xy + vec2(1.0, -0.5) * t, z)));
#endif
}
#ifdef CUT_AWAYS
bool cutAway() {
    if (uCutCount == 0 || vWorld.y < uCutFloor) return false;
    float depth = dot(vWorld - uCamPos, uCamFwd);
    if (depth >= uCutDepth) return false;
    // A 4 x 4 ordered dither for the rim.
    ivec2 q = ivec2(gl_FragCoord.xy) & 3;
    int b = (q.x & 1) * 8 + (q.y & 1) * 4 + (q.x & 2) + (q.y & 2) / 2;
    float threshold = (float((b * 7) & 15) + 0.5) / 16.0;
    for (int i = 0; i < 6; ++i) {
        if (i >= uCutCount) break;
        vec4 c = uCut[i];
        if (depth >= c.w) continue;
        float k = length(gl_FragCoord.xy - c.xy) / c.z;
        if (k < 0.75 || (k < 1.0 && threshold < (1.0 - k) * 4.0)) return true;
    }
    return false;
}
#endif
float sunVisible(float ndl) {
    if (uShadowOn < 0.5) return 1.0;
    float slope = 1.0 + 3.0 * (1.0 - ndl);
    return min(visibleSoft(uShadow0, vLight0, uBias.x * slope), visible(uShadow1, vLight1, uBias.y * slope));
}
void main() {
#ifdef CUT_AWAYS
    if (cutAway()) discard;
#endif
    if (vEmission.a > 0.5) {
        fragColor = vec4(vColor.rgb, vColor.a);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, -uSunDir), 0.0);
    float sun = ndl > 0.0 ? sunVisible(ndl) : 0.0;
    vec3 c = vColor.rgb * (uAmbient + uSunColor * (ndl * sun)) + vEmission.rgb;
    fragColor = vec4(c, vColor.a);
}
)";

// Reads only attribute 0, the same position slot as kLitVs, so the buffers of the lit pass can be
// drawn into a shadow map unchanged. Here uViewProj is the light's matrix.
const char* const kDepthVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

// The colour goes nowhere, as drawShadow masks colour writes; the depth comes from rasterisation.
const char* const kDepthFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Slot 1 is a two-component texture coordinate here, not a normal, so these vertices need a layout
// of their own.
const char* const kTexturedVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// Nearly clear pixels are dropped so that they write no depth either: an 8-bit alpha of 1 gives
// 0.0039 and goes, 2 gives 0.0078 and stays.
const char* const kTexturedFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUv) * vColor;
    if (c.a < 0.004) discard;
    fragColor = c;
}
)";

}  // namespace bl::scenedraw
