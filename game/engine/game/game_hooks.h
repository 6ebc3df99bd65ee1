// What the top level calls in engine modules that are not written yet and whose functions have
// no PS1 address: the text and message queue, and the trigger file with its command and restart
// points. Each of those modules fills its hooks with its own functions
// (ZEPT_FILL_HOOK(game_hook_font_reset, Font_Reset)); an empty hook does nothing and gives 0.
#pragma once

#include "runtime/core/hook.h"

// Text (fonts, the text queue, messages).
ZEPT_HOOK(void, game_hook_font_reset);
ZEPT_HOOK(void, game_hook_font_string, u16 x, u16 y, char* text, u8 r, u8 g, u8 b, u8 enlarged);
ZEPT_HOOK(void, game_hook_font_display);
ZEPT_HOOK(int, game_hook_mess_load_font, char* name, int gap, int shadow, int advance);
ZEPT_HOOK(void, game_hook_mess_unload_font);
ZEPT_HOOK(void, game_hook_mess_set_current_font, char* name);
ZEPT_HOOK(void, game_hook_mess_set_current_font_slot, int slot);
ZEPT_HOOK(void, game_hook_mess_set_text_justify, u8 justify);
ZEPT_HOOK(void, game_hook_mess_set_scale, int scale);
ZEPT_HOOK(void, game_hook_mess_set_rgb, u8 r, u8 g, u8 b, int semi_transparent);
ZEPT_HOOK(int, game_hook_mess_draw_text, int x, int y, const char* text, int opaque, unsigned int, int, bool panel);
ZEPT_HOOK(void, game_hook_mess_update);
ZEPT_HOOK(void, game_hook_mess_display);
ZEPT_HOOK(void, game_hook_mess_delete_all);

// The trigger file and its command and restart points.
ZEPT_HOOK(void, game_hook_trig_parse_trg_file);
ZEPT_HOOK(void, game_hook_trig_execute_restart);
ZEPT_HOOK(void, game_hook_trig_delete_command_points);
ZEPT_HOOK(void, game_hook_trig_delete_trig_file);
