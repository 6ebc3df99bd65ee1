/*
 * Gives the OpenGL tests one hidden SDL window and a fresh back end for each test, and moves
 * pixels through the command processor's ports. The window is made once, and the outcome, good or
 * bad, stays in file-level state along with the error text. start() comes before drawing: it
 * fetches the window, sizes it, restarts the back end and opens the drawing area. load() and
 * store() then send a GP0 header and pass the pixels two to a word.
 */
#include "tests/gpu/gl/gl_fixture.h"

#include <string>

namespace {
SDL_Window* window = nullptr;
std::string error;
bool tried = false;
}  // namespace

SDL_Window* gl_test_window() {
  // A failed attempt is remembered too: later calls return null at once and the first error text
  // stays.
  if (tried) return window;
  tried = true;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  window = SDL_CreateWindow("gl tests", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 512,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) {
    error = SDL_GetError();
    return nullptr;
  }
  if (!SDL_GL_CreateContext(window)) {
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    window = nullptr;
    return nullptr;
  }
  SDL_GL_SetSwapInterval(0);
  return window;
}

const char* gl_test_window_error() { return error.c_str(); }

void gl_test_resize(int width, int height) {
  SDL_SetWindowSize(gl_test_window(), width, height);
  SDL_PumpEvents();
}

void GlTest::start(int scale, int window_w, int window_h) {
  ASSERT_NE(gl_test_window(), nullptr) << "no OpenGL 3.3 core context: " << gl_test_window_error();
  gl_test_resize(window_w, window_h);
  gl_shutdown();
  gpu_reset();
  ASSERT_EQ(gl_init(scale, window_w, window_h), 0);
  gl_counters() = GlCounters{};
  open_clip();
  gp0({0xE1000000, 0xE2000000, 0xE6000000});
}

void GlTest::load(int x, int y, int w, int h, const std::vector<u16>& pixels) {
  gp0({0xA0000000, xy(x, y), static_cast<u32>(h) << 16 | static_cast<u32>(w)});
  const size_t n = static_cast<size_t>(w) * h;
  for (size_t i = 0; i < n; i += 2) {
    // An odd count pads the last word with a zero high half: 3 pixels go out as 2 words.
    const u32 lo = pixels[i], hi = i + 1 < n ? pixels[i + 1] : 0;
    gpu_write_gp0(lo | hi << 16);
  }
}

void GlTest::load_fill(int x, int y, int w, int h, u16 value) {
  load(x, y, w, h, std::vector<u16>(static_cast<size_t>(w) * h, value));
}

std::vector<u16> GlTest::store(int x, int y, int w, int h) {
  gp0({0xC0000000, xy(x, y), static_cast<u32>(h) << 16 | static_cast<u32>(w)});
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<u16> out;
  out.reserve(n + 1);
  for (size_t i = 0; i < n; i += 2) {
    const u32 word = gpu_read_gpuread();
    out.push_back(static_cast<u16>(word));
    if (i + 1 < n) out.push_back(static_cast<u16>(word >> 16));
  }
  return out;
}
