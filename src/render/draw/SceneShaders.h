#pragma once
// The scene's shader sources (GLSL without its version line, which ShaderProgram adds for
// desktop OpenGL or OpenGL ES): the lit surfaces with their shadows and the cut-away test, the
// shadow maps' depth, and the textured sprites, world labels and lines.
namespace bl::scenedraw {

extern const char* const kLitVs;
// Built with "#define STILL_TAPS n" (1 or 2 taps on the still shadow map) and, for the draws a
// cut may touch, "#define CUT_AWAYS".
extern const char* const kLitFs;
extern const char* const kDepthVs;
extern const char* const kDepthFs;
extern const char* const kTexturedVs;
extern const char* const kTexturedFs;

}  // namespace bl::scenedraw
