/*
 * Remembers the running screen's name and the selected menu entry, reads files whole into the heap
 * and looks up front-end texts.
 */
#include "game/frontend/shell/shell_frame.h"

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
  // The caller owns this block; a failed allocation gives null without a log line.
  void* block = at::Mem_NewX(u32(size), 1, 1);
  if (!block) return nullptr;
  at::FileIO_Load(block);
  at::FileIO_Sync();
  return block;
}

const char* front_text(s32 index) {
  // A bad index reads as 0, which fails the address test below and gives "".
  const u32 text = index >= 0 && index < s32(sizeof GFrontText / 4) ? GFrontText[index] : 0;
  return text >= PSX_KSEG0 && text < psx_ram_end ? psx_ptr<const char>(text) : "";
}
