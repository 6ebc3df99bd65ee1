// Keyboard, gamepads and scripted input as the game's pad code asks for them, the event pump
// and the quit request.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/hook.h"
#include "runtime/core/types.h"
#include "runtime/host/host_gamepads.h"

union SDL_Event;

// Host start-up and PadInitMtap: input_init on the first call.
void input_init_once();
// Every vertical-blank tick: every pending window event; a quit event requests the quit.
void input_pump_events();
// The window's own handling of each event (Alt+Return, resizing); filled by the window.
ZEPT_HOOK(void, input_window_event, const SDL_Event* event);
bool input_quit_requested();
// The front end's QUIT entry: the next tick ends the process.
void input_request_quit();

// Once per game frame: keyboard, scripts and gamepads.
void input_poll_vblank();
bool input_player_present(int player);
int input_action_held(int player, int action);
bool input_action_down(int player, int action);

bool input_save_settings();
bool input_gamepad_present(int player);
// The lowest key (1-511) or gamepad button (0-23) newly pressed in the last poll, or -1.
int input_first_new_press(int player, bool is_gamepad);
// Delete on the keyboard or X on the player's pad, newly pressed.
bool input_clear_requested(int player);

// ---- gamepads -------------------------------------------------------------------------------
// One pad's held buttons (bit = button index 0-23) from its state: masks, triggers above 30,
// sticks beyond +-16000.
u32 gamepad_button_word(const HostGamepadState& state);
void input_poll_gamepads();
// The pad index (0-3) of a player, or -1.
int input_player_pad(int player);

// ---- scripted input ---------------------------------------------------------------------------
// ZEPT_KEYS: the keys the script holds at a vertical-blank count (held[512], set to 1).
void scripted_keys_at(const char* script, u32 vblank, u8* held);
// The keys the game sees, from the real keyboard's (held[512], changed in place): Return is up
// while either Alt key is held (Alt+Return belongs to the window), then the script's keys at
// the vertical-blank count are held too (a null script holds none).
void keys_seen_by_game(u8* held, const char* script, u32 vblank);
// ZEPT_INPUT: the PS1 button words held from vertical-blank counts on. An entry is
// "count:word" (player 1's word) or "count:word:word2" (player 2's word too); entries are
// separated by ",". Player 2's word holds until an entry gives another, and player 2's pad is
// plugged in from the first entry that gives one. "count:word:-" pulls player 2's pad out (its
// word 0) until an entry gives a word again.
struct ScriptedPadEntry {
  u32 vblank;
  u16 buttons;
  u16 buttons2;
  bool sets_pad2;
  bool unplugs_pad2;
};
int scripted_pad_parse(const char* script, ScriptedPadEntry* entries, int capacity);
// A player's (0 or 1) scripted word at a vertical-blank count.
u16 scripted_pad_word_at(const ScriptedPadEntry* entries, int count, u32 vblank, int player = 0);
// Whether player 2's scripted pad is plugged in at that count.
bool scripted_pad2_present(const ScriptedPadEntry* entries, int count, u32 vblank);

// For tests: read ZEPT_KEYS, ZEPT_INPUT and ZEPT_NOGAMEPAD again at the next poll, and forget
// the gamepads' state.
void input_reset_for_tests();

// ---- PS1 pad library ----------------------------------------------------------------------
// Every vertical blank once polling has started: the registered receive buffers.
void pad_tick();
void PadInitMtap(u8* buffer1, u8* buffer2);
int PadStartCom();
void pad_library_reset();  // for tests

// The pad library as the game calls it, at its PS1 addresses: ports 0x00 and 0x10.
PSX_FN(0x800923F0, PadStartCom, int());
PSX_FN(0x800920B4, PadEnableCom, int(int));
PSX_FN(0x80096090, PadGetState, int(int));
PSX_FN(0x800962B0, PadSetAct, void(int, u8*, int));
PSX_FN(0x80096230, PadSetActAlign, int(int, const u8*));
PSX_FN(0x80096268, PadSetMainMode, int(int, int, int));
