// The Controls screen: the key and gamepad bindings of the twenty game actions for one player,
// the player's autokick and vibration switches, and a capture that binds the next key or button
// pressed. Player 1 edits the keyboard or the gamepad, player 2 the gamepad only; the bindings
// go to Settings.ini when the screen is left after a change.
#include <cstdio>
#include <initializer_list>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/text/text.h"
#include "game/frontend/options/options.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/shell/shell_frame.h"
#include "game/play/career/career.h"
#include "runtime/input/control_bindings.h"
#include "runtime/input/input.h"

namespace {

constexpr s32 TEXT_AUTOKICK = 18, TEXT_VIBRATION = 63;
// A row's height on screen counts from the first visible row: the third one shown is at 77 + 2 *
// 24 = 125.
constexpr s32 kFirstRowY = 77, kRowStep = 24;
// kSlotX has one column for each binding slot of an action, indexed by slot number, so it has to
// grow with INPUT_SLOTS.
constexpr s32 kHeaderX = 124, kKeyboardX = 340, kGamepadX = 475, kSlotX[2] = {400, 535};
constexpr s32 kMoreX = 600, kMoreTopY = 56, kMoreBottomY = 387;
constexpr s32 kLineSize = 96;

// Returns the preference itself, so writing through it takes effect at once. Any kind other than
// autokick gives the vibration word, so callers pass only these two kinds.
s32& switch_word(const ControlsState& s, u8 kind) {
  return kind == ROW_AUTOKICK ? GPrefAutoKick[s.player] : GPrefVibration[s.player];
}

void action_row_texts(const ControlsState& s, const ControlsRow& row, s32 y, bool selected, OptionsTexts& out) {
  out.add(OPTIONS_LABEL_X, y, JUSTIFY_LEFT, options_row_colour(selected, 0), input_action_display_name(row.action));
  for (s32 slot = 0; slot < INPUT_SLOTS; ++slot) {
    // Only the slot the cursor is on gets the highlight or the capture prompt; the action's other
    // slot keeps showing its binding.
    const bool target = selected && slot == s.slot;
    if (target && s.capture > 0) {
      // Bit 16 of the countdown makes the prompt blink, 16 frames on and 16 off: with 31 to 16
      // frames left it is hidden, with 15 to 1 it is shown.
      if ((s.capture & 16) == 0) out.add(kSlotX[slot], y, JUSTIFY_CENTRE, ROW_SELECTED, "PRESS");
      continue;
    }
    // A negative value means the slot is unbound; it is drawn dimmed as NONE.
    const s32 value = input_get_binding(s.player, s.device != 0, row.action, slot);
    out.add(kSlotX[slot], y, JUSTIFY_CENTRE, options_row_colour(target, value < 0),
            value < 0 ? "NONE" : input_binding_display_name(s.device != 0, value));
  }
}

void hint_text(const ControlsState& s, OptionsTexts& out) {
  const ControlsRow& row = controls_rows[s.row];
  char line[kLineSize];
  // Rows without a hint leave the line empty. A running capture is tested first, as its prompt
  // replaces the row's own hint.
  line[0] = 0;
  if (s.capture > 0)
    std::snprintf(line, sizeof line, "%s %s", s.device == 0 ? "PRESS A KEY FOR" : "PRESS A BUTTON FOR",
                  input_action_display_name(row.action));
  else if (row.kind == ROW_ACTION)
    std::snprintf(line, sizeof line, "%s %s", "ACCEPT TO CHANGE", "   DELETE OR X TO CLEAR");
  else if (row.kind == ROW_DEVICE && s.player == 0)
    std::snprintf(line, sizeof line, "%s %s", "LEFT OR RIGHT", "TO SWITCH DEVICE");
  out.add(OPTIONS_HINT_X, OPTIONS_HINT_Y, JUSTIFY_CENTRE, ROW_NORMAL, line);
}

// Ends the latch that controls_input sets after a capture: all six menu buttons have to be up at
// the same time.
bool menu_buttons_released(const SControl& pad) {
  for (int b : {PAD_MENU_UP, PAD_MENU_DOWN, PAD_MENU_LEFT, PAD_MENU_RIGHT, PAD_ACCEPT, PAD_BACK})
    if (pad.button[b].held) return false;
  return true;
}

void left_right(ControlsState& s, bool right) {
  const ControlsRow& row = controls_rows[s.row];
  switch (row.kind) {
    case ROW_DEVICE:
      // Player 2 has only the gamepad, so the device stays and no sound is played.
      if (s.player != 0) return;
      s.device = right ? 1 : 0;
      break;
    case ROW_AUTOKICK:
    // Left and right set a fixed value instead of toggling: right gives 0 and left gives 1,
    // however often they are pressed. Accept is the one that toggles.
    case ROW_VIBRATION: switch_word(s, row.kind) = right ? 0 : 1; break;
    case ROW_ACTION: s.slot = right ? 1 : 0; break;
    default: return;
  }
  front_sound(SOUND_MOVE);
}

// Accept on the selected row; true when the screen is left.
bool accept(ControlsState& s) {
  const ControlsRow& row = controls_rows[s.row];
  switch (row.kind) {
    case ROW_DEVICE:
      if (s.player == 0) s.device ^= 1;
      front_sound(SOUND_MOVE);
      break;
    case ROW_AUTOKICK:
    case ROW_VIBRATION: {
      s32& word = switch_word(s, row.kind);
      word = word ? 0 : 1;
      front_sound(SOUND_MOVE);
      break;
    }
    case ROW_ACTION:
      // A capture on a missing gamepad could only run out, so it is refused with the back sound.
      if (s.device == 1 && !input_gamepad_present(s.player)) {
        front_sound(SOUND_BACK);
      } else {
        front_sound(SOUND_ACCEPT);
        // Only starts the countdown; from the next call on, controls_input handles nothing but the
        // capture until it ends.
        s.capture = CONTROLS_CAPTURE_FRAMES;
      }
      break;
    case ROW_RESET:
      // Resets the selected device of this player and leaves the other device's bindings alone.
      input_reset_bindings(s.player, s.device != 0);
      front_sound(SOUND_ACCEPT);
      s.changed = true;
      break;
    case ROW_BACK: front_sound(SOUND_BACK); return true;
    default: break;
  }
  return false;
}

}  // namespace

