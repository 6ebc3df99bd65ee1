// The region file (.psx): loaded through the loader as an ordinary region or as an environment,
// checked and prepared in place (textures, palettes, video memory, the renderer's fix-up, zone
// grid, texture animations), looked up, its animations played on an object of the region (the
// part transforms of a few frames of each, and their in-betweens), then cleared. The first byte of the input chooses how
// (bit 0: keep the texture data, bit 1: an environment); the rest is the file.
//
// (fuzz_region_load.h: where the file lies and how reads past it are caught.)
#include <cstring>

#include "game/engine/anim/anim.h"
#include "game/engine/heap/heap.h"
#include "game/engine/spool/spool.h"
#include "game/engine/texture/texture.h"
#include "game/world/geom/geom.h"
#include "tests/fuzz/fuzz_region_load.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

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
  if (size < 1 || size > kRegionInputMax) return 0;
  const bool keep = data[0] & 1, environment = data[0] & 2;
  fuzz_region_begin(data + 1, size - 1);
  fuzz_run([&] {
    const s32 region = fuzz_region_load(environment, keep);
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
  fuzz_region_end();
  return 0;
}
