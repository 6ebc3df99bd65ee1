#include "game/frontend/shell/shell_frame.h"
#include "game/frontend/shell/shell_hooks.h"

#include "game/engine/heap/heap.h"
#include "game/frontend/ingame/ingame.h"
#include "media/fileio/file_module.h"
#include "runtime/log/log.h"

namespace {
const char* screen_now = "none";
}  // namespace

s32 shell_selected_entry = 0;

void shell_set_screen(const char* name) { screen_now = name; }
const char* shell_screen() { return screen_now; }
s32 shell_menu_selected() { return shell_selected_entry; }

void* shell_load_file(const char* name) {
  const s32 size = at::FileIO_Open(name);
  if (size < 1) {
    log_line("shell: %s is missing", name);
    return nullptr;
  }
  void* block = at::Mem_NewX(u32(size), 1, 1);
  if (!block) return nullptr;
  at::FileIO_Load(block);
  at::FileIO_Sync();
  return block;
}

const char* front_text(s32 index) {
  const u32 text = index >= 0 && index < s32(sizeof GFrontText / 4) ? GFrontText[index] : 0;
  return text >= PSX_KSEG0 && text < psx_ram_end ? psx_ptr<const char>(text) : "";
}

ZEPT_HOOK_DEFINE(shell_hook_skater_select, Shell_SkaterSelect);
ZEPT_HOOK_DEFINE(shell_hook_board_select, Shell_BoardSelect);
ZEPT_HOOK_DEFINE(shell_hook_level_select, Shell_LevelSelect);
ZEPT_HOOK_DEFINE(shell_hook_skater_select_2p, Shell_SkaterSelect2P);
ZEPT_HOOK_DEFINE(shell_hook_board_select_2p, Shell_BoardSelect2P);
ZEPT_HOOK_DEFINE(shell_hook_controls_screen, Shell_ControlsScreen);
ZEPT_HOOK_DEFINE(shell_hook_graphics_screen, Shell_GraphicsScreen);
ZEPT_HOOK_DEFINE(shell_hook_credits_run, Credits_Run);
ZEPT_HOOK_DEFINE(shell_hook_card_load_newest_career, Card_LoadNewestCareer);
ZEPT_HOOK_DEFINE(shell_hook_card_get_replay_info_from_cd, Card_GetReplayInfoFromCD);
ZEPT_HOOK_DEFINE(shell_hook_clear_video_restart_data, Front_ClearGVideoRestartData);
ZEPT_HOOK_DEFINE(shell_hook_init_mem_card_menus, Front_InitMemCardMenus);
ZEPT_HOOK_DEFINE(shell_hook_mem_card_hi_res_display, Front_MemCardHiResDisplay);
ZEPT_HOOK_DEFINE(shell_hook_mem_card_update, Front_MemCardUpdate);
ZEPT_HOOK_DEFINE(shell_hook_restore_background, Front_RestoreBackground);
ZEPT_HOOK_DEFINE(shell_hook_delete_mem_card_items, Front_DeleteMemCardItems);
ZEPT_HOOK_DEFINE(shell_hook_delete_mem_card_menus, Front_DeleteMemCardMenus);
ZEPT_HOOK_DEFINE(shell_hook_competition_init, Competition_Init);
