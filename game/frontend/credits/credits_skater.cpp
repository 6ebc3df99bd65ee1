// The game credits' background: the roster's skaters one at a time, each for 500 passes, turning
// about the vertical axis on the in-game display, the next one's model loading in the
// background meanwhile.
#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"
#include "game/frontend/credits/credits.h"
#include "game/frontend/select/select.h"
#include "game/world/render/render.h"
#include "media/fileio/file_module.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

constexpr s16 kTurnStep = 10;
constexpr s32 kSkaterZ = 0x30000;
constexpr s16 kViewRight = 512, kViewBottom = 240;

const char* model_name(s32 slot) {
  if (slot < 0 || slot >= s32(CREDITS_SKATERS)) return "";
  const u32 name = Roster[slot].frontend_model;
  // The roster holds a raw console address, so one outside main memory counts as no name. Callers
  // test for the empty string.
  return name >= PSX_KSEG0 && name < psx_ram_end ? psx_ptr<const char>(name) : "";
}

// The first slot from `slot` on (wrapping) that names a model; -1 when none does. A slot without
// one is passed over: asking the loader for "" would stop the program.
s32 slot_with_model(s32 slot) {
  for (u32 i = 0; i < CREDITS_SKATERS; ++i) {
    // Starting at 8 the order is 8, 9, 0, 1 and so on, each slot once; a negative start counts as
    // 0.
    const s32 s = s32((u32(slot < 0 ? 0 : slot) + i) % CREDITS_SKATERS);
    if (model_name(s)[0]) return s;
  }
  return -1;
}

void request_model(s32 slot) {
  // The region is kept by slot because both the swap and the release look it up later. A slot of
  // -1, when no skater has a model, requests nothing.
  if (slot >= 0) GCreditsSkaterRegions[slot] = Spool_PSX(model_name(slot), 2, 1);
}

CRindo* shown_skater() { return psx_ptr<CRindo>(GCreditsSkater); }

void release_shown() {
  CRindo* skater = shown_skater();
  if (!skater) return;
  // The skater goes before the model it is drawn with. Clearing the pointer makes a second release
  // do nothing.
  vdelete<VTABLE_AT_GAME_OBJECT>(skater);
  GCreditsSkater = 0;
  const s32 slot = GCreditsSkaterShown;
  if (slot < 0 || slot >= s32(CREDITS_SKATERS)) return;
  const s32 region = GCreditsSkaterRegions[slot];
  ClearRegion(region, 1, 1);
  // Pairs with the PSX_Backup made in change_skater when this region was put to use.
  PSX_Restore(region);
  ProcessNewPSX(region);
  Spool_ClearPSX(model_name(slot));
}

void change_skater() {
  release_shown();
  const s32 next = GCreditsSkaterNext;
  // With no next model the old skater has already been released, and the display stays without
  // one.
  if (next < 0) return;
  const s32 region = GCreditsSkaterRegions[next];
  // The backup comes before the processing, and release_shown restores before processing again;
  // keep the two sequences matched.
  PSX_Backup(region);
  ProcessNewPSX(region);
  CRindo* skater = Credits_CreateSkater(next);
  skater->pos[0] = GCreditsSkaterX;
  GCreditsSkater = psx_addr(skater);
  M3d_BigModelIndex = -1;
  GCreditsSkaterShown = next;
  GCreditsSkaterNext = slot_with_model(next + 1 >= s32(CREDITS_SKATERS) ? 0 : next + 1);
  // Requesting the following model right away gives it the whole turn of the present skater to
  // load.
  request_model(GCreditsSkaterNext);
}

void turn_and_draw(s32 flag) {
  if (CRindo* skater = shown_skater()) {
    preview_set_rotation(skater, GCreditsSkaterAngles[0], GCreditsSkaterAngles[1], GCreditsSkaterAngles[2]);
    at::M3d_BuildTransform(skater);
    at::CSuper_UpdateAnim(skater);
    // With flag set, the animation advances twice per pass, while the turning speed stays the
    // same.
    if (flag) at::CSuper_UpdateAnim(skater);
  }
  at::M3d_RenderSetup(&SCameras[0], psx_ptr<SViewport>(GCreditsViewport), CurDispBuf->ot);
  // Runs even when no skater is shown. The angle moves on after drawing, so the first picture has
  // angle 0.
  at::M3d_Render(SkaterList);
  at::M3d_SetViewportDrawArea();
  GCreditsSkaterAngles[1] = s16(GCreditsSkaterAngles[1] + kTurnStep);
}

}  // namespace

CRindo* Credits_CreateSkater(s32 slot) {
  return preview_create_skater(slot, GCreditsSkaterX, GCreditsSkaterY, kSkaterZ, &GCreditsLighting);
}

void Credits_SkaterBackground(s32 step, s32 flag) {
  switch (step) {
    case 0: {
      GCreditsSkaterShown = -1;
      GCreditsSkaterNext = slot_with_model(0);
      GCreditsSkaterTimer = CREDITS_SKATER_PASSES;
      request_model(GCreditsSkaterNext);
      // Waits for the first model, so that the first step 1 can show a skater at once instead of
      // finding the loader busy.
      Spool_Sync();
      for (s16& a : GCreditsSkaterAngles) a = 0;
      SViewport* view = at::Screen_ResetView();
      view->right = kViewRight;
      view->bottom = kViewBottom;
      GCreditsViewport = psx_addr(view);
      GCreditsSkater = 0;
      break;
    }
    case 1:
      at::FileIO_Continue();
      Spool_Continue();
      // The change is tried only on the pass where the timer is full. If the loader is still busy
      // then, the present skater stays for another 500 passes.
      if (GCreditsSkaterTimer == CREDITS_SKATER_PASSES && !Spool_Busy()) change_skater();
      // Counts 500 down to 1 and refills on reaching 0, so the full value is seen once every 500
      // passes.
      if (--GCreditsSkaterTimer <= 0) GCreditsSkaterTimer = CREDITS_SKATER_PASSES;
      turn_and_draw(flag);
      break;
    case 2:
      release_shown();
      // The next model was requested but never shown, so release_shown does not cover it. Its load
      // has to finish before its region is processed and its name cleared.
      Spool_Sync();
      if (GCreditsSkaterNext >= 0) {
        ProcessNewPSX(GCreditsSkaterRegions[GCreditsSkaterNext]);
        Spool_ClearPSX(model_name(GCreditsSkaterNext));
      }
      break;
    default: break;
  }
}
