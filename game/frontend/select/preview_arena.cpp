// The preview area: one rectangle of video memory taken from the packer for the selects' models,
// with its own pair of packer lists that the screens swap with the front end's, so that a
// model's textures are placed only inside it; and the full-screen draw areas of the selects'
// tables.
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"
#include "game/frontend/select/select.h"
#include "game/frontend/select/select_internal.h"
#include "game/frontend/widgets/widgets.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/log/log.h"

namespace {

constexpr s32 kAreaHeight = 256;
constexpr u32 kFlipHeadEntry = 4098;  // where the front end's flips start drawing

TSPack* record(u32 address) { return psx_ptr<TSPack>(address); }

TSPack* copy_record(const TSPack* from) {
  auto* copy = static_cast<TSPack*>(at::Mem_NewX(sizeof(TSPack), 1, 1));
  std::memcpy(copy, from, sizeof(TSPack));
  copy->next = 0;
  return copy;
}

}  // namespace

bool preview_arena_present() { return GPreviewAreaPristine != 0; }

bool Shell_AllocPreviewArena(s32 players) {
  GPreviewAreaPristine = 0;
  GPreviewFreeList = GPreviewUsedList = 0;
  GArenaInUse = ARENA_FRONT_END;
  s32 x = 0, y = 0;
  const TSPack* placed = Pack_Pack(-1, players == 1 ? 128 : 256, kAreaHeight, &x, &y, 16, 0, 0);
  GFrontFreeList = PackFreeList;
  GFrontUsedList = PackUsedList;
  if (!placed) {
    // No room: the screen runs without its models.
    LOG_ONCE("select: no room in video memory for the skater previews; showing none");
    return false;
  }
  GPreviewAreaX = x;
  GPreviewAreaY = y;
  GPreviewFreeList = psx_addr(copy_record(placed));
  GPreviewAreaPristine = psx_addr(copy_record(placed));
  return true;
}

void Shell_SwitchVRAMArena(s32 set) {
  if (!preview_arena_present()) return;
  if (GArenaInUse == ARENA_FRONT_END) {
    GFrontFreeList = PackFreeList;
    GFrontUsedList = PackUsedList;
  } else {
    GPreviewFreeList = PackFreeList;
    GPreviewUsedList = PackUsedList;
  }
  GArenaInUse = set == ARENA_FRONT_END ? ARENA_FRONT_END : ARENA_PREVIEW;
  PackFreeList = GArenaInUse == ARENA_FRONT_END ? GFrontFreeList : GPreviewFreeList;
  PackUsedList = GArenaInUse == ARENA_FRONT_END ? GFrontUsedList : GPreviewUsedList;
}

void Shell_ResetPreviewArena() {
  if (!preview_arena_present()) return;
  Shell_SwitchVRAMArena(ARENA_PREVIEW);
  for (u32 at = PackFreeList; at;) {
    const u32 next = record(at)->next;
    Pack_KillSlot(record(at));
    at = next;
  }
  PackFreeList = psx_addr(copy_record(record(GPreviewAreaPristine)));
  GPreviewFreeList = PackFreeList;
  GPreviewUsedList = PackUsedList;
}

void Shell_FreePreviewArena() {
  if (!preview_arena_present()) return;
  Shell_SwitchVRAMArena(ARENA_FRONT_END);
  at::Mem_Delete(record(GPreviewAreaPristine));
  GPreviewAreaPristine = 0;
  Pack_Unpack(s16(GPreviewAreaX), s16(GPreviewAreaY));
}

void select_screen::add_full_draw_area(u32 entry) {
  auto* area = static_cast<DR_AREA*>(gfx2d_take(sizeof(DR_AREA)));
  if (!area) return;
  const RECT full = {0, 0, 640, 480};
  at::SetDrawArea(area, &full);
  at::AddPrim(&CurDispBuf->ot[entry], area);
}

void Shell_AddFullDrawArea2() { select_screen::add_full_draw_area(kFlipHeadEntry); }
