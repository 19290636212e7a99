#pragma once
// A linked GLSL program. Sources are written once in the common subset of GLSL 3.30 core and
// GLSL ES 3.00 (in/out, layout locations on vertex inputs, texture()), without a #version line:
// the header for the current context (desktop core, or ES with default precisions) is put in
// front when compiling.
#include <string>
#include <unordered_map>

namespace bl {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; false with the compiler's log in `error`.
    bool build(const std::string& name, const char* vertexSource, const char* fragmentSource, std::string* error);
    void use() const;
    unsigned id() const { return program_; }
    // Uniform location by name, cached (-1 when the program has no such uniform).
    int uniform(const char* name);

    // The header put in front of every source for this context.
    static std::string Header(bool es);

private:
    unsigned program_ = 0;
    std::unordered_map<std::string, int> uniforms_;
};

}  // namespace bl
