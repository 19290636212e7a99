/*
 * Turns a vertex and a fragment source into one linked program and remembers its uniform
 * locations. build() puts the context's header before both sources, compiles them with compile()
 * and links the pair; use() and uniform() then work on the result. A GL context must be current
 * with its functions loaded.
 */
#include "render/gl/ShaderProgram.h"

#include <vector>

#include "render/gl/GlApi.h"

namespace bl {

namespace {

// Returns the shader's name, or 0 after a failure, in which case the shader is already deleted and
// the log is in `error` unless that is null.
unsigned compile(GLenum kind, const std::string& src, const std::string& name, std::string* error) {
    unsigned s = gl::CreateShader(kind);
    const char* text = src.c_str();
    gl::ShaderSource(s, 1, &text, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl::GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed char, so log.data() is a valid empty string when the driver has no
        // log to give.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        gl::GetShaderInfoLog(s, len, nullptr, log.data());
        if (error)
            *error = "shader \"" + name + "\" (" + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                     "): " + log.data();
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (program_ && gl::DeleteProgram) gl::DeleteProgram(program_);
}

std::string ShaderProgram::Header(bool es) {
    if (es)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
               "precision highp sampler2DShadow;\n";
    return "#version 330 core\n";
}

bool ShaderProgram::build(const std::string& name, const char* vs, const char* fs, std::string* error) {
    // GLSL wants #version ahead of any other code, so the header has to come first.
    const std::string head = Header(gl::IsEs());
    unsigned v = compile(GL_VERTEX_SHADER, head + vs, name, error);
    if (!v) return false;
    unsigned f = compile(GL_FRAGMENT_SHADER, head + fs, name, error);
    if (!f) {
        gl::DeleteShader(v);
        return false;
    }
    unsigned p = gl::CreateProgram();
    gl::AttachShader(p, v);
    gl::AttachShader(p, f);
    gl::LinkProgram(p);
    // A shader attached to a program is only marked here and goes when the program does, so this
    // holds whether or not the link worked.
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    GLint ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl::GetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        gl::GetProgramInfoLog(p, len, nullptr, log.data());
        if (error) *error = "shader \"" + name + "\" (link): " + log.data();
        gl::DeleteProgram(p);
        return false;
    }
    // The old program is dropped only once the new one has linked, so a failed rebuild leaves the
    // previous one usable. Its cached locations go with it, as locations belong to one link.
    if (program_) gl::DeleteProgram(program_);
    program_ = p;
    uniforms_.clear();
    return true;
}

void ShaderProgram::use() const { gl::UseProgram(program_); }

int ShaderProgram::uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    int loc = gl::GetUniformLocation(program_, name);
    // A missing name is stored as -1 too, so it is asked for only once.
    uniforms_.emplace(name, loc);
    return loc;
}

}  // namespace bl
