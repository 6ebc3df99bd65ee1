/*
 * Holds the video settings, reads and writes their [Video] section, and turns them into the
 * distances and fog values used for drawing. One static record is shared by the parser, the
 * settings screen's get and apply calls, and the scalers. The section's handlers are registered
 * during static initialization. The scaling functions first apply environment overrides to that
 * record, once until video_scalers_reset, and then compute from it. At default values they hand
 * back the game's own numbers unchanged.
 */
#include "gpu/window/video_settings.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "gpu/window/window.h"
#include "gpu/window/window_backend.h"
#include "runtime/core/env.h"
#include "runtime/log/log.h"
#include "runtime/settings/settings_file.h"

ZEPT_HOOK_DEFINE(window_gl_init, gl_init);
ZEPT_HOOK_DEFINE(window_gl_shutdown, gl_shutdown);
ZEPT_HOOK_DEFINE(window_gl_present, gl_present);
ZEPT_HOOK_DEFINE(window_gl_set_widescreen, gl_set_widescreen);
ZEPT_HOOK_DEFINE(window_gl_before_vram_store, before_store);
ZEPT_HOOK_DEFINE(window_gl_capture_rect, capture);
ZEPT_HOOK_DEFINE(window_gpu_reset, gpu_reset);
ZEPT_HOOK_DEFINE(window_gpu_toggle_field, gpu_toggle_field);
ZEPT_HOOK_DEFINE(window_gpu_display_geometry, display_area);
ZEPT_HOOK_DEFINE(window_gpu_display_to_rgba, gpu_display_to_rgba);
ZEPT_HOOK_DEFINE(window_gpu_vram_pixels, vram_pixels);
ZEPT_HOOK_DEFINE(window_r3d_enabled, r3d_enabled);
ZEPT_HOOK_DEFINE(r3d_set_model_context, set_model_context);
ZEPT_HOOK_DEFINE(r3d_clear_model_context, clear_model_context);

static VideoSettings settings = {VIDEO_WINDOWED, 960, 720, 0, 0, 1, 100, 100, FOG_NORMAL};
// Remembers which fullscreen kind was used last; the parser and video_apply_settings update it
// only for a mode that is not windowed.
static s32 last_fullscreen_mode = VIDEO_BORDERLESS;
// Used only when the draw distance is Full; 0 until a level reports its size.
static int level_extent = 0;
static bool overrides_applied = false;

VideoSettings& video_settings() { return settings; }
s32& video_last_fullscreen_mode() { return last_fullscreen_mode; }

static const char* const mode_names[] = {"Windowed", "Borderless", "Fullscreen"};
static const char* const fog_names[] = {"Normal", "Light", "Off"};

// Restores the same values as the initializer above; the last fullscreen mode is left alone.
void video_default_settings() { settings = {VIDEO_WINDOWED, 960, 720, 0, 0, 1, 100, 100, FOG_NORMAL}; }

// Text that is not a number reaches this as 0 from atoi and so becomes 50.
static int clamp_percent(int v) { return v < 50 ? 50 : v > 400 ? 400 : v; }

// The index of the first name that is a prefix of the value (any case), or -1.
static int prefix_choice(const char* value, const char* const* names, int count) {
  for (int i = 0; i < count; ++i)
    if (strncasecmp(value, names[i], std::strlen(names[i])) == 0) return i;
  return -1;
}

static bool parse_size(const char* value, s32* width, s32* height) {
  int w, h;
  // An empty value fails here and leaves the size as it was. That is how an empty
  // FullscreenResolution keeps the 0 x 0 default, meaning the desktop's resolution.
  if (std::sscanf(value, "%dx%d", &w, &h) != 2) return false;
  if (w < 320 || w > 16320 || h < 240 || h > 16384) return false;
  *width = w;
  *height = h;
  return true;
}

static int parse_draw_distance(const char* value) {
  if (strncasecmp(value, "full", 4) == 0) return DRAW_DISTANCE_FULL;
  return clamp_percent(std::atoi(value));
}

bool video_parse_setting(const char* section, const char* key, const char* value) {
  // False means the section belongs to someone else. Inside [Video] the result is true even for an
  // unknown key or a bad value, which is then skipped.
  if (strcasecmp(section, "Video") != 0) return false;
  while (*value == ' ' || *value == '\t') ++value;
  if (!strcasecmp(key, "Mode")) {
    int m = prefix_choice(value, mode_names, 3);
    if (m >= 0) settings.mode = m;
  } else if (!strcasecmp(key, "WindowSize")) {
    parse_size(value, &settings.window_width, &settings.window_height);
  } else if (!strcasecmp(key, "FullscreenResolution")) {
    parse_size(value, &settings.fullscreen_width, &settings.fullscreen_height);
  } else if (!strcasecmp(key, "Widescreen")) {
    // Unlike Mode and Fog, where an unknown word keeps the old value, anything not recognized here
    // turns widescreen off.
    settings.widescreen = !strncasecmp(value, "on", 2) || value[0] == '1' || !strncasecmp(value, "yes", 3);
  } else if (!strcasecmp(key, "DrawDistance")) {
    settings.draw_distance = parse_draw_distance(value);
  } else if (!strcasecmp(key, "ObjectDistance")) {
    settings.object_distance = clamp_percent(std::atoi(value));
  } else if (!strcasecmp(key, "Fog")) {
    int f = prefix_choice(value, fog_names, 3);
    if (f >= 0) settings.fog = f;
  } else {
    log_line("Settings.ini: unknown setting \"%s\" in [Video]", key);
  }
  if (settings.mode == VIDEO_BORDERLESS || settings.mode == VIDEO_FULLSCREEN) last_fullscreen_mode = settings.mode;
  return true;
}

