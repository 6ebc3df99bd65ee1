/*
 * Clears the window to black and reads its picture back with a small set of OpenGL functions
 * looked up at run time. gl_minimal_load must run first, with a context in place; until it has
 * found every function, the others do nothing and report null or false. Clearing leaves its OpenGL
 * state changed, whereas reading back restores the bindings it saved.
 */
#include "gpu/window/gl_minimal.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstring>
#include <vector>

namespace {
using ClearColorFn = void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat);
using ClearFn = void(APIENTRY*)(GLbitfield);
using ViewportFn = void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei);
using DisableFn = void(APIENTRY*)(GLenum);
using GetStringFn = const GLubyte*(APIENTRY*)(GLenum);
using GetIntegervFn = void(APIENTRY*)(GLenum, GLint*);
using BindFramebufferFn = void(APIENTRY*)(GLenum, GLuint);
using ReadBufferFn = void(APIENTRY*)(GLenum);
using PixelStoreiFn = void(APIENTRY*)(GLenum, GLint);
using ReadPixelsFn = void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
using DrawBufferFn = void(APIENTRY*)(GLenum);

struct GlCalls {
  ClearColorFn ClearColor;
  ClearFn Clear;
  ViewportFn Viewport;
  DisableFn Disable;
  GetStringFn GetString;
  GetIntegervFn GetIntegerv;
  BindFramebufferFn BindFramebuffer;
  ReadBufferFn ReadBuffer;
  PixelStoreiFn PixelStorei;
  ReadPixelsFn ReadPixels;
  DrawBufferFn DrawBuffer;
};
GlCalls gl{};
bool loaded = false;

template <class F>
void load(F& f, const char* name) {
  f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}
}  // namespace

void gl_minimal_load() {
  load(gl.ClearColor, "glClearColor");
  load(gl.Clear, "glClear");
  load(gl.Viewport, "glViewport");
  load(gl.Disable, "glDisable");
  load(gl.GetString, "glGetString");
  load(gl.GetIntegerv, "glGetIntegerv");
  load(gl.BindFramebuffer, "glBindFramebuffer");
  load(gl.ReadBuffer, "glReadBuffer");
  load(gl.PixelStorei, "glPixelStorei");
  load(gl.ReadPixels, "glReadPixels");
  load(gl.DrawBuffer, "glDrawBuffer");
  // All or nothing: one missing entry point disables the whole set, so the functions below test
  // this flag instead of each pointer.
  loaded = gl.ClearColor && gl.Clear && gl.Viewport && gl.Disable && gl.GetString && gl.GetIntegerv &&
           gl.BindFramebuffer && gl.ReadBuffer && gl.PixelStorei && gl.ReadPixels && gl.DrawBuffer;
}

const char* gl_minimal_version() {
  return loaded ? reinterpret_cast<const char*>(gl.GetString(GL_VERSION)) : nullptr;
}

void gl_minimal_clear_black(int width, int height) {
  if (!loaded) return;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.DrawBuffer(GL_BACK);
  gl.Viewport(0, 0, width, height);
  // glClear is clipped by the scissor rectangle, so a test left enabled would leave part of the
  // window uncleared.
  gl.Disable(GL_SCISSOR_TEST);
  gl.ClearColor(0, 0, 0, 1);
  gl.Clear(GL_COLOR_BUFFER_BIT);
}

bool gl_minimal_read_shown(u32* pixels, int width, int height) {
  if (!loaded || width <= 0 || height <= 0) return false;
  GLint read_fb = 0, read_buffer = 0, pack = 4;
  gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_fb);
  gl.GetIntegerv(GL_READ_BUFFER, &read_buffer);
  gl.GetIntegerv(GL_PACK_ALIGNMENT, &pack);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl.ReadBuffer(GL_BACK);
  // Four-byte pixels are packed without gaps at this alignment. At 8, a row of 5 pixels would take
  // 24 bytes instead of 20 and no longer match the buffer.
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.ReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  gl.PixelStorei(GL_PACK_ALIGNMENT, pack);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_fb));
  // The read buffer is a setting of the bound framebuffer, so the earlier framebuffer has to be
  // bound again before its value is put back.
  gl.ReadBuffer(static_cast<GLenum>(read_buffer));
  // OpenGL's first row is the bottom one.
  std::vector<u32> row(static_cast<size_t>(width));
  // Swaps rows from the outside in; with 5 rows it swaps 0 with 4 and 1 with 3, and the middle one
  // stays.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::memcpy(row.data(), pixels + static_cast<size_t>(top) * width, width * 4u);
    std::memcpy(pixels + static_cast<size_t>(top) * width, pixels + static_cast<size_t>(bottom) * width, width * 4u);
    std::memcpy(pixels + static_cast<size_t>(bottom) * width, row.data(), width * 4u);
  }
  // The window's alpha may hold anything, so every pixel is made opaque.
  for (int i = 0; i < width * height; ++i) pixels[i] |= 0xFF000000u;
  return true;
}
