// A region file (.psx) drawn: loaded as fuzz_region_file loads it (an environment or an
// ordinary region), then two frames of one view drawn as the game draws a view: the view's
// set-up (with the region's pulsing colours and wibbling textures), the region's items through
// the item list (cull, level of detail, transform, emitters), an object of the region drawn
// through its animation as a super item (lit in the second frame), a sky of its first model, the ordering table
// compacted and walked by the GPU command processor. The first byte of the input chooses how
// (bit 0: keep the texture data, bit 1: an environment, bit 2: water at the first item's height,
// with every item and the object split at it, bits 3-7: the camera's heading); the rest is the
// file.
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"
#include "game/engine/texture/texture.h"
#include "game/engine/trigger/trigger.h"
#include "game/world/geom/geom.h"
#include "game/world/render/render.h"
#include "gpu/command/gpu.h"
#include "gpu/geom/geom.h"
#include "gpu/gte/gte.h"
#include "gpu/libgpu/libgpu.h"
#include "gpu/window/video_settings.h"
#include "tests/fuzz/fuzz_region_load.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/game_image/game_image.h"

namespace {

// The view's ordering table and the primitives, in RAM below the heap.
constexpr u32 kOt = 0x800E0000, kPrims = kOt + 4 * DB_VIEW_ENTRIES, kPrimsEnd = kRegionHeap;
constexpr s32 kBack = 1500;  // units the camera stands behind the first item

Item* items_of(s32 region) {
  if (WorldItemList) return psx_ptr<Item>(WorldItemList);
  PsxFileHeader* file = psx_ptr<PsxFileHeader>(SpoolRegions[region].data);
  return file && file->item_count ? region_items(file) : nullptr;
}

void place_camera(s32 heading, const Item* first, s32 frame) {
  SCamera& c = SCameras[0];
  c = {};
  SVECTOR angles{0, static_cast<s16>(heading + 1024 * frame), 0, 0};
  RotMatrixYXZ_gte(&angles, &c.view);
  const s32 at[3] = {first ? first->pos[0] >> 12 : 0, first ? first->pos[1] >> 12 : 0, first ? first->pos[2] >> 12 : 0};
  for (int i = 0; i < 3; ++i) c.position[i] = at[i] - (c.view.m[i][2] * kBack >> 12);
}

// The objects drawn with the region's models: an animated super item in front of the camera,
// and a sky of the region's first model on the background list.
struct Objects {
  CSuper* super;
  CBody* sky;
};

Objects make_objects(s32 region) {
  Objects o{static_cast<CSuper*>(Mem_NewX(sizeof(CSuper), 1, 1)), static_cast<CBody*>(Mem_NewX(sizeof(CBody), 1, 1))};
  std::memset(o.super, 0, sizeof(CSuper));
  std::memset(o.sky, 0, sizeof(CBody));
  o.super->region = o.sky->region = u8(region);
  o.super->matrix.m[0][0] = o.super->matrix.m[1][1] = o.super->matrix.m[2][2] = 4096;
  return o;
}

void delete_objects(const Objects& o) {
  Mem_Delete(o.super->block312);
  Mem_Delete(o.super->block316);
  Mem_Delete(o.super);
  Mem_Delete(o.sky);
}

// Water through the first item, and every item (and the object) split at it.
void flood(Item* items, CSuper* obj) {
  WaterLevels[0] = WaterLevels[1] = items ? items->pos[1] : 0;
  u32 n = 0;
  for (Item* item = items; item && n < 4096; item = psx_ptr<Item>(item->next), ++n) item->flags |= ITEM_WATER_SPLIT;
  obj->flags |= ITEM_WATER_SPLIT;
}

void draw_frame(s32 region, const Objects& o, s32 heading, bool water, s32 frame) {
  CSuper* obj = o.super;
  Item* items = items_of(region);
  place_camera(heading, items, frame);
  for (int i = 0; i < 3; ++i) obj->pos[i] = (SCameras[0].position[i] + (SCameras[0].view.m[i][2] * 400 >> 12)) << 12;
  obj->frame = s16(3 * frame);
  obj->flags = u16(ITEM_ANIMATED | (frame ? ITEM_LIT : 0));
  if (water) flood(items, obj);
  GameClock += 2;
  ClearOTagR(psx_ptr<u32>(kOt), DB_VIEW_ENTRIES);
  PrimPtr = kPrims;
  PrimLimit = kPrimsEnd;
  at::M3d_RenderSetup(&SCameras[0], &ViewSingle, psx_ptr<u32>(kOt));
  at::M3d_PreprocessPulsingColours(region);
  at::M3d_PreprocessWibblyTextures(region);
  if (items) at::M3d_Render(items);
  at::M3d_BuildTransform(obj);
  at::M3d_Render(obj);
  o.sky->angles[1] = s16(frame * 300);  // the second frame's sky is rotated
  at::M3d_RenderBackground(o.sky);
  at::M3d_SetViewportDrawArea();
  at::M3dAsm_CompactOT(psx_ptr<u32>(kOt), DB_VIEW_ENTRIES);
  gpu_reset_command_state();
  DrawOTag(psx_ptr<u32>(kOt + 4 * (DB_VIEW_ENTRIES - 1)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static const bool seeded = (game_image_seed("libgeom"), game_image_seed("geom"), game_image_seed("render"), true);
  (void)seeded;
  if (size < 1 || size > kRegionInputMax) return 0;
  const bool keep = data[0] & 1, environment = data[0] & 2;
  const bool water = data[0] & 4;
  const s32 heading = (data[0] >> 3) * 128;
  fuzz_region_begin(data + 1, size - 1);
  video_default_settings();
  at::M3dInit_Init();
  gte_reset();
  libgpu_reset_state();
  for (u32& bucket : TextureBuckets) bucket = 0;
  EnvRegion[0] = EnvRegion[1] = -1;
  WorldItemList = 0;
  ExtraAnimatedRegion = 0xff;
  WaterLevels[0] = WaterLevels[1] = NO_WATER;
  CurViewport = 0;
  M3d_SortOffsetA = M3d_SortOffsetB = 0;
  M3d_WaterTintPass = 0xffff;
  SkaterList = BaddyList = PlatformList = PowerUpList = nullptr;
  CurDispBuf = &DisplayBuffers[0];
  ViewSingle = {512, 240, 0, 0, 10, 30000, 3413, 0, 0, 0};
  std::memset(psx_ptr<u8>(0x1f800000), 0, 0x400);
  fuzz_run([&] {
    const s32 region = fuzz_region_load(environment, keep);
    const Objects objects = make_objects(region);
    for (s32 frame = 0; frame < 2; ++frame) draw_frame(region, objects, heading, water, frame);
    delete_objects(objects);
    Spool_ClearAllPSXs();
  });
  fuzz_region_end();
  return 0;
}
