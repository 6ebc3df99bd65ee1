// The Graphics screen: the host's display settings edited on a copy and applied on APPLY. A new
// display mode, resolution or widescreen setting is kept only when accepted within 15 seconds,
// else the previous settings come back; distances and fog alone are applied and saved at once.
#include <cstdio>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/text/text.h"
#include "game/frontend/options/options.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/shell/shell_frame.h"
#include "gpu/window/display_modes.h"

namespace {

// The values index kLabels, kRowY and kHints, so the four have to stay in step. The rows up to
// ROW_FOG hold a value, which graphics_input relies on when accept steps a value.
enum GraphicsRow : s32 {
  ROW_MODE = 0, ROW_RESOLUTION = 1, ROW_WIDESCREEN = 2, ROW_DRAW_DISTANCE = 3, ROW_OBJECT_DISTANCE = 4, ROW_FOG = 5,
  ROW_APPLY = 6, ROW_BACK_TO_OPTIONS = 7,
};
constexpr const char* kLabels[GRAPHICS_ROWS] = {"DISPLAY MODE", "RESOLUTION", "WIDESCREEN", "DRAW DISTANCE",
                                                "OBJECT DISTANCE", "FOG", "APPLY", "BACK TO OPTIONS"};
constexpr s32 kRowY[GRAPHICS_ROWS] = {77, 101, 125, 149, 173, 197, 245, 269};
constexpr const char* kModes[3] = {"WINDOWED", "BORDERLESS", "FULLSCREEN"};
constexpr const char* kFogs[3] = {"NORMAL", "LIGHT", "OFF"};
// Has to stay in ascending order, as Shell_StepDistance takes the first match from either end. The
// last entry is offered for the draw distance only.
constexpr s32 kDistances[5] = {100, 200, 300, 400, DRAW_DISTANCE_FULL};
constexpr s32 kValueX = 475, kKeepX = 130, kKeepY = 317;
constexpr s32 kLineSize = 64;

// Wraps into 0..2.
s32 wrap3(s32 value) { return ((value % 3) + 3) % 3; }

void step_resolution(VideoSettings& v, s32 delta) {
  // Borderless has no size to choose, so the step is refused with the back sound.
  if (v.mode == VIDEO_BORDERLESS) {
    front_sound(SOUND_BACK);
    return;
  }
  front_sound(SOUND_MOVE);
  const s32 count = video_list_display_modes(v.mode);
  // Without a listed size there is nothing to step to; the size stays.
  if (count <= 0) return;
  // References into the edited settings: the window and the fullscreen mode each keep their own
  // size, and stepping one leaves the other alone.
  s32& w = v.mode == VIDEO_FULLSCREEN ? v.fullscreen_width : v.window_width;
  s32& h = v.mode == VIDEO_FULLSCREEN ? v.fullscreen_height : v.window_height;
  s32 found = -1;
  for (s32 i = 0; i < count; ++i) {
    s32 lw = 0, lh = 0;
    video_get_display_mode(v.mode, i, &lw, &lh);
    if (lw == w && lh == h) found = i;
  }
  // Adding count keeps the left side positive: with 5 sizes, left from 0 gives (0 - 1 + 5) % 5 =
  // 4. A current size missing from the list starts at the first one going right and at the last
  // going left.
  const s32 index = found >= 0 ? (found + delta + count) % count : delta > 0 ? 0 : count - 1;
  video_get_display_mode(v.mode, index, &w, &h);
}

// Changes only the edited copy, so nothing shows on the display until apply. The delta is 1 or -1.
void change_row(GraphicsState& s, s32 delta) {
  VideoSettings& v = s.edited;
  switch (s.row) {
    case ROW_MODE: v.mode = wrap3(v.mode + delta + 3); break;
    // Returns directly, because step_resolution plays its own sound.
    case ROW_RESOLUTION: step_resolution(v, delta); return;
    case ROW_WIDESCREEN: v.widescreen = 1 - v.widescreen; break;
    // The counts say how much of kDistances is offered: all five for the draw distance, the first
    // four, up to 400, for the object distance.
    case ROW_DRAW_DISTANCE: v.draw_distance = Shell_StepDistance(v.draw_distance, delta, 5); break;
    case ROW_OBJECT_DISTANCE: v.object_distance = Shell_StepDistance(v.object_distance, delta, 4); break;
    case ROW_FOG: v.fog = wrap3(v.fog + delta + 3); break;
    default: return;
  }
  front_sound(SOUND_MOVE);
}

// Covers the settings that need confirming after a change. Both stored sizes count, including the
// one the present mode doesn't use.
bool same_display(const VideoSettings& a, const VideoSettings& b) {
  return a.mode == b.mode && a.window_width == b.window_width && a.window_height == b.window_height &&
         a.fullscreen_width == b.fullscreen_width && a.fullscreen_height == b.fullscreen_height &&
         a.widescreen == b.widescreen;
}

void apply(GraphicsState& s) {
  // Three cases: nothing changed is refused; a change of distances or fog alone is applied and
  // saved at once; any other change is applied but only saved once accepted.
  if (Shell_SameVideoSettings(&s.edited, &s.current)) {
    front_sound(SOUND_BACK);
  } else if (same_display(s.edited, s.current)) {
    video_apply_settings(&s.edited);
    s.current = s.edited;
    video_save_settings();
    front_sound(SOUND_ACCEPT);
  } else {
    // Taken before the new settings go in, so undo has something to return to. current stays at
    // the old values until the player accepts.
    s.backup = s.current;
    video_apply_settings(&s.edited);
    front_sound(SOUND_ACCEPT);
    s.countdown = GRAPHICS_KEEP_FRAMES;
  }
}

void undo(GraphicsState& s) {
  video_apply_settings(&s.backup);
  // The rows go back as well, so they show what is in effect again. current needs no repair, since
  // it isn't touched while the countdown runs.
  s.edited = s.backup;
  s.countdown = 0;
}

}  // namespace

