// The frame loop's calls into the text module.
#include "game/engine/game/game_hooks.h"
#include "game/engine/text/text.h"

namespace {
// Hands its four arguments to Mess_LoadFont in the same order and returns the result as s32. It is
// the one adapter here: game_hook_mess_load_font is filled with it, while the other hooks name the
// text module's functions directly, so a changed parameter list of Mess_LoadFont has to be matched
// here.
s32 load_font(char* name, s32 gap, s32 shadow, s32 advance) { return Mess_LoadFont(name, gap, shadow, advance); }
}  // namespace

ZEPT_FILL_HOOK(game_hook_font_reset, Font_Reset);
ZEPT_FILL_HOOK(game_hook_font_string, Font_String);
ZEPT_FILL_HOOK(game_hook_font_display, Font_Display);
ZEPT_FILL_HOOK(game_hook_mess_load_font, load_font);
ZEPT_FILL_HOOK(game_hook_mess_unload_font, Mess_UnloadFont);
ZEPT_FILL_HOOK(game_hook_mess_set_current_font, Mess_SetCurrentFont);
ZEPT_FILL_HOOK(game_hook_mess_set_current_font_slot, Mess_SetCurrentFontSlot);
ZEPT_FILL_HOOK(game_hook_mess_set_text_justify, Mess_SetTextJustify);
ZEPT_FILL_HOOK(game_hook_mess_set_scale, Mess_SetScale);
ZEPT_FILL_HOOK(game_hook_mess_set_rgb, Mess_SetRGB);
ZEPT_FILL_HOOK(game_hook_mess_draw_text, Mess_DrawText);
ZEPT_FILL_HOOK(game_hook_mess_update, Mess_Update);
ZEPT_FILL_HOOK(game_hook_mess_display, Mess_Display);
ZEPT_FILL_HOOK(game_hook_mess_delete_all, Mess_DeleteAll);
