// The display modes the graphics screen lists and the exclusive fullscreen mode chosen for a
// resolution. The modes come through a source (SDL's video subsystem in the program, a fixed
// list in the tests, since a virtual X server has a single mode).
#pragma once

#include "runtime/core/types.h"

struct DisplayModeSource {
  int (*mode_count)(int display);
  bool (*mode)(int display, int index, int* width, int* height, int* refresh);
  bool (*desktop_mode)(int display, int* width, int* height, int* refresh);
  bool (*usable_bounds)(int display, int* width, int* height);  // false: no limit known
};

const DisplayModeSource& sdl_display_mode_source();
// Replaces the source (null: back to SDL's).
void video_set_display_mode_source(const DisplayModeSource* source);
const DisplayModeSource& video_display_mode_source();

// The mode for exclusive fullscreen at width x height: the first exact match, replaced by a
// later match only while the chosen one is not 60 Hz and the later one is 60 Hz or faster.
// Returns its index, or -1 when there is no match (or no size asked for: the desktop's mode).
int video_choose_fullscreen_mode(int display, int width, int height);

// The list of the graphics screen for a mode (VideoMode); the count.
int video_list_display_modes(int mode);
// Entry `index` of the list for `mode` (rebuilt when it was built for another mode); 0 x 0
// outside the list.
void video_get_display_mode(int mode, int index, int* width, int* height);
// For tests: the next call rebuilds the list.
void video_forget_display_modes();
