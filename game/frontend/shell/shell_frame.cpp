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

ZEPT_HOOK_DEFINE(shell_hook_skater_select);
ZEPT_HOOK_DEFINE(shell_hook_board_select);
ZEPT_HOOK_DEFINE(shell_hook_level_select);
ZEPT_HOOK_DEFINE(shell_hook_skater_select_2p);
ZEPT_HOOK_DEFINE(shell_hook_board_select_2p);
ZEPT_HOOK_DEFINE(shell_hook_controls_screen);
ZEPT_HOOK_DEFINE(shell_hook_graphics_screen);
ZEPT_HOOK_DEFINE(shell_hook_credits_run);
ZEPT_HOOK_DEFINE(shell_hook_card_load_newest_career);
ZEPT_HOOK_DEFINE(shell_hook_card_get_replay_info_from_cd);
ZEPT_HOOK_DEFINE(shell_hook_clear_video_restart_data);
ZEPT_HOOK_DEFINE(shell_hook_init_mem_card_menus);
ZEPT_HOOK_DEFINE(shell_hook_mem_card_hi_res_display);
ZEPT_HOOK_DEFINE(shell_hook_mem_card_update);
ZEPT_HOOK_DEFINE(shell_hook_restore_background);
ZEPT_HOOK_DEFINE(shell_hook_delete_mem_card_items);
ZEPT_HOOK_DEFINE(shell_hook_delete_mem_card_menus);
ZEPT_HOOK_DEFINE(shell_hook_competition_init);
ZEPT_HOOK_DEFINE(shell_hook_panel_find_font_anim);