// Works in one of three states, tested in this order: a running capture, the wait for buttons to
// be released after one, and normal menu input. Each path clears the presses before it returns,
// and only the last can return true, which leaves the screen.
bool controls_input(ControlsState& s) {
  SControl& pad = Controls[s.player];
  const ControlsRow& row = controls_rows[s.row];
  if (s.capture > 0) {
    // A negative result means nothing new was pressed. The countdown then goes on, and when it
    // reaches 0 the capture ends with the old binding kept.
    const int k = input_first_new_press(s.player, s.device != 0);
    if (k < 0) {
      if (--s.capture == 0) front_sound(SOUND_BACK);
    } else {
      input_set_binding(s.player, s.device != 0, row.action, s.slot, k);
      front_sound(SOUND_ACCEPT);
      s.capture = 0;
      s.changed = true;
      // The key just bound may also be a menu button and is still down. Without the latch, holding
      // it would move the cursor or accept again.
      s.latch = true;
    }
    shell_clear_presses();
    return false;
  }
  if (s.latch) {
    // The call that sees the buttons released still returns without acting; menu input starts with
    // the one after it.
    if (menu_buttons_released(pad)) s.latch = false;
    shell_clear_presses();
    return false;
  }
  if (Shell_ButtonRepeat(&pad.button[PAD_MENU_UP])) {
    s.row = controls_step_row(s.row, -1);
    front_sound(SOUND_MOVE);
  }
  if (Shell_ButtonRepeat(&pad.button[PAD_MENU_DOWN])) {
    s.row = controls_step_row(s.row, 1);
    front_sound(SOUND_MOVE);
  }
  if (pad.button[PAD_MENU_LEFT].pressed) left_right(s, false);
  if (pad.button[PAD_MENU_RIGHT].pressed) left_right(s, true);
  bool leave = false;
  if (pad.button[PAD_ACCEPT].pressed) leave = accept(s);
  // Read again, because up or down may have moved the cursor since row was taken at the top.
  const ControlsRow& now = controls_rows[s.row];
  // The capture test matters when accept has just started one in this same call: the slot must not
  // be cleared under it. Slots already empty are passed over, so they neither play a sound nor
  // mark a change.
  if (!leave && now.kind == ROW_ACTION && s.capture == 0 && input_clear_requested(s.player) &&
      input_get_binding(s.player, s.device != 0, now.action, s.slot) >= 0) {
    // -1 is the unbound value, shown as NONE.
    input_set_binding(s.player, s.device != 0, now.action, s.slot, -1);
    front_sound(SOUND_BACK);
    s.changed = true;
  }
  // Skipped when accept has already chosen to leave, so the back sound isn't played twice.
  if (!leave && pad.button[PAD_BACK].pressed) {
    front_sound(SOUND_BACK);
    leave = true;
  }
  shell_clear_presses();
  return leave;
}

