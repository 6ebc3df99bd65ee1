// The display settings: the [Video] section of Settings.ini, the record the graphics screen
// copies out and back, and the scalers through which the game's renderer stretches its draw
// distance and fog.
#pragma once

#include <cstdio>

#include "runtime/core/types.h"

enum VideoMode : s32 { VIDEO_WINDOWED = 0, VIDEO_BORDERLESS = 1, VIDEO_FULLSCREEN = 2 };
enum VideoFog : s32 { FOG_NORMAL = 0, FOG_LIGHT = 1, FOG_OFF = 2 };
inline constexpr s32 DRAW_DISTANCE_FULL = 10000;

// Nine i32 in this order; the graphics screen copies the whole record.
struct VideoSettings {
  s32 mode;
  s32 window_width, window_height;          // the drawing area of the window
  s32 fullscreen_width, fullscreen_height;  // 0 x 0: the desktop's resolution
  s32 widescreen;                           // 0 off, 1 on
  s32 draw_distance;                        // percent 50-400, or DRAW_DISTANCE_FULL
  s32 object_distance;                      // percent 50-400
  s32 fog;                                  // VideoFog
};
ZEPT_SIZE(VideoSettings, 36);

// The settings in memory (the window, Alt+Enter and the graphics screen change them).
VideoSettings& video_settings();
// The mode Alt+Enter returns to from a window (starts Borderless).
s32& video_last_fullscreen_mode();

// Settings.ini
void video_default_settings();
bool video_parse_setting(const char* section, const char* key, const char* value);
bool video_write_settings(std::FILE* file);  // false when a write failed

// Graphics screen
void video_get_settings(VideoSettings* out);
void video_apply_settings(const VideoSettings* in);
bool video_save_settings();

// Game renderer and object lists; each first applies ZEPT_DRAWDIST, ZEPT_OBJDIST, ZEPT_FOG once.
bool video_draw_whole_level();
void video_set_level_extent(int extent);
int video_scale_draw_distance(int far_distance);
int video_fog_start(int near_distance, int far_distance);
int video_fog_start16(int near_distance, int far_distance);
int video_fog_shift(int near_distance, int far_distance, int game_shift);
int video_scale_object_distance(int distance);
u32 video_scale_suspend_distance(u32 distance);

// For tests: forget that the environment overrides were applied and the level extent.
void video_scalers_reset();
