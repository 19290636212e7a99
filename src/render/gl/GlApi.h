/*
 * Keeps the whole set of OpenGL calls in one macro list, from which the declarations, the
 * definitions and the run-time lookups are all generated, so the three cannot drift apart. The
 * results are plain function pointers shared by every source file that includes this header. They
 * start out null and become callable once Load has returned true, so a call made earlier goes
 * through a null pointer. Code that may run without a successful Load, such as the destructors of
 * GpuBuffer and MultisampleTarget, tests a pointer first.
 */
#pragma once
// The OpenGL entry points the window layer uses, loaded at run time through SDL once a context
// exists. Only calls that OpenGL ES 3.0 / WebGL2 also has are listed, so the renderer can move
// to those targets with a different context request and shader header.
//
// Use as gl::Clear(...), gl::DrawElements(...).
#include <GL/glcorearb.h>

#include <string>

// Each row pairs a pointer type from glcorearb.h with the function's name less its "gl" prefix. X
// is a macro supplied by the user of the list: the row for Clear becomes an extern declaration
// below, a null-initialised definition in GlApi.cpp, and in Load a lookup of the string "glClear".
// The name therefore has to match OpenGL's spelling exactly, since a misspelt one compiles and
// only shows up as a missing entry point at run time. Every row is also a requirement, because
// Load fails if a single one is absent. Rows before the last need their trailing backslash to stay
// in the macro.
#define BL_GL_FUNCTIONS(X)                                                  \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                  \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                      \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                            \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                          \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                    \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                            \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                        \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                            \
    X(PFNGLBUFFERDATAPROC, BufferData)                                      \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)              \
    X(PFNGLCLEARPROC, Clear)                                                \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                      \
    X(PFNGLCOLORMASKPROC, ColorMask)                                        \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                \
    X(PFNGLCREATESHADERPROC, CreateShader)                                  \
    X(PFNGLCULLFACEPROC, CullFace)                                          \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                      \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                    \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                  \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                              \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                      \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                        \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                        \
    X(PFNGLDISABLEPROC, Disable)                                            \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                      \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                    \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                  \
    X(PFNGLENABLEPROC, Enable)                                              \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)            \
    X(PFNGLFINISHPROC, Finish)                                              \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                  \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)            \
    X(PFNGLFRONTFACEPROC, FrontFace)                                        \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                      \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                            \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                          \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                    \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                            \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                              \
    X(PFNGLGETERRORPROC, GetError)                                          \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                    \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                        \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                  \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                          \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                    \
    X(PFNGLGETSTRINGPROC, GetString)                                        \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                      \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                    \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                    \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                      \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                      \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)\
    X(PFNGLSCISSORPROC, Scissor)                                            \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                  \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                      \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                        \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                        \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                        \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                        \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                        \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                      \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                          \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                      \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                              \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                    \
    X(PFNGLVIEWPORTPROC, Viewport)

namespace bl::gl {

// The extern makes this a declaration only; the one definition of each pointer is in GlApi.cpp.
// Without it, every source file including the header would define its own copy and the link would
// fail on duplicates. The pointers sit in bl::gl because names as short as Clear, Enable or Finish
// would easily clash in a wider scope.
#define BL_GL_DECLARE(type, name) extern type name;
// Passing the macro's name without arguments lets the list apply it row by row, so the first row
// yields "extern PFNGLACTIVETEXTUREPROC ActiveTexture;". The semicolon comes from the helper
// macro, which is why none follows here. The helper is undefined straight afterwards so that it
// does not leak into the files that include this header.
BL_GL_FUNCTIONS(BL_GL_DECLARE)
#undef BL_GL_DECLARE

// Loads every entry point from the current context; false (with the missing name in `error`)
// when one is absent.
bool Load(std::string* error);
// Whether the current context is OpenGL ES (shaders then take the ES header).
bool IsEs();

}  // namespace bl::gl