void controls_texts(const ControlsState& s, OptionsTexts& out) {
  // The list is rebuilt from nothing for each frame.
  out.count = 0;
  // One past the last visible row, cut off at the end of the table.
  const s32 end = s.first + CONTROLS_VISIBLE_ROWS < CONTROLS_ROWS ? s.first + CONTROLS_VISIBLE_ROWS : CONTROLS_ROWS;
  char line[kLineSize];
  for (s32 i = s.first; i < end; ++i) {
    const ControlsRow& row = controls_rows[i];
    const s32 y = kFirstRowY + kRowStep * (i - s.first);
    const bool selected = i == s.row;
    switch (row.kind) {
      case ROW_HEADER: out.add(kHeaderX, y, JUSTIFY_LEFT, ROW_HEADER_COLOUR, row.label); break;
      case ROW_DEVICE:
        // The device not in use is dimmed, and for player 2 the keyboard is dimmed in any case.
        out.add(kKeyboardX, y, JUSTIFY_CENTRE, options_row_colour(selected && s.device == 0, s.device == 1 || s.player == 1),
                "KEYBOARD");
        out.add(kGamepadX, y, JUSTIFY_CENTRE, options_row_colour(selected && s.device == 1, s.device == 0), "GAMEPAD");
        break;
      case ROW_AUTOKICK:
      case ROW_VIBRATION:
        shell_flag_line(line, sizeof line, row.kind == ROW_AUTOKICK ? TEXT_AUTOKICK : TEXT_VIBRATION,
                        switch_word(s, row.kind));
        out.add(OPTIONS_LABEL_X, y, JUSTIFY_LEFT, options_row_colour(selected, 0), line);
        break;
      case ROW_ACTION: action_row_texts(s, row, y, selected, out); break;
      default: out.add(OPTIONS_LABEL_X, y, JUSTIFY_LEFT, options_row_colour(selected, 0), row.label); break;
    }
  }
  // MORE appears at the top or bottom whenever rows are scrolled out of view on that side.
  if (s.first > 0) out.add(kMoreX, kMoreTopY, JUSTIFY_RIGHT, ROW_HEADER_COLOUR, "MORE");
  if (end < CONTROLS_ROWS) out.add(kMoreX, kMoreBottomY, JUSTIFY_RIGHT, ROW_HEADER_COLOUR, "MORE");
  hint_text(s, out);
}