static const char video_comment[] =
    "\n"
    "; Mode = Windowed, Borderless (fullscreen at the desktop's resolution) or Fullscreen\n"
    ";   (switches the display to FullscreenResolution; empty: the desktop's resolution).\n"
    "; WindowSize is the drawing area of the window. Either way the game is drawn at the\n"
    ";   resolution it is shown at.\n"
    "; Widescreen = On shows more of the world at the sides on screens wider than 4:3 (the\n"
    ";   menus and 2D overlays stay 4:3); Off keeps the game 4:3 with black bars.\n"
    "; Alt+Enter switches between the window and fullscreen.\n"
    "; DrawDistance is how far the level is drawn, in percent of the game's own distance\n"
    ";   (50-400; the fog moves out with it), or Full for the entire level (the fog then\n"
    ";   reaches across it).\n"
    "; ObjectDistance is how far models keep their detail and stay visible (50-400).\n"
    "; Fog = Normal, Light (only the far half) or Off.\n";

bool video_write_settings(std::FILE* f) {
  const VideoSettings& s = settings;
  // Each write depends on the one before, so the first failure stops the output and is what the
  // caller sees.
  bool ok = std::fputs(video_comment, f) >= 0;
  ok = ok && std::fprintf(f, "\n[Video]\n") >= 0;
  // The names written here are the ones prefix_choice matches on reading, so the file reads back
  // to the same setting. An index outside the table is written as the first name.
  ok = ok && std::fprintf(f, "Mode = %s\n", mode_names[s.mode >= 0 && s.mode <= 2 ? s.mode : 0]) >= 0;
  ok = ok && std::fprintf(f, "WindowSize = %dx%d\n", s.window_width, s.window_height) >= 0;
  if (s.fullscreen_width > 0)
    ok = ok && std::fprintf(f, "FullscreenResolution = %dx%d\n", s.fullscreen_width, s.fullscreen_height) >= 0;
  else
    ok = ok && std::fprintf(f, "FullscreenResolution =\n") >= 0;
  ok = ok && std::fprintf(f, "Widescreen = %s\n", s.widescreen ? "On" : "Off") >= 0;
  if (s.draw_distance == DRAW_DISTANCE_FULL)
    ok = ok && std::fprintf(f, "DrawDistance = Full\n") >= 0;
  else
    ok = ok && std::fprintf(f, "DrawDistance = %d\n", s.draw_distance) >= 0;
  ok = ok && std::fprintf(f, "ObjectDistance = %d\n", s.object_distance) >= 0;
  ok = ok && std::fprintf(f, "Fog = %s\n", fog_names[s.fog >= 0 && s.fog <= 2 ? s.fog : 0]) >= 0;
  return ok;
}

static bool read_video_entry(const char* section, const char* key, char* value) {
  return video_parse_setting(section, key, value);
}
// [Video] comes first in the file, before the controls.
static const bool video_section_registered =
    settings_register_owner({10, video_default_settings, read_video_entry, video_write_settings});

void video_get_settings(VideoSettings* out) { *out = settings; }

void video_apply_settings(const VideoSettings* in) {
  // The record is stored and corrected before the calls at the end, since video_widescreen_in_use
  // and video_apply_display_mode are given no settings as arguments.
  settings = *in;
  // The record comes from a screen; a value outside its range must not index a name table.
  if (settings.mode < VIDEO_WINDOWED || settings.mode > VIDEO_FULLSCREEN) settings.mode = VIDEO_WINDOWED;
  if (settings.fog < FOG_NORMAL || settings.fog > FOG_OFF) settings.fog = FOG_NORMAL;
  if (settings.mode != VIDEO_WINDOWED) last_fullscreen_mode = settings.mode;
  zept_call(window_gl_set_widescreen, video_widescreen_in_use());
  video_apply_display_mode();
}

bool video_save_settings() { return settings_write_file(); }

// ---- scalers --------------------------------------------------------------------------------

static void apply_overrides_once() {
  // The values go into the shared record itself, so a later video_apply_settings replaces them,
  // and they are not applied again until video_scalers_reset.
  if (overrides_applied) return;
  overrides_applied = true;
  if (const char* v = std::getenv("ZEPT_DRAWDIST")) settings.draw_distance = parse_draw_distance(v);
  if (const char* v = std::getenv("ZEPT_OBJDIST")) settings.object_distance = clamp_percent(std::atoi(v));
  if (const char* v = std::getenv("ZEPT_FOG")) {
    // The variable holds the number of the fog choice, not its name; numbers out of range are
    // ignored.
    int f = std::atoi(v);
    if (f >= FOG_NORMAL && f <= FOG_OFF) settings.fog = f;
  }
}