bool graphics_input(GraphicsState& s) {
  SControl& pad = Controls[0];
  const bool accept = pad.button[PAD_ACCEPT].pressed != 0, back = pad.button[PAD_BACK].pressed != 0;
  // While the countdown runs, only accept and back do anything.
  if (s.countdown > 0) {
    if (accept) {
      s.current = s.edited;
      video_save_settings();
      front_sound(SOUND_ACCEPT);
      s.countdown = 0;
    } else if (back || --s.countdown == 0) {
      // Reached by back or by the countdown running out; both restore the old settings.
      undo(s);
      front_sound(SOUND_BACK);
    }
    // Returning here keeps the accept or back that answered the question from also acting on the
    // selected row or leaving the screen.
    return false;
  }
  if (Shell_ButtonRepeat(&pad.button[PAD_MENU_UP])) {
    // Adding GRAPHICS_ROWS - 1 steps up without going negative: from row 0 it gives 7, the last
    // row.
    s.row = (s.row + GRAPHICS_ROWS - 1) % GRAPHICS_ROWS;
    front_sound(SOUND_MOVE);
  }
  if (Shell_ButtonRepeat(&pad.button[PAD_MENU_DOWN])) {
    s.row = (s.row + 1) % GRAPHICS_ROWS;
    front_sound(SOUND_MOVE);
  }
  // On a value row accept works like right. Otherwise left and right pressed together cancel out
  // to 0.
  const s32 delta = accept && s.row <= ROW_FOG
                        ? 1
                        : (pad.button[PAD_MENU_RIGHT].pressed ? 1 : 0) - (pad.button[PAD_MENU_LEFT].pressed ? 1 : 0);
  if (delta != 0) change_row(s, delta);
  if (accept && s.row == ROW_APPLY) apply(s);
  // Edits that were never applied are dropped here, as they exist only in the copy.
  if ((accept && s.row == ROW_BACK_TO_OPTIONS) || back) {
    front_sound(SOUND_BACK);
    return true;
  }
  return false;
}

