/*
 * Opens one SDL window with an OpenGL 3.3 core context, keeps it in the display mode the settings
 * ask for, and presents once per video_present call. Drawing itself is left to hooks, with a plain
 * black clear and swap when no back end fills the present hook. The window, context and headless
 * flag are shared by the functions here, and those that act on the window return early while it is
 * null, so video_open_window has to come first. Alt+Return and window resizes change the same
 * settings record that video_apply_display_mode reads.
 */
#include "gpu/window/window.h"

#include <cstdio>

#include "gpu/window/display_modes.h"
#include "gpu/window/gl_minimal.h"
#include "gpu/window/video_settings.h"
#include "gpu/window/window_backend.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"
#include "runtime/log/log.h"
#include "runtime/settings/settings_file.h"

static SDL_Window* window = nullptr;
static SDL_GLContext context = nullptr;
static bool headless = false;

SDL_Window* video_window() { return window; }
bool video_headless() { return headless; }

// SDL reports a failed lookup as a negative index; display 0 stands in, so callers can use the
// result as an index directly.
int video_window_display() {
  if (!window) return 0;
  int d = SDL_GetWindowDisplayIndex(window);
  return d < 0 ? 0 : d;
}

int video_widescreen_in_use() {
  return env_present("ZEPT_WIDESCREEN") ? env_number_on("ZEPT_WIDESCREEN") : video_settings().widescreen;
}

// Copes with a half-finished opening, since context and window may each still be null. The SDL
// message is copied before the teardown, whose own SDL calls could replace it. The back end stops
// while its context still exists, and the context goes before its window.
[[noreturn]] static void window_failed() {
  char error[256];
  std::snprintf(error, sizeof error, "%s", SDL_GetError());
  zept_call(window_gl_shutdown);
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  context = nullptr;
  window = nullptr;
  fatal_error("Zeptiva needs a graphics card with OpenGL 3.3 (%s). Updating the graphics driver may help.",
              error[0] ? error : "no OpenGL 3.3 context");
}