void video_scalers_reset() {
  overrides_applied = false;
  level_extent = 0;
}

void video_set_level_extent(int extent) {
  apply_overrides_once();
  level_extent = extent;
}

bool video_draw_whole_level() {
  apply_overrides_once();
  // Full alone is not enough: the r3d hook must also report that it is enabled.
  return settings.draw_distance == DRAW_DISTANCE_FULL && zept_call(window_r3d_enabled);
}

static long double scaled_far(int far_distance) {
  if (settings.draw_distance == DRAW_DISTANCE_FULL) {
    // Full reaches at least four times the game's distance, the same as the 400 percent limit. For
    // 8000 that is 32000, or the level's extent if larger. Floating point keeps the product from
    // overflowing an int.
    long double four = 4.0L * far_distance;
    return level_extent > four ? static_cast<long double>(level_extent) : four;
  }
  return static_cast<long double>(settings.draw_distance) * far_distance / 100.0L;
}

static long double fog_range(int near_distance, int far_distance) {
  long double r = static_cast<long double>(far_distance - near_distance);
  // The fog's depth grows in step with the far distance. With near 4000, far 8000 and 200 percent,
  // the range of 4000 becomes 8000, and Light halves it to 4000. The test avoids dividing by zero.
  if (far_distance > 0) r = r * scaled_far(far_distance) / far_distance;
  if (settings.fog == FOG_LIGHT) r /= 2;
  // At least 1, because the doubling loop in video_fog_shift would never end on zero or a negative
  // range.
  return r < 1 ? 1 : r;
}

// Truncation toward zero, held inside the int range.
static int truncate_to_int(long double v) {
  // Converting a floating-point value that does not fit an int is undefined in C++, so both ends
  // are caught first.
  if (v >= 2147483647.0L) return 0x7FFFFFFF;
  if (v <= -2147483648.0L) return static_cast<int>(0x80000000u);
  return static_cast<int>(v);
}

static bool at_defaults() { return settings.draw_distance == 100 && settings.fog == FOG_NORMAL; }

int video_scale_draw_distance(int far_distance) {
  apply_overrides_once();
  if (settings.draw_distance == 100) return far_distance;
  long double s = scaled_far(far_distance);
  // Scaled distances are held to the largest signed 16-bit value: 20000 at 200 percent would be
  // 40000 and becomes 32767. At 100 percent the distance was already returned untouched, without
  // this limit.
  return s > 32767.0L ? 0x7FFF : truncate_to_int(s);
}

int video_fog_start(int near_distance, int far_distance) {
  apply_overrides_once();
  if (at_defaults()) return near_distance;
  // The largest int puts the start of the fog out of reach.
  if (settings.fog == FOG_OFF) return 0x7FFFFFFF;
  // The fog is measured back from the new far distance. With near 4000, far 8000 and 200 percent
  // it starts at 16000 - 8000 = 8000, or at 12000 with Light.
  return truncate_to_int(scaled_far(far_distance) - fog_range(near_distance, far_distance));
}

int video_fog_start16(int near_distance, int far_distance) {
  int v = video_fog_start(near_distance, far_distance);
  // Also brings the "off" value of video_fog_start down to 0x7FFF; there is no lower limit.
  return v > 0x7FFF ? 0x7FFF : v;
}

int video_fog_shift(int near_distance, int far_distance, int game_shift) {
  apply_overrides_once();
  if (at_defaults()) return game_shift;
  if (settings.fog == FOG_OFF) return 0;
  long double r = fog_range(near_distance, far_distance);
  int n = 0;
  // Together the loops find the largest n for which the range times 2^n is at most 4096. A range
  // of 1000 doubles to 8000 with n = 3, then halves to 4000, giving 2. A range of 8000 gives -1,
  // so the shift can be negative.
  while (r < 4096) {
    r *= 2;
    ++n;
  }
  while (r > 4096) {
    r /= 2;
    --n;
  }
  return n;
}

int video_scale_object_distance(int distance) {
  apply_overrides_once();
  if (settings.object_distance == 100) return distance;
  // The product is formed in 64 bits so that it cannot overflow, and the division drops the
  // fraction: 333 at 150 percent gives 499.
  return static_cast<int>(static_cast<s64>(distance) * settings.object_distance / 100);
}

u32 video_scale_suspend_distance(u32 distance) {
  apply_overrides_once();
  if (settings.draw_distance <= 100) return distance;
  if (settings.draw_distance == DRAW_DISTANCE_FULL) return 0xFFFFFFFFu;
  u64 v = static_cast<u64>(distance) * static_cast<u64>(settings.draw_distance) / 100u;
  // Saturates instead of wrapping, since a wrapped result would turn a very large distance into a
  // short one: 0x50000000 at 400 percent is 0x140000000 and becomes 0xFFFFFFFF.
  return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(v);
}
