/*
 * Merges the keyboard, the gamepads and the scripted input into one shared state and answers
 * questions about actions from it. input_poll_vblank takes a snapshot of every source, and the
 * query functions read that snapshot, so their answers change only when a poll or a test reset
 * runs. Bindings turn an action into keys and pad buttons, while scripted pad words are matched
 * through the action's PS1 bit and bypass the bindings. Window events take a separate path through
 * input_pump_events, which can raise the quit request. Both entry points initialise on demand, so
 * either may come first.
 */
#include "runtime/input/input.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "runtime/core/frame_state.h"
#include "runtime/input/input_state.h"
#include "runtime/log/log.h"
#include "runtime/settings/settings_file.h"

ZEPT_HOOK_DEFINE(input_window_event, video_handle_event);

InputState input = {};
static bool init_started = false;

static void input_init() {
  input.initialised = true;
  // Must be -1 before the poll below: the zero it starts with would count as already read, and
  // ZEPT_NOGAMEPAD would be ignored.
  input.ignore_gamepads = -1;
  input.player_pads[0] = input.player_pads[1] = -1;
  SDL_InitSubSystem(SDL_INIT_EVENTS);
  settings_read();
  if (!input.gamepad_service) input_open_gamepads();
  input_poll_gamepads();
}

void input_init_once() {
  if (init_started) return;
  // Set before the work starts, so a nested call during input_init returns at once instead of
  // starting it again.
  init_started = true;
  input_init();
}

void input_pump_events() {
  input_init_once();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // A quit event still goes on to the window's hook like the others.
    if (e.type == SDL_QUIT) quit_requested = 1;
    zept_call(input_window_event, static_cast<const SDL_Event*>(&e));
  }
}

bool input_quit_requested() { return quit_requested != 0; }
void input_request_quit() { quit_requested = 1; }

static void read_scripts() {
  input.scripts_read = true;
  input.scripted_keys = std::getenv("ZEPT_KEYS");
  // Cleared first, so that without ZEPT_INPUT no entries from an earlier read remain.
  input.scripted_pad_count = 0;
  if (const char* pad = std::getenv("ZEPT_INPUT"))
    input.scripted_pad_count = scripted_pad_parse(pad, input.scripted_pad, SCRIPTED_PAD_MAX);
}

static void trace_player_one() {
  u32 mask = 0;
  for (int a = 0; a < INPUT_ACTIONS; ++a)
    if (input_action_down(0, a)) mask |= 1u << a;
  // Prints only when the set of actions changes; traced_any lets the first line through even if
  // its mask is 0.
  if (input.traced_any && mask == input.traced_mask) return;
  input.traced_any = true;
  input.traced_mask = mask;
  char text[512];
  size_t n = 0;
  text[0] = 0;
  for (int a = 0; a < INPUT_ACTIONS; ++a)
    if (mask & (1u << a))
      n += std::snprintf(text + n, sizeof text - n, " %s%s", input_actions[a].context == CONTEXT_MENU ? "Menu" : "",
                         input_actions[a].name);
  trace_line("player 1 at vblank %u:%s", static_cast<unsigned>(vblank_counter), mask ? text : " -");
}

void keys_seen_by_game(u8* held, const char* script, u32 vblank) {
  // Alt+Return switches the display mode; the game must not take it as Return too.
  if (held[SDL_SCANCODE_LALT] || held[SDL_SCANCODE_RALT]) held[SDL_SCANCODE_RETURN] = 0;
  // Applied after the Alt rule, so a Return held by the script stays down even while a real Alt
  // key is held.
  if (script) scripted_keys_at(script, vblank, held);
}

