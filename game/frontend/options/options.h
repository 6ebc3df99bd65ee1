// The port's two option screens: Controls (the key and gamepad bindings of the twenty game
// actions for one player, with the player's autokick and vibration switches, saved to
// Settings.ini) and Graphics (the host's display settings, a new display mode kept only when
// confirmed within 15 seconds). Both draw rows of text over the options picture, which a screen
// hook puts back before every flip, and run their own frame loops.
#pragma once

#include "game/engine/pad/pad.h"
#include "gpu/window/video_settings.h"
#include "runtime/core/types.h"

// ---- what both screens share ----------------------------------------------------------------
// A press of the button, or a repeat while it is held (above 18 frames, every fourth).
bool Shell_ButtonRepeat(SButton* button);
// The text colour of a row: selected wins over dimmed.
void Shell_SetRowColour(s32 selected, s32 dimmed);
// Justification 0 centre, 1 left, 2 right.
void Shell_DrawRowText(s32 x, s32 y, s32 justification, const char* text);
inline constexpr u32 ROW_SELECTED = 0x2484b6, ROW_DIMMED = 0x484848, ROW_NORMAL = 0x7a7a7a;  // 0xBBGGRR
inline constexpr u32 ROW_HEADER_COLOUR = 0x8c6446;
u32 options_row_colour(s32 selected, s32 dimmed);

// What a screen shows in one frame: its texts, drawn in order.
inline constexpr s32 JUSTIFY_CENTRE = 0, JUSTIFY_LEFT = 1, JUSTIFY_RIGHT = 2;
struct OptionsText {
  s32 x, y, justify;
  u32 colour;  // 0xBBGGRR
  char text[64];
};
inline constexpr s32 OPTIONS_TEXTS = 48;
struct OptionsTexts {
  OptionsText texts[OPTIONS_TEXTS];
  s32 count;
  void add(s32 x, s32 y, s32 justify, u32 colour, const char* text);
  // The first text that holds exactly this, or null.
  const OptionsText* find(const char* text) const;
};
// Draws them at 3/4 of the current font scale.
void options_draw_texts(const OptionsTexts& texts);
// The screen hook: puts the saved background back.
void Shell_RestoreScreenImage();
// Saves the background under the rows and installs the hook; the end puts it back and frees it.
void options_save_background();
void options_end_background();
// Draws the options picture and sets up a screen of the rows (both pads' presses cleared, the
// idle countdown restarted).
void options_begin_screen();

// The shell's work of a frame (music, loading, pads, the reset), then a clear table; false when
// the START+SELECT reset asks the screen to leave.
bool options_next_frame();

inline constexpr s32 OPTIONS_HINT_X = 370, OPTIONS_HINT_Y = 406;
inline constexpr s32 OPTIONS_LABEL_X = 130;

// ---- Controls -------------------------------------------------------------------------------
inline constexpr s32 CONTROLS_ROWS = 27;
inline constexpr s32 CONTROLS_VISIBLE_ROWS = 13;
inline constexpr s32 CONTROLS_CAPTURE_FRAMES = 300;
enum ControlsRowKind : u8 {
  ROW_DEVICE = 0, ROW_AUTOKICK = 1, ROW_VIBRATION = 2, ROW_HEADER = 3, ROW_ACTION = 4, ROW_RESET = 5, ROW_BACK = 6,
};
struct ControlsRow {
  u8 kind;
  u8 action;
  const char* label;
};
// The 27 rows, then a row of kind 0 without a label.
extern const ControlsRow controls_rows[CONTROLS_ROWS + 1];
// The first visible row for the selected row and the first visible one before.
s32 controls_first_row(s32 selected, s32 first);
// The next selectable row from `row` in direction +1 or -1, wrapping at both ends.
s32 controls_step_row(s32 row, s32 direction);
struct ControlsState {
  s32 player;
  s32 device;   // 0 keyboard, 1 gamepad
  s32 row;      // selected
  s32 first;    // first visible
  s32 slot;     // binding slot 0 or 1
  s32 capture;  // frames left, 0 = not capturing
  bool latch;   // a capture ended: input waits until the menu buttons are released
  bool changed;
};
// Player 2 edits the gamepad; player 1 starts on the gamepad when it has one.
ControlsState controls_start_state(s32 player);
void controls_texts(const ControlsState& s, OptionsTexts& out);
// One frame's input from the player's pad; true when the screen is left.
bool controls_input(ControlsState& s);
// -1 when left, MENU_RESET after a reset.
s32 Shell_ControlsScreen();

// ---- Graphics -------------------------------------------------------------------------------
inline constexpr s32 GRAPHICS_ROWS = 8;
inline constexpr s32 GRAPHICS_KEEP_FRAMES = 900;
s32 Shell_StepDistance(s32 value, s32 direction, s32 count);
// At least 32 bytes.
void Shell_FormatDistance(char* out, s32 value);
bool Shell_SameVideoSettings(const VideoSettings* a, const VideoSettings* b);
struct GraphicsState {
  VideoSettings current;  // what the host runs
  VideoSettings edited;   // what the rows show
  VideoSettings backup;   // what an undo restores
  s32 row;
  s32 countdown;  // frames left to accept a new display, 0 = none
};
void graphics_texts(const GraphicsState& s, OptionsTexts& out);
// One frame's input from pad 1; true when the screen is left.
bool graphics_input(GraphicsState& s);
s32 Shell_GraphicsScreen();