namespace {

// The buffer must hold kLineSize characters. Rows without a value, APPLY and BACK TO OPTIONS,
// leave it empty.
void value_text(char* out, const GraphicsState& s, s32 row) {
  const VideoSettings& v = s.edited;
  out[0] = 0;
  switch (row) {
    // wrap3 keeps the index inside the three names even if the settings hold another number.
    case ROW_MODE: std::snprintf(out, kLineSize, "%s", kModes[wrap3(v.mode)]); break;
    case ROW_RESOLUTION: {
      s32 w = v.window_width, h = v.window_height;
      if (v.mode == VIDEO_FULLSCREEN) {
        w = v.fullscreen_width;
        h = v.fullscreen_height;
      } else if (v.mode == VIDEO_BORDERLESS) {
        // Borderless shows the first size in its own list, or 0 X 0 when the list is empty.
        w = h = 0;
        if (video_list_display_modes(VIDEO_BORDERLESS) > 0) video_get_display_mode(VIDEO_BORDERLESS, 0, &w, &h);
      }
      std::snprintf(out, kLineSize, "%d X %d", w, h);
      break;
    }
    case ROW_WIDESCREEN: std::snprintf(out, kLineSize, "%s", v.widescreen ? "ON" : "OFF"); break;
    case ROW_DRAW_DISTANCE: Shell_FormatDistance(out, v.draw_distance); break;
    case ROW_OBJECT_DISTANCE: Shell_FormatDistance(out, v.object_distance); break;
    case ROW_FOG: std::snprintf(out, kLineSize, "%s", kFogs[wrap3(v.fog)]); break;
    default: break;
  }
}

// Both parts are joined by a space into one line; a null first part means the row has no hint.
struct Hint {
  const char* first;
  const char* second;
};
constexpr Hint kHints[GRAPHICS_ROWS] = {
    {"LEFT OR RIGHT TO CHANGE", ""},  {"LEFT OR RIGHT TO CHANGE", ""}, {"MORE OF THE WORLD AT THE", "SIDES OF WIDE SCREENS"},
    {"HOW FAR AWAY THE LEVEL", "AND ITS FOG ARE DRAWN"}, {"HOW FAR OBJECTS STAY", "DETAILED AND VISIBLE"},
    {"LIGHT FOGS ONLY THE", "FARTHEST PART"}, {"ACCEPT TO SWITCH", ""}, {nullptr, nullptr},
};

void hint_text(char* out, const GraphicsState& s) {
  // A copy, so the two special cases below can replace the row's usual hint: a borderless
  // resolution explains itself, and APPLY says nothing when there is nothing to apply.
  Hint h = kHints[s.row];
  if (s.row == ROW_RESOLUTION && s.edited.mode == VIDEO_BORDERLESS) h = {"BORDERLESS USES THE", "DESKTOP RESOLUTION"};
  if (s.row == ROW_APPLY && Shell_SameVideoSettings(&s.edited, &s.current)) h = {nullptr, nullptr};
  out[0] = 0;
  if (h.first) std::snprintf(out, kLineSize, "%s %s", h.first, h.second);
}

}  // namespace

