// The region file (.psx): loaded through the loader as an ordinary region or as an environment,
// checked and prepared in place (textures, palettes, video memory, the renderer's fix-up, zone
// grid, texture animations), looked up, its animations played on an object of the region (the
// part transforms of a few frames of each, and their in-betweens), then cleared. The first byte of the input chooses how
// (bit 0: keep the texture data, bit 1: an environment); the rest is the file.
//
// The file's block lies at the very top of the heap, and the bytes behind the file (the zeros
// that fill its last sector and a guard beyond the heap) are poisoned, so that any read of the
// game's code past the file is reported. The part of the block that the preparation gives back
// (Mem_Shrink) is poisoned in place instead of freed, so that a read of it is reported too.
#include <cstring>
#include <string>

#include "game/engine/anim/anim.h"
#include "game/engine/heap/heap.h"
#include "game/engine/spool/spool.h"
#include "game/engine/texture/texture.h"
#include "game/world/geom/geom.h"
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/psx_redirect.h"

namespace {

// The heap and its guard lie in the 2 MB of RAM (video memory takes its uploads from there only).
constexpr u32 kHeap = 0x80100000, kHeapSize = 0xF0000, kGuard = 0x1000;
constexpr std::size_t kInputMax = 256 * 1024;
std::string input;

u32 rounded(std::size_t size) { return u32((size + 2047) & ~std::size_t{2047}); }

int fuzz_open(const char* name) {
  if (std::strcmp(name, "FUZZ.psx") != 0) fatal_error("the game asked for %s", name);
  fileio_set_opened_size(u32(input.size()));
  return int(rounded(input.size()));
}
int fuzz_load(void* to) {
  std::memcpy(to, input.data(), input.size());
  std::memset(static_cast<u8*>(to) + input.size(), 0, rounded(input.size()) - input.size());
  return int(rounded(input.size()));
}
void fuzz_sync() {}

// What the preparation gives back stays allocated and poisoned: nothing may read it again.
void fuzz_shrink(void* p, u32 new_size) {
  fuzz_poison(psx_addr(p) + new_size, psx_addr(p) + block_size(block_of(p)));
}

// A block given back may be handed out again: all its bytes (the file's padding and a tail that
// fuzz_shrink kept among them) are no longer poisoned.
void fuzz_delete(void* p) {
  if (p && block_kind(block_of(p)) < heap_count) fuzz_unpoison(psx_addr(p), psx_addr(p) + block_size(block_of(p)));
  Mem_Delete(p);
}

// An object of the region through the first animations, at frames from before the start to
// past any end.
void play_animations(s32 region) {
  const SAnimTable* table = psx_ptr<SAnimTable>(SpoolRegions[region].anim_table);
  if (!table) return;
  CSuper* obj = static_cast<CSuper*>(Mem_NewX(sizeof(CSuper), 1, 1));
  std::memset(obj, 0, sizeof(CSuper));
  obj->region = u8(region);
  for (u32 anim = 0; anim < 4; ++anim)
    for (s16 frame : {s16(-1), s16(0), s16(1), s16(3), s16(200)}) {
      obj->anim = u16(anim);
      obj->frame = frame;
      Decomp_GetAnimTransform(obj);
      at::M3dUtils_InBetween(obj);
    }
  Mem_Delete(obj->block312);
  Mem_Delete(obj->block316);
  Mem_Delete(obj);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static const bool bound = (bindings_install(), true);
  (void)bound;
  if (size < 1 || size > kInputMax) return 0;
  const bool keep = data[0] & 1, environment = data[0] & 2;
  input.assign(reinterpret_cast<const char*>(data + 1), size - 1);

  fuzz_reset_heap(kHeap, kHeapSize, kGuard);
  // The heap's last bytes are kept for the file's block before the video memory's packer and
  // palettes take their records (from the top, below the kept place).
  void* place = Mem_NewTop(rounded(input.size()));
  fuzz_reset_video();
  Spool_Init();
  psx_test_redirect(at::FileIO_Open.address, &fuzz_open);
  psx_test_redirect(at::FileIO_Load.address, &fuzz_load);
  psx_test_redirect(at::FileIO_Sync.address, &fuzz_sync);
  psx_test_redirect(at::Mem_Shrink.address, &fuzz_shrink);
  psx_test_redirect(at::Mem_Delete.address, &fuzz_delete);

  fuzz_run([&] {
    // A filler takes the one free block below, and the kept place is given back: the only free
    // block, the loader's, is the heap's top.
    void* filler = Mem_NewX(block_size(psx_ptr<SBlockHeader>(FreeLists[1])), 1, 0);
    Mem_Delete(place);
    const s32 region = Spool_PSX("FUZZ", environment ? spool_type_environment : spool_type_region, keep);
    Spool_Continue();  // opened and loaded
    Mem_Delete(filler);
    const u32 file = SpoolRegions[region].data;
    if (file + rounded(input.size()) != kHeap + kHeapSize) __builtin_trap();  // the block is not the top
    fuzz_poison(file + u32(input.size()), kHeap + kHeapSize + kGuard);
    Spool_Sync();

    const SpoolRegion& r = SpoolRegions[region];
    for (u32 i = 0; i < 8; ++i) {
      const SModel* model = spool_region_model(&r, i);
      (void)model;
      const u32* checksums = psx_ptr<u32>(r.model_checksums);
      if (model && checksums) {
        Spool_GetModel(checksums[i], region);
        Spool_FindEnviroItem(checksums[i]);
      }
    }
    play_animations(region);
    Spool_FindAnim("SHADOW");
    Spool_FindAnim("Board");
    Spool_ClearAllPSXs();
  });
  fuzz_reset_heap(kHeap, kHeapSize, kGuard);
  return 0;
}