// The screen's rows in order, with the action number used only by ROW_ACTION rows. The entry after
// BACK TO OPTIONS repeats row 0 and lies beyond CONTROLS_ROWS, so it is neither drawn nor reached
// by the cursor.
const ControlsRow controls_rows[CONTROLS_ROWS + 1] = {
    {ROW_DEVICE, 0, nullptr},      {ROW_AUTOKICK, 0, nullptr},       {ROW_VIBRATION, 0, nullptr},
    {ROW_HEADER, 0, "SKATING"},    {ROW_ACTION, 0, nullptr},         {ROW_ACTION, 1, nullptr},
    {ROW_ACTION, 2, nullptr},      {ROW_ACTION, 3, nullptr},         {ROW_ACTION, 4, nullptr},
    {ROW_ACTION, 5, nullptr},      {ROW_ACTION, 6, nullptr},         {ROW_ACTION, 7, nullptr},
    {ROW_ACTION, 8, nullptr},      {ROW_ACTION, 9, nullptr},         {ROW_ACTION, 10, nullptr},
    {ROW_ACTION, 11, nullptr},     {ROW_ACTION, 12, nullptr},        {ROW_ACTION, 13, nullptr},
    {ROW_HEADER, 0, "MENUS"},      {ROW_ACTION, 14, nullptr},        {ROW_ACTION, 15, nullptr},
    {ROW_ACTION, 16, nullptr},     {ROW_ACTION, 17, nullptr},        {ROW_ACTION, 18, nullptr},
    {ROW_ACTION, 19, nullptr},     {ROW_RESET, 0, "RESET TO DEFAULT"}, {ROW_BACK, 0, "BACK TO OPTIONS"},
    {ROW_DEVICE, 0, nullptr},
};

// Scrolls only as far as needed. Moving up puts the selected row at the top, or its header if one
// stands right above: selecting row 4 from a list starting at row 10 gives 3, the SKATING header.
// Moving down puts the selected row on the last visible line.
s32 controls_first_row(s32 selected, s32 first) {
  // The row above the selected one is looked at only when there is one (moving down from the
  // last row wraps to row 0).
  if (selected < first) first = selected >= 1 && controls_rows[selected - 1].kind == ROW_HEADER ? selected - 1 : selected;
  // Rows 0 and 1 show the list from its very top.
  if (selected <= 1) return 0;
  if (first + CONTROLS_VISIBLE_ROWS > selected) return first;
  return selected - (CONTROLS_VISIBLE_ROWS - 1);
}

s32 controls_step_row(s32 row, s32 direction) {
  // Steps at least once and goes on past headers, wrapping at both ends: down from row 2 lands on
  // 4, and up from row 0 lands on the last row. It ends because the table has rows that aren't
  // headers.
  do {
    row += direction;
    if (row < 0) row = CONTROLS_ROWS - 1;
    if (row >= CONTROLS_ROWS) row = 0;
  } while (controls_rows[row].kind == ROW_HEADER);
  return row;
}

// All other fields start at zero: top row, first slot, no capture, nothing changed. A player
// number other than 1 counts as player 1, stored as 0, who begins on the gamepad if one is present
// and on the keyboard otherwise.
ControlsState controls_start_state(s32 player) {
  ControlsState s{};
  s.player = player == 1 ? 1 : 0;
  s.device = s.player == 1 || input_gamepad_present(0) ? 1 : 0;
  return s;
}

s32 Shell_ControlsScreen() {
  static OptionsTexts texts;
  ControlsState s = controls_start_state(GControlsPlayer);
  shell_set_screen("controls");
  options_begin_screen();
  at::Screen_ClearOT();
  at::Gfx2D_ResetDepth();
  // Zero means stay on the screen, so the loop runs until a menu result is set.
  s32 result = 0;
  while (result == 0) {
    // Done before drawing, since the input at the end of the last pass may have moved the cursor
    // out of view.
    s.first = controls_first_row(s.row, s.first);
    controls_texts(s, texts);
    options_draw_texts(texts);
    at::Screen_FlipWithHook();
    if (!options_next_frame()) {
      result = MENU_RESET;
      break;
    }
    shell_selected_entry = s.row;
    if (controls_input(s)) result = MENU_BACK;
  }
  // Reached from both exits, so changed bindings are also saved when the screen ends through a
  // reset.
  if (s.changed) input_save_settings();
  options_end_background();
  return result;
}

