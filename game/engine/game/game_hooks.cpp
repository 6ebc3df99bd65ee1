// The top level's hooks into engine modules without PS1 addresses.
#include "game/engine/game/game_hooks.h"

ZEPT_HOOK_DEFINE(game_hook_font_reset);
ZEPT_HOOK_DEFINE(game_hook_font_string);
ZEPT_HOOK_DEFINE(game_hook_font_display);
ZEPT_HOOK_DEFINE(game_hook_mess_load_font);
ZEPT_HOOK_DEFINE(game_hook_mess_unload_font);
ZEPT_HOOK_DEFINE(game_hook_mess_set_current_font);
ZEPT_HOOK_DEFINE(game_hook_mess_set_current_font_slot);
ZEPT_HOOK_DEFINE(game_hook_mess_set_text_justify);
ZEPT_HOOK_DEFINE(game_hook_mess_set_scale);
ZEPT_HOOK_DEFINE(game_hook_mess_set_rgb);
ZEPT_HOOK_DEFINE(game_hook_mess_draw_text);
ZEPT_HOOK_DEFINE(game_hook_mess_update);
ZEPT_HOOK_DEFINE(game_hook_mess_display);
ZEPT_HOOK_DEFINE(game_hook_mess_delete_all);
ZEPT_HOOK_DEFINE(game_hook_trig_parse_trg_file);
ZEPT_HOOK_DEFINE(game_hook_trig_execute_restart);
ZEPT_HOOK_DEFINE(game_hook_trig_delete_command_points);
ZEPT_HOOK_DEFINE(game_hook_trig_delete_trig_file);