void graphics_texts(const GraphicsState& s, OptionsTexts& out) {
  out.count = 0;
  char text[kLineSize];
  for (s32 row = 0; row < GRAPHICS_ROWS; ++row) {
    // Dimmed rows are those that would be refused now: the resolution in borderless mode and APPLY
    // without a change.
    const bool dimmed = (row == ROW_RESOLUTION && s.edited.mode == VIDEO_BORDERLESS) ||
                        (row == ROW_APPLY && Shell_SameVideoSettings(&s.edited, &s.current));
    // No row is highlighted during the countdown, as the cursor can't move then.
    const u32 colour = options_row_colour(row == s.row && s.countdown == 0, dimmed);
    out.add(OPTIONS_LABEL_X, kRowY[row], JUSTIFY_LEFT, colour, kLabels[row]);
    value_text(text, s, row);
    out.add(kValueX, kRowY[row], JUSTIFY_CENTRE, colour, text);
  }
  if (s.countdown > 0) {
    out.add(kKeepX, kKeepY, JUSTIFY_LEFT, ROW_SELECTED, "KEEP THESE SETTINGS");
    // Rounds up to whole seconds at 60 frames each: 61 frames left show 2, and 60 down to 1 show
    // 1, so 0 is never displayed.
    std::snprintf(text, sizeof text, "ACCEPT TO KEEP   BACK TO UNDO   %d", (s.countdown + 59) / 60);
  } else {
    // text still holds the last row's value here; hint_text empties it before writing.
    hint_text(text, s);
  }
  out.add(OPTIONS_HINT_X, OPTIONS_HINT_Y, JUSTIFY_CENTRE, ROW_NORMAL, text);
}

// Goes to the nearest listed distance in the given direction, so a value not in the list joins it:
// 250 goes up to 300 and down to 200. The ends wrap: with a count of 4, 400 goes up to 100 and 100
// goes down to 400.
s32 Shell_StepDistance(s32 value, s32 direction, s32 count) {
  // Keeps the count within the five entries of kDistances.
  if (count < 1) count = 1;
  if (count > 5) count = 5;
  if (direction > 0) {
    for (s32 i = 0; i < count; ++i)
      if (kDistances[i] > value) return kDistances[i];
    return kDistances[0];
  }
  // Searched from the top down, so the first smaller value found is also the nearest.
  for (s32 i = count - 1; i >= 0; --i)
    if (kDistances[i] < value) return kDistances[i];
  return kDistances[count - 1];
}

// Writes at most 32 characters. The full distance is tested before the numeric forms; of the
// others, 300 becomes 3X and 150 becomes 150 PERCENT.
void Shell_FormatDistance(char* out, s32 value) {
  if (value == DRAW_DISTANCE_FULL)
    std::snprintf(out, 32, "%s %s", "ENTIRE", "LEVEL");
  else if (value == 100)
    std::snprintf(out, 32, "%s %s", "NORMAL", "");
  else if (value % 100 == 0)
    std::snprintf(out, 32, "%dX", value / 100);
  else
    std::snprintf(out, 32, "%d PERCENT", value);
}

bool Shell_SameVideoSettings(const VideoSettings* a, const VideoSettings* b) {
  return same_display(*a, *b) && a->draw_distance == b->draw_distance && a->object_distance == b->object_distance &&
         a->fog == b->fog;
}

s32 Shell_GraphicsScreen() {
  static OptionsTexts texts;
  GraphicsState s{};
  video_get_settings(&s.current);
  // A fullscreen size not set yet is taken from the first borderless size. This happens before the
  // copies are made, so it doesn't count as a change the player made.
  if (s.current.fullscreen_width <= 0 && video_list_display_modes(VIDEO_BORDERLESS) > 0)
    video_get_display_mode(VIDEO_BORDERLESS, 0, &s.current.fullscreen_width, &s.current.fullscreen_height);
  s.edited = s.backup = s.current;
  shell_set_screen("graphics");
  options_begin_screen();
  s32 result = 0;
  while (result == 0) {
    if (!options_next_frame()) {
      result = MENU_RESET;
      break;
    }
    shell_selected_entry = s.row;
    if (graphics_input(s)) result = MENU_BACK;
    // graphics_input leaves the presses in place, so they are cleared here before the next pass
    // can see them again.
    shell_clear_presses();
    graphics_texts(s, texts);
    options_draw_texts(texts);
    at::Screen_FlipWithHook();
  }
  // Leaving with the countdown still running counts as not accepted, so the earlier settings are
  // put back.
  if (s.countdown != 0) video_apply_settings(&s.backup);
  options_end_background();
  return result;
}