void video_open_window(int scale) {
  headless = env_on("ZEPT_HEADLESS");
  // A repeated call still rereads the headless flag and resets the GPU; only the window is made
  // once.
  zept_call(window_gpu_reset);
  if (window) return;
  if (scale <= 0) scale = 2;

  // Settings come first because the size below is taken from them, and the DPI hint has to be set
  // before SDL's video start, which reads it.
  settings_read();
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fatal_error("Cannot open a window (SDL: %s).", SDL_GetError());

  VideoSettings& s = video_settings();
  int gl_scale = env_int("ZEPT_GL_SCALE");
  if (gl_scale < 0) gl_scale = 0;
  int width = headless ? scale * 320 : s.window_width;
  int height = headless ? scale * 240 : s.window_height;
  // "800x600" replaces the size; text that does not parse, or a zero or negative side, changes
  // nothing. A visible run also stores it in the settings as windowed, otherwise
  // video_apply_display_mode below would put the configured mode and size back.
  if (const char* v = env_value("ZEPT_WINDOW")) {
    int w, h;
    if (std::sscanf(v, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
      width = w;
      height = h;
      if (!headless) {
        s.mode = VIDEO_WINDOWED;
        s.window_width = w;
        s.window_height = h;
      }
    }
  }

  // SDL applies these attributes when it creates the window and context, so they must precede
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (headless ? SDL_WINDOW_HIDDEN : 0);
  window = SDL_CreateWindow("Zeptiva", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!window) window_failed();
  context = SDL_GL_CreateContext(window);
  if (!context) window_failed();
  // Swaps do not wait for the monitor's refresh.
  SDL_GL_SetSwapInterval(0);
  gl_minimal_load();

  // The mode is applied before measuring, so the back end starts with the final drawable size, in
  // pixels.
  video_apply_display_mode();
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  zept_call(window_gl_set_widescreen, video_widescreen_in_use());
  if (window_gl_init && window_gl_init(gl_scale, dw, dh) < 0) window_failed();
  const char* version = gl_minimal_version();
  log_line("video: %dx%d window%s, OpenGL %s", dw, dh, headless ? " (hidden)" : "", version ? version : "?");
}

void video_apply_display_mode() {
  if (!window || headless) return;
  const VideoSettings& s = video_settings();
  // Read before any mode change, so the window stays on the display it is on now.
  int display = video_window_display();
  Uint32 flags = SDL_GetWindowFlags(window);
  if (s.mode == VIDEO_BORDERLESS) {
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else if (s.mode == VIDEO_FULLSCREEN) {
    const DisplayModeSource& src = video_display_mode_source();
    SDL_DisplayMode m{};
    bool have = false;
    // Tries the configured size, then the desktop's mode; if neither can be had, the window stays
    // as it was. Only a configured size that was not found is logged, as 0 x 0 asks for the
    // desktop's.
    int index = video_choose_fullscreen_mode(display, s.fullscreen_width, s.fullscreen_height);
    if (index >= 0) have = src.mode(display, index, &m.w, &m.h, &m.refresh_rate);
    if (!have && s.fullscreen_width > 0)
      log_line("video: no %dx%d display mode, using the desktop's", s.fullscreen_width, s.fullscreen_height);
    if (!have) have = src.desktop_mode(display, &m.w, &m.h, &m.refresh_rate);
    if (have) {
      // The borderless flag contains the SDL_WINDOW_FULLSCREEN bit, so this also leaves borderless
      // before the exclusive mode is set.
      if (flags & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window, 0);
      if (SDL_SetWindowDisplayMode(window, &m) != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
        log_line("video: fullscreen %dx%d failed: %s", m.w, m.h, SDL_GetError());
    }
  } else {
    // Fullscreen ends before the window is restored and sized, and the size is set before centring
    // so that the new size is what gets centred.
    if (flags & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window, 0);
    SDL_RestoreWindow(window);
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowResizable(window, SDL_TRUE);
    SDL_SetWindowSize(window, s.window_width, s.window_height);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }
  SDL_ShowCursor(s.mode == VIDEO_WINDOWED ? SDL_ENABLE : SDL_DISABLE);
}

void video_handle_event(const SDL_Event* e) {
  if (!window || headless) return;
  VideoSettings& s = video_settings();
  // Key repeats are ignored, or holding Alt+Return would keep flipping the mode.
  if (e->type == SDL_KEYDOWN && !e->key.repeat && e->key.keysym.scancode == SDL_SCANCODE_RETURN &&
      (e->key.keysym.mod & KMOD_ALT)) {
    if (s.mode == VIDEO_WINDOWED) {
      s32 last = video_last_fullscreen_mode();
      s.mode = last == VIDEO_BORDERLESS || last == VIDEO_FULLSCREEN ? last : VIDEO_WINDOWED;
    } else {
      s.mode = VIDEO_WINDOWED;
    }
    zept_call(window_gl_set_widescreen, video_widescreen_in_use());
    video_apply_display_mode();
    settings_write_file();
  } else if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
             s.mode == VIDEO_WINDOWED &&
             !(SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
    // Maximized and fullscreen sizes are not recorded, so the settings keep the size of the normal
    // window.
    SDL_GetWindowSize(window, &s.window_width, &s.window_height);
  }
}

// ZEPT_GPUDUMP: the frames whose present is logged ("%d-%d"; anything else: none).
static bool gpudump_read = false, gpudump_on = false;
// The starting range, 0 to -1, holds no frame.
static int gpudump_first = 0, gpudump_last = -1;

void video_present() {
  // The field toggle, the geometry query and the frame log come before the window test, so they
  // also happen when no window is open.
  zept_call(window_gpu_toggle_field);
  if (!gpudump_read) {
    gpudump_read = true;
    if (const char* v = std::getenv("ZEPT_GPUDUMP"))
      gpudump_on = std::sscanf(v, "%d-%d", &gpudump_first, &gpudump_last) == 2;
  }
  VideoDisplayArea area{0, 0, 0, 0, false, false};
  zept_call(window_gpu_display_geometry, &area);
  // Both ends count: "10-12" logs frames 10, 11 and 12.
  if (gpudump_on && static_cast<s64>(frame_number) >= gpudump_first && static_cast<s64>(frame_number) <= gpudump_last) {
    log_line("present f%u disp_x=%d disp_y=%d", static_cast<unsigned>(frame_number), area.x, area.y);
  }
  if (!window) return;
  if (window_gl_present) {
    window_gl_present(window, area.x, area.y, area.width, area.height, area.is_24bit, area.enabled);
  } else {
    // No back end yet: the window still shows black and swaps at every tick.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    gl_minimal_clear_black(w, h);
    SDL_GL_SwapWindow(window);
  }
}
