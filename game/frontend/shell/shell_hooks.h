// What the shell calls in modules that are written elsewhere and whose functions have no PS1
// address: the selection, option, memory-card and credits screens, the card layer's replay and
// career loaders, and the gameplay routines the shell runs around a level. Each of those modules
// fills its hook with its own function (ZEPT_FILL_HOOK(shell_hook_skater_select,
// Shell_SkaterSelect)); an empty hook does nothing and gives 0 (a screen that chose its first
// entry).
#pragma once

#include "runtime/core/hook.h"

// The selection screens: a choice, or -1 for back.
ZEPT_HOOK(s32, shell_hook_skater_select);
ZEPT_HOOK(s32, shell_hook_board_select, s32 skater);
ZEPT_HOOK(s32, shell_hook_level_select, s32 skater);
ZEPT_HOOK(s32, shell_hook_skater_select_2p);
ZEPT_HOOK(s32, shell_hook_board_select_2p, s32 skater);
// The option screens.
ZEPT_HOOK(s32, shell_hook_controls_screen);
ZEPT_HOOK(s32, shell_hook_graphics_screen);
// The credits: kind 0 the music credits, 1 the game's.
ZEPT_HOOK(void, shell_hook_credits_run, s32 kind, s32 from_shell);
// The card layer and the memory-card screens.
ZEPT_HOOK(s32, shell_hook_card_load_newest_career);
ZEPT_HOOK(s32, shell_hook_card_get_replay_info_from_cd, const char* name);
ZEPT_HOOK(void, shell_hook_clear_video_restart_data);
ZEPT_HOOK(void, shell_hook_init_mem_card_menus, s32 width, s32 state, s32 return_code);
ZEPT_HOOK(void, shell_hook_mem_card_hi_res_display);
ZEPT_HOOK(s32, shell_hook_mem_card_update);
ZEPT_HOOK(void, shell_hook_restore_background);
ZEPT_HOOK(void, shell_hook_delete_mem_card_items);
ZEPT_HOOK(void, shell_hook_delete_mem_card_menus);
// Gameplay.
ZEPT_HOOK(void, shell_hook_competition_init);
