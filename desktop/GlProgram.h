#pragma once
// GLuint program = desktop::BuildProgram(kVertex, kFragment, error);   // 0 on failure
//
// Shaders are written once for OpenGL 3.3 core and OpenGL ES 3.0: the version line and
// precision are put in front for the context in use.
#include <epoxy/gl.h>

#include <string>

namespace desktop {

GLuint BuildProgram(const char* vertexBody, const char* fragmentBody, std::string& error);
bool IsGlEs();

}  // namespace desktop
