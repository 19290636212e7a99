/*
 * Defines the shared pointers and fills them in Load, which needs a current context because both
 * the lookups and the version query depend on one. Stopping at the first absent name leaves
 * earlier pointers set and gEs unchanged.
 */
#include "render/gl/GlApi.h"

#include <SDL.h>

#include <cstring>

namespace bl::gl {

#define BL_GL_DEFINE(type, name) type name = nullptr;
BL_GL_FUNCTIONS(BL_GL_DEFINE)
#undef BL_GL_DEFINE

namespace {
bool gEs = false;
}

bool Load(std::string* error) {
#define BL_GL_LOAD(type, name)                                                          \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                   \
    if (!name) {                                                                        \
        if (error) *error = "OpenGL entry point gl" #name " is missing";                \
        return false;                                                                   \
    }
    BL_GL_FUNCTIONS(BL_GL_LOAD)
#undef BL_GL_LOAD
    const char* version = reinterpret_cast<const char*>(GetString(GL_VERSION));
    // An ES context's version string starts with "OpenGL ES", a desktop one's with the number.
    gEs = version && std::strstr(version, "OpenGL ES") != nullptr;
    return true;
}

bool IsEs() { return gEs; }

}  // namespace bl::gl
