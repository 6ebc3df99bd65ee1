// The top level's hooks into engine modules without PS1 addresses.
#include "game/engine/game/game_hooks.h"

// Defines the storage side of the hooks declared in game_hooks.h, pairing each with a function
// name; the text hooks come first, then the four for the trigger file. Nothing is called here: an
// owning module fills a hook, and until then a call through it has no effect.
ZEPT_HOOK_DEFINE(game_hook_font_reset, Font_Reset);
ZEPT_HOOK_DEFINE(game_hook_font_string, Font_String);
ZEPT_HOOK_DEFINE(game_hook_font_display, Font_Display);
// An unfilled hook gives 0, which a caller cannot tell from a real result of 0.
ZEPT_HOOK_DEFINE(game_hook_mess_load_font, load_font);
ZEPT_HOOK_DEFINE(game_hook_mess_unload_font, Mess_UnloadFont);
ZEPT_HOOK_DEFINE(game_hook_mess_set_current_font, Mess_SetCurrentFont);
ZEPT_HOOK_DEFINE(game_hook_mess_set_current_font_slot, Mess_SetCurrentFontSlot);
ZEPT_HOOK_DEFINE(game_hook_mess_set_text_justify, Mess_SetTextJustify);
ZEPT_HOOK_DEFINE(game_hook_mess_set_scale, Mess_SetScale);
ZEPT_HOOK_DEFINE(game_hook_mess_set_rgb, Mess_SetRGB);
ZEPT_HOOK_DEFINE(game_hook_mess_draw_text, Mess_DrawText);
ZEPT_HOOK_DEFINE(game_hook_mess_update, Mess_Update);
ZEPT_HOOK_DEFINE(game_hook_mess_display, Mess_Display);
ZEPT_HOOK_DEFINE(game_hook_mess_delete_all, Mess_DeleteAll);
ZEPT_HOOK_DEFINE(game_hook_trig_parse_trg_file, Trig_ParseTRGFile);
ZEPT_HOOK_DEFINE(game_hook_trig_execute_restart, Trig_ExecuteRestart);
ZEPT_HOOK_DEFINE(game_hook_trig_delete_command_points, Trig_DeleteCommandPoints);
ZEPT_HOOK_DEFINE(game_hook_trig_delete_trig_file, Trig_DeleteTrigFile);
