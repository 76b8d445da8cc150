/*
 * Compiles a vertex and a fragment shader and links them into a program, with the same bodies
 * serving desktop GL and GL ES. A failed compile or link returns 0 with the driver's log in error,
 * after deleting the objects made so far. A GL context must be current on the calling thread.
 */
#include "desktop/GlProgram.h"

#include <vector>

namespace desktop {
namespace {

GLuint Compile(GLenum kind, const char* body, std::string& error) {
    // The version directive has to come before all other shader code, so the bodies must not carry
    // one.
    const std::string header = IsGlEs() ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
                                        : "#version 330 core\n";
    const std::string source = header + body;
    const char* text = source.c_str();
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte, so log.data() is a terminated string even when the driver has
        // no log.
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

bool IsGlEs() { return !epoxy_is_desktop_gl(); }

GLuint BuildProgram(const char* vertexBody, const char* fragmentBody, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexBody, error);
    if (vs == 0) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentBody, error);
    if (fs == 0) { glDeleteShader(vs); return 0; }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked here; GL frees it when the program goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace desktop
