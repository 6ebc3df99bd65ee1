// The level select's preview pictures: two video-memory areas with packer sets of their own, the
// background loader and decoder that take the levels nearest the cursor first, and the grey
// palette of a locked level's picture.
#include <cstring>

#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/pack/pack.h"
#include "game/engine/palette/palette.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/select/select.h"
#include "gpu/libgpu/libgpu.h"
#include "media/fileio/file_module.h"
#include "runtime/log/log.h"

namespace {

constexpr s32 kArenaW = 160, kArenaH = 256;
constexpr s32 kSliceW = 32, kSliceH = 63;
constexpr s32 kMaxWaiting = 4;

// Steps count upward from the reset cursor round the table: with base 3 of 5 levels, step 4 gives
// (4 + 3) % 5 = 2, the cursor's left neighbour.
s32 level_at_step(s32 step) {
  const s32 n = GLevelSelectCount;
  return n > 0 ? (step + GLevelPreviewBase) % n : 0;
}

void free_list(u32 head) {
  while (head) {
    TSPack* r = psx_ptr<TSPack>(head);
    head = r->next;
    at::Mem_Delete(r);
  }
}

}  // namespace

// Alternates between the two sides of step 0 and ends with -1 at the middle. Five levels run 0, 4,
// 1, 3, 2; four run 0, 3, 1, 2. Loader and decoder share this order, so the decoder waits for the
// very file the loader fetches next.
s32 select_next_step(s32 step, s32 count) {
  if (step < count / 2) return count - 1 - step;
  if (step > count / 2) return count - step;
  return -1;
}

void Shell_AllocLevelPreviewArenas() {
  for (s32 i = 0; i < 2; ++i) {
    s32 x = 0, y = 0;
    GLevelArenaUsed[i] = 0;
    GLevelArenaFree[i] = 0;
    TSPack* r = Pack_Pack(-1, kArenaW, kArenaH, &x, &y, 16, 0, 0);
    if (!r) {
      // Without room the area stays empty and its levels show their black boxes.
      log_line("shell: no video memory for level preview area %d", i);
      GLevelArenaX[i] = GLevelArenaY[i] = -1;
      continue;
    }
    // The area's free list starts as one block covering all of it. It needs its own node with no
    // link, or it would run on into the list the original node is in.
    auto* copy = static_cast<TSPack*>(at::Mem_NewX(sizeof(TSPack), 1, 1));
    *copy = *r;
    copy->next = 0;
    GLevelArenaFree[i] = psx_addr(copy);
    GLevelArenaX[i] = s16(x);
    GLevelArenaY[i] = s16(y);
  }
  GLevelFrontFree = PackFreeList;
  GLevelFrontUsed = PackUsedList;
  GLevelArenaInUse = -1;
}

// The live heads are stored with their owner before others are loaded, since packing may have
// changed them. A set other than 0 or 1 selects the front end's own lists.
void Shell_SwitchLevelArena(s32 set) {
  const s32 now = GLevelArenaInUse;
  (now == 0 || now == 1 ? GLevelArenaFree[now] : GLevelFrontFree) = PackFreeList;
  (now == 0 || now == 1 ? GLevelArenaUsed[now] : GLevelFrontUsed) = PackUsedList;
  const bool area = set == 0 || set == 1;
  PackFreeList = area ? GLevelArenaFree[set] : GLevelFrontFree;
  PackUsedList = area ? GLevelArenaUsed[set] : GLevelFrontUsed;
  GLevelArenaInUse = area ? set : -1;
}

void Shell_FreeLevelPreviewArenas() {
  // This also writes the current heads back, so free_list sees the areas' latest lists and
  // Pack_Unpack works on the lists the areas came from.
  Shell_SwitchLevelArena(-1);
  for (s32 i = 0; i < 2; ++i) {
    if (GLevelArenaX[i] >= 0) Pack_Unpack(GLevelArenaX[i], GLevelArenaY[i]);
    free_list(GLevelArenaFree[i]);
    free_list(GLevelArenaUsed[i]);
    GLevelArenaFree[i] = GLevelArenaUsed[i] = 0;
  }
}

void Shell_LevelPreviewReset(s32 cursor) {
  GLevelPreviewLoadStep = -1;
  GLevelPreviewAllLoaded = 0;
  GLevelPreviewAllDecoded = 0;
  GLevelPreviewWaiting = 0;
  GLevelPreviewBase = cursor;
  GLevelSelectPressDelay = 1;
  for (s32 i = 0; i < LEVEL_SELECT_MAX; ++i) {
    GLevelPreviewLoaded[i] = 0;
    GLevelPreviewFile[i] = 0;
    GLevelPreviewImage[i] = 0;
  }
  GLevelPreviewDecodeStep = 0;
  GLevelPreviewDecodeLevel = cursor;
}

