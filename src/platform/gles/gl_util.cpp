/*
 * Wraps the OpenGL ES calls that drawing code repeats: building programs, filling textures and
 * switching between solid and blended drawing. LinkProgram compiles two shaders and links them,
 * with the driver's log fetched on failure; a failing path deletes what it made and returns 0.
 * BeginBlending and EndBlending bracket a see-through pass, and ResetState restores the common
 * baseline. A GL context must be current throughout.
 */
#include "platform/gles/gl_util.h"

#include <vector>

namespace platform::gles {

namespace {
// Whether a shader compiled or a program linked (`status` on `object`); if not, the driver's log in `log`.
// The getters are the shader's or the program's pair of queries.
template <typename GetParameter, typename GetInfoLog>
bool Succeeded(GLuint object, GLenum status, GetParameter getParameter, GetInfoLog getInfoLog,
               std::string& log) {
    GLint ok = 0;
    getParameter(object, status, &ok);
    if (ok) return true;
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the closing zero. With no log (0) one zeroed char is still
    // allocated, so `log` becomes an empty string.
    std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    getInfoLog(object, static_cast<GLsizei>(text.size()), nullptr, text.data());
    log = text.data();
    return false;
}

GLuint Compile(GLenum kind, const char* source, const char* what, std::string& error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    std::string log;
    if (Succeeded(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, log)) return shader;
    error = std::string(what) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
            " shader does not compile: " + log;
    glDeleteShader(shader);
    return 0;
}
}  // namespace

GLuint LinkProgram(const char* what, const char* vertexSource, const char* fragmentSource,
                   std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, what, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, what, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked here; GL frees it once the program holding it is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    std::string log;
    if (Succeeded(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, log)) return program;
    error = std::string(what) + " program does not link: " + log;
    glDeleteProgram(program);
    return 0;
}

GLuint CreateTexture(int width, int height, const uint8_t* rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps, and this texture has one level only.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Specifies the level anew instead of writing into it, so the size may differ from before; filters
// and wrapping stay with the texture.
void UpdateTexture(GLuint texture, int width, int height, const uint8_t* rgba) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Leaves the front-face winding alone: a pass that changes it must put it back itself.
void ResetState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(0);
    glBindVertexArray(0);
}

void BeginBlending(bool depthTest) {
    glEnable(GL_BLEND);
    // Alpha uses ONE so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 x 0.5 = 1,
    // where SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

void EndBlending() {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// Names the first error read, then reads on until none is left, so the next call reports only
// errors raised after this one.
std::string TakeError() {
    GLenum e = glGetError();
    std::string name;
    switch (e) {
        case GL_NO_ERROR:
            break;
        case GL_INVALID_ENUM:
            name = "GL_INVALID_ENUM";
            break;
        case GL_INVALID_VALUE:
            name = "GL_INVALID_VALUE";
            break;
        case GL_INVALID_OPERATION:
            name = "GL_INVALID_OPERATION";
            break;
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            name = "GL_INVALID_FRAMEBUFFER_OPERATION";
            break;
        case GL_OUT_OF_MEMORY:
            name = "GL_OUT_OF_MEMORY";
            break;
        default:
            name = "GL error " + std::to_string(e);
    }
    while (e != GL_NO_ERROR) e = glGetError();
    return name;
}

}  // namespace platform::gles
