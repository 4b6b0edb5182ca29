#pragma once
// Small OpenGL ES 3.0 helpers shared by every pass that draws: programs, buffers, textures, state.
// Only <GLES3/gl3.h>: the same code runs on phones and, through WebGL 2, in a browser.
#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

namespace platform::gles {

// Compiles and links a `#version 300 es` program. Returns 0 and fills `error` (naming `what`) on failure.
GLuint LinkProgram(const char* what, const char* vertexSource, const char* fragmentSource,
                   std::string& error);

// An RGBA8 texture from rows top first (as images are stored), with linear filtering and clamped edges.
GLuint CreateTexture(int width, int height, const uint8_t* rgba);
void UpdateTexture(GLuint texture, int width, int height, const uint8_t* rgba);

// The state every pass can count on at its start, and leaves behind when done: depth test and writes
// on, blending off, no culling, program 0, vertex array 0.
void ResetState();
// Straight alpha blending, depth writes off: for see-through geometry and 2D overlays.
void BeginBlending(bool depthTest);
void EndBlending();

// The first GL error since the last call, by name ("GL_INVALID_OPERATION"), or empty.
std::string TakeError();

}  // namespace platform::gles