void Shell_LoadLevelPreviewStep() {
  // One file loads at a time. The limit is tested before the finished file is counted, so the call
  // that raises the count from 3 to 4 still starts one more load.
  if (FileIO_LoadState || GLevelPreviewAllLoaded || GLevelPreviewWaiting >= kMaxWaiting) return;
  if (GLevelPreviewLoadStep == -1) {
    GLevelPreviewLoadStep = 0;
  } else {
    // An idle loader after the first call means the previous request is over. A level whose file
    // failed to open is marked loaded too, but has no block and is not counted as waiting.
    const s32 done = GLevelPreviewLoadLevel;
    GLevelPreviewLoaded[done] = 1;
    if (GLevelPreviewFile[done]) ++GLevelPreviewWaiting;
    GLevelPreviewLoadStep = select_next_step(GLevelPreviewLoadStep, GLevelSelectCount);
    if (GLevelPreviewLoadStep < 0) {
      GLevelPreviewAllLoaded = 1;
      return;
    }
  }
  const s32 level = GLevelPreviewLoadLevel = level_at_step(GLevelPreviewLoadStep);
  const char* name = image_string(GLevelTable[level].select_picture);
  const s32 size = at::FileIO_Open(name);
  if (size < 1) {
    log_line("\nFile %s not found", name);
    return;
  }
  void* block = at::Mem_NewX(u32(size), 1, 1);
  GLevelPreviewFile[level] = psx_addr(block);
  at::FileIO_Load(block);
}

void Shell_DecodeLevelPreviewStep() {
  // A delay of 1 means the carousel is at rest; scrolling sets 0 and the pause after it counts
  // down from 4, so decoding never runs during either.
  if (GLevelSelectPressDelay != 1 || GLevelPreviewAllDecoded || GLevelSelectCount < 1) return;
  const s32 level = GLevelPreviewDecodeLevel = level_at_step(GLevelPreviewDecodeStep);
  if (!GLevelPreviewLoaded[level]) return;
  if (void* block = psx_ptr<void>(GLevelPreviewFile[level])) {
    --GLevelPreviewWaiting;
    // The decoder takes the block over (it frees it), so the word goes at once.
    GLevelPreviewFile[level] = 0;
    u8* pixels = nullptr;
    s32 w = 0, h = 0;
    u16 clut = 0;
    if (Load8BitBMP2(block, &pixels, &w, &h, &clut)) {
      auto* image = static_cast<SlicedImage*>(at::CClass_New(sizeof(SlicedImage)));
      SlicedImage_SlicedImage(image, reinterpret_cast<u16*>(pixels), w, h, kSliceW, kSliceH, 8, clut);
      GLevelPreviewImage[level] = psx_addr(image);
      if (!GLevelUnlockedNow[level]) Shell_GreyPalette(Pal256X, Pal256Y + Get256SlotNumber(clut));
    }
  }
  GLevelPreviewDecodeStep = select_next_step(GLevelPreviewDecodeStep, GLevelSelectCount);
  if (GLevelPreviewDecodeStep < 0) GLevelPreviewAllDecoded = 1;
}

u16 shell_grey_colour(u16 colour) {
  const s32 r = colour & 31, g = (colour >> 5) & 31, b = (colour >> 10) & 31;
  // The result is 55 percent of the average: white gives 93 * 550 / 3000 = 17 for each channel.
  // Bit 15 turns black into 0x8000, because the PlayStation treats 0 as transparent.
  const s32 grey = (r + g + b) * 550 / 3000;
  return u16(grey | grey << 5 | grey << 10 | 0x8000);
}

void Shell_GreyPalette(s32 x, s32 y) {
  u16 row[256];
  const RECT rect{s16(x), s16(y), 256, 1};
  at::StoreImage(&rect, reinterpret_cast<u32*>(row));
  // StoreImage only queues the transfer, so row is not filled until this wait ends. The second
  // wait keeps row alive until the upload has read it.
  at::DrawSync(0);
  for (u16& c : row) c = shell_grey_colour(c);
  at::LoadImage(&rect, reinterpret_cast<const u32*>(row));
  at::DrawSync(0);
}