void input_poll_vblank() {
  input_init_once();
  // Refreshes SDL's keyboard state but leaves the events queued for input_pump_events.
  SDL_PumpEvents();
  // A private copy, because the Alt rule and the script change it and SDL owns the original array.
  u8 held[KEY_SCANCODES] = {};
  int count = 0;
  if (const Uint8* state = SDL_GetKeyboardState(&count))
    std::memcpy(held, state, static_cast<size_t>(count < KEY_SCANCODES ? count : KEY_SCANCODES));
  if (!input.scripts_read) read_scripts();
  keys_seen_by_game(held, input.scripted_keys, vblank_counter);
  for (int k = 0; k < KEY_SCANCODES; ++k) {
    // Compares with the previous poll, so it has to come before keys_held is overwritten.
    input.keys_pressed[k] = held[k] && !input.keys_held[k];
    input.keys_held[k] = held[k];
  }
  for (int p = 0; p < INPUT_PLAYERS; ++p)
    input.scripted_word[p] = scripted_pad_word_at(input.scripted_pad, input.scripted_pad_count, vblank_counter, p);
  input.scripted_pad2 = scripted_pad2_present(input.scripted_pad, input.scripted_pad_count, vblank_counter);
  input_poll_gamepads();
  // Last, because the trace asks input_action_down, which needs this poll's keys, words and pads.
  if (trace_enabled) trace_player_one();
}

bool input_action_down(int player, int action) {
  if (player < 0 || player >= INPUT_PLAYERS || action < 0 || action >= INPUT_ACTIONS) return false;
  const ControlBindings& b = control_bindings();
  if (input.scripted_word[player] & (1u << input_actions[action].ps1_bit)) return true;
  if (player == 0) {
    for (int s = 0; s < INPUT_SLOTS; ++s) {
      int key = b.keys[action][s];
      // Rejects both -1 (unbound) and 0, SDL's unknown scancode. Buttons below start at 0, since
      // index 0 is a real button.
      if (key > 0 && key < KEY_SCANCODES && input.keys_held[key]) return true;
    }
  }
  int pad = input.player_pads[player];
  if (pad < 0) return false;
  for (int s = 0; s < INPUT_SLOTS; ++s) {
    int button = b.buttons[player][action][s];
    if (button >= 0 && button < GAMEPAD_BUTTONS && (input.pads[pad].held & (1u << button))) return true;
  }
  return false;
}

int input_action_held(int player, int action) {
  // Only the upper limits are tested here; input_action_down turns away negative values.
  if (player > 1 || action > 19) return 0;
  return input_action_down(player, action) ? 1 : 0;
}

bool input_player_present(int player) {
  // Player 0 always counts as present, with or without a pad. Player 1 needs a real pad or a
  // scripted one.
  return player == 0 || (player == 1 && (input.player_pads[1] >= 0 || input.scripted_pad2));
}

bool input_gamepad_present(int player) {
  return player >= 0 && player < INPUT_PLAYERS && input.player_pads[player] >= 0;
}

bool input_save_settings() { return settings_write_file(); }

int input_first_new_press(int player, bool is_gamepad) {
  if (player < 0 || player >= INPUT_PLAYERS) return -1;
  if (!is_gamepad) {
    if (player != 0) return -1;
    for (int k = 1; k < KEY_SCANCODES; ++k)
      if (input.keys_pressed[k]) return k;
    return -1;
  }
  int pad = input.player_pads[player];
  if (pad < 0) return -1;
  for (int b = 0; b < GAMEPAD_BUTTONS; ++b)
    if (input.pads[pad].pressed & (1u << b)) return b;
  return -1;
}

static bool pad_pressed(int player, int button) {
  int pad = input_player_pad(player);
  return pad >= 0 && (input.pads[pad].pressed & (1u << button));
}

bool input_clear_requested(int player) {
  if (player == 0) return input.keys_pressed[SDL_SCANCODE_DELETE] || pad_pressed(0, 2);
  if (player == 1) return pad_pressed(1, 2);
  return false;
}

void input_reset_for_tests() {
  // Initialises first, so that the next poll does not run input_init on top of the cleared state.
  input_init_once();
  input.scripts_read = false;
  input.ignore_gamepads = -1;
  // Also zeroes retry, so a pad that was waiting out its delay is asked at the next poll.
  for (GamepadRecord& pad : input.pads) pad = {};
  input.player_pads[0] = input.player_pads[1] = -1;
  std::memset(input.keys_held, 0, sizeof input.keys_held);
  std::memset(input.keys_pressed, 0, sizeof input.keys_pressed);
  input.scripted_word[0] = input.scripted_word[1] = 0;
  input.scripted_pad2 = false;
  input.traced_any = false;
}
