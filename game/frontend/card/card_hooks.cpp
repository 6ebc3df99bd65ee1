// What the shell and the in-game menus reach of the card layer and the memory-card screens.
#include "game/frontend/card/card.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/shell/shell_hooks.h"

namespace {

// Drops the two arguments and the result of Card_CheckStatus so that it fits the hook. The card
// layer ignores both arguments, so the zeros carry no meaning.
void check_status() { Card_CheckStatus(0, 0); }

}  // namespace

ZEPT_FILL_HOOK(shell_hook_card_load_newest_career, Card_LoadNewestCareer);
ZEPT_FILL_HOOK(shell_hook_card_get_replay_info_from_cd, Card_GetReplayInfoFromCD);
ZEPT_FILL_HOOK(shell_hook_clear_video_restart_data, Front_ClearGVideoRestartData);
ZEPT_FILL_HOOK(ingame_hook_card_check_status, check_status);
ZEPT_FILL_HOOK(ingame_hook_set_save_action, Front_SetSaveAction);
// Front_InitMemCardMenus and Front_MemCardUpdate fill both an in-game and a shell hook, so a
// change to either reaches both sides. Only the drawing differs: Front_MemCardDisplay here,
// Front_MemCardHiResDisplay for the shell.
ZEPT_FILL_HOOK(ingame_hook_memcard_init, Front_InitMemCardMenus);
ZEPT_FILL_HOOK(ingame_hook_memcard_update, Front_MemCardUpdate);
ZEPT_FILL_HOOK(ingame_hook_memcard_display, Front_MemCardDisplay);
ZEPT_FILL_HOOK(shell_hook_init_mem_card_menus, Front_InitMemCardMenus);
ZEPT_FILL_HOOK(shell_hook_mem_card_hi_res_display, Front_MemCardHiResDisplay);
ZEPT_FILL_HOOK(shell_hook_mem_card_update, Front_MemCardUpdate);
ZEPT_FILL_HOOK(shell_hook_restore_background, Front_RestoreBackground);
ZEPT_FILL_HOOK(shell_hook_delete_mem_card_items, Front_DeleteMemCardItems);
ZEPT_FILL_HOOK(shell_hook_delete_mem_card_menus, Front_DeleteMemCardMenus);
