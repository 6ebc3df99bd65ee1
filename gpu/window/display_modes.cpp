/*
 * Lists resolutions for the graphics screen and picks the exclusive fullscreen mode. Display
 * queries go through a replaceable table of functions, SDL's by default. One static list is shared
 * by all callers: video_list_display_modes fills it for one window mode, and
 * video_get_display_mode reads entries from it, rebuilding it first if it was built for another.
 */
#include "gpu/window/display_modes.h"

#include <SDL.h>

#include <algorithm>

#include "gpu/window/video_settings.h"
#include "gpu/window/window.h"

static int sdl_mode_count(int display) { return SDL_GetNumDisplayModes(display); }

static bool sdl_mode(int display, int index, int* width, int* height, int* refresh) {
  SDL_DisplayMode m;
  if (SDL_GetDisplayMode(display, index, &m) != 0) return false;
  *width = m.w;
  *height = m.h;
  *refresh = m.refresh_rate;
  return true;
}

static bool sdl_desktop_mode(int display, int* width, int* height, int* refresh) {
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(display, &m) != 0) return false;
  *width = m.w;
  *height = m.h;
  *refresh = m.refresh_rate;
  return true;
}

static bool sdl_usable_bounds(int display, int* width, int* height) {
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(display, &r) != 0) return false;
  *width = r.w;
  *height = r.h;
  return true;
}

static const DisplayModeSource sdl_source = {sdl_mode_count, sdl_mode, sdl_desktop_mode, sdl_usable_bounds};
static const DisplayModeSource* source = &sdl_source;

const DisplayModeSource& sdl_display_mode_source() { return sdl_source; }
// Only the pointer is kept, so the table passed in must outlive its use here.
void video_set_display_mode_source(const DisplayModeSource* s) { source = s ? s : &sdl_source; }
const DisplayModeSource& video_display_mode_source() { return *source; }

int video_choose_fullscreen_mode(int display, int width, int height) {
  if (width <= 0) return -1;
  int chosen = -1, chosen_refresh = 0;
  int count = source->mode_count(display);
  for (int i = 0; i < count; ++i) {
    int w, h, refresh;
    if (!source->mode(display, i, &w, &h, &refresh) || w != width || h != height) continue;
    // Once a 60 Hz match is held nothing replaces it; until then 60 Hz or any higher rate than the
    // held one wins. Rates of 50, 75, 60 and 144 select 50, then 75, then 60, and stay there.
    if (chosen < 0 || (chosen_refresh != 60 && (refresh == 60 || refresh > chosen_refresh))) {
      chosen = i;
      chosen_refresh = refresh;
    }
  }
  return chosen;
}

struct ModeSize {
  int width, height;
};
static constexpr int MODE_LIST_MAX = 256;
static ModeSize mode_list[MODE_LIST_MAX];
static int mode_list_count = 0;
static int mode_list_built_for = -1;

static void add_mode(int width, int height) {
  // The same size is usually reported once per refresh rate; the list keeps one entry for it.
  // Sizes beyond the array's capacity are dropped.
  for (int i = 0; i < mode_list_count; ++i)
    if (mode_list[i].width == width && mode_list[i].height == height) return;
  if (mode_list_count < MODE_LIST_MAX) mode_list[mode_list_count++] = {width, height};
}

int video_list_display_modes(int mode) {
  mode_list_count = 0;
  mode_list_built_for = mode;
  int display = video_window_display();
  int w, h, refresh;
  if (mode == VIDEO_BORDERLESS) {
    if (source->desktop_mode(display, &w, &h, &refresh)) add_mode(w, h);
    return mode_list_count;
  }
  int usable_w = 0, usable_h = 0;
  // If the source knows no usable bounds, windowed sizes are not limited.
  bool limited = mode == VIDEO_WINDOWED && source->usable_bounds(display, &usable_w, &usable_h);
  int count = source->mode_count(display);
  for (int i = 0; i < count; ++i) {
    if (!source->mode(display, i, &w, &h, &refresh) || w < 640 || h < 480) continue;
    // With 1920 x 1040 usable, 1600 x 900 needs 940 lines and stays, while 1280 x 1024 needs 1064
    // and is left out.
    if (limited && (w > usable_w || h + 40 > usable_h)) continue;  // 40: the title bar
    add_mode(w, h);
  }
  // The current window size is offered even if it is no display mode or exceeds the limits above.
  // It is added before the sort so that it lands in order.
  if (mode == VIDEO_WINDOWED) add_mode(video_settings().window_width, video_settings().window_height);
  std::sort(mode_list, mode_list + mode_list_count, [](const ModeSize& a, const ModeSize& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
  });
  return mode_list_count;
}

void video_get_display_mode(int mode, int index, int* width, int* height) {
  // For the same mode the list is reused as it stands, so a changed window size or display shows
  // up only after video_list_display_modes runs again.
  if (mode != mode_list_built_for) video_list_display_modes(mode);
  if (index < 0 || index >= mode_list_count) {
    *width = *height = 0;
    return;
  }
  *width = mode_list[index].width;
  *height = mode_list[index].height;
}

void video_forget_display_modes() {
  mode_list_count = 0;
  mode_list_built_for = -1;
}
