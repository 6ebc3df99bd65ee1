// The skater selects' preview models: the spooler that loads every slot's front-end model in the
// background, nearest the base slot first; installing a spooled model into the preview area and
// taking it out again; the turning front-end skater built on a model (the credits show one too).
#include <cstring>

#include "game/engine/game/rindo.h"
#include "game/engine/spool/spool.h"
#include "game/frontend/cheats/cheats.h"
#include "game/frontend/select/select.h"
#include "game/play/skater/skater.h"
#include "game/world/geom/geom.h"
#include "game/world/render/render.h"
#include "gpu/geom/geom.h"
#include "media/fileio/file_module.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

constexpr u32 kPreviewColour = 0x404040;
constexpr s32 kPreviewAnimSpeed = 0x10000;

const char* frontend_model(s32 slot) { return Roster_Text(roster_row(slot).frontend_model); }

s32 ring_slot(s32 base, s32 step) {
  const s32 slot = base + step;
  return slot > ROSTER_ROWS - 1 ? slot - ROSTER_ROWS : slot;
}

}  // namespace

PreviewSpool preview_spool_1p() {
  return {&GPreviewSpoolStep, &GPreviewSpoolBase, &GPreviewSpoolSlot, &GPreviewAllSpooled, GPreviewRegions,
          GPreviewLoaded};
}

PreviewSpool preview_spool_2p() {
  return {&GPreviewSpoolStep2P, &GPreviewSpoolBase2P, &GPreviewSpoolSlot2P, &GPreviewAllSpooled2P,
          GPreviewRegions2P, GPreviewLoaded2P};
}

void preview_spool_reset(const PreviewSpool& s, s32 base) {
  *s.step = -1;
  *s.all_spooled = 0;
  for (s32 i = 0; i < ROSTER_ROWS; ++i) {
    s.loaded[i] = 0;
    s.regions[i] = -1;
  }
  *s.base = base >= 0 && base < ROSTER_ROWS ? base : 0;
}

void preview_spool_step(const PreviewSpool& s) {
  at::FileIO_Continue();
  Spool_Continue();
  if (Spool_Busy()) return;
  Spool_Sync();
  if (*s.step < 0) {
    *s.step = 0;
  } else {
    s.loaded[*s.slot] = 1;
    const s32 next = select_next_step(*s.step, ROSTER_ROWS);
    if (next < 0) {
      *s.all_spooled = 1;
      return;
    }
    *s.step = next;
  }
  *s.slot = ring_slot(*s.base, *s.step);
  // A slot without a front-end model asks for nothing (a ".psx" of no name would stop the game)
  // and counts as loaded on the next step.
  const char* name = frontend_model(*s.slot);
  s.regions[*s.slot] = name[0] ? Spool_PSX(name, 2, 1) : -1;
}

void preview_spool_unload(const PreviewSpool& s) {
  Spool_Sync();
  if (!*s.all_spooled && *s.step >= 0) s.loaded[*s.slot] = 1;
  for (s32 slot = 0; slot < ROSTER_ROWS; ++slot) {
    const char* name = frontend_model(slot);
    if (!name[0] || !s.loaded[slot]) continue;
    Shell_ResetPreviewArena();  // each model's textures fit the area by themselves
    ProcessNewPSX(s.regions[slot]);
    Spool_ClearPSX(name);
  }
  Spool_Sync();
}

void preview_install(s32 slot, s32 region) {
  if (!frontend_model(slot)[0]) return;
  PSX_Backup(region);
  if (GCheatBigHead) M3d_BigModelIndex = roster_row(slot).head_part;
  ProcessNewPSX(region);
  M3d_BigModelIndex = -1;
}

void preview_uninstall(s32 slot, s32 region) {
  if (!frontend_model(slot)[0]) return;
  ClearRegion(region, 1, 1);
  PSX_Restore(region);
}

CRindo* preview_create_skater(s32 slot, s32 x, s32 y, s32 z, SLighting* lighting) {
  auto* s = static_cast<CRindo*>(at::CItem_New(RINDO_SIZE));
  at::CRindo_CRindo(s);
  s->roster_row = slot;
  at::CRindo_InitItem(s, frontend_model(slot));
  s->rate = kPreviewAnimSpeed;
  at::CSuper_CycleAnim(s, 0, 1);
  s->colour = kPreviewColour;
  item_position(s) = {x, y, z};
  at::M3dAsm_SetIdentity(&s->matrix);
  const char stance = Roster_Text(roster_row(slot).stance)[0];
  if (stance == 'R' || stance == 'r') s->display_flags |= RINDO_REGULAR_STANCE;
  s->lighting = lighting;
  return s;
}

void preview_destroy_skater(CRindo*& skater) {
  if (!skater) return;
  vdelete<VTABLE_AT_GAME_OBJECT>(skater);
  skater = nullptr;
}

void preview_set_rotation(CRindo* skater, s16 x_angle, s16 y_angle, s16 z_angle) {
  SVECTOR angles = {x_angle, y_angle, z_angle, 0};
  RotMatrixYXZ(&angles, &skater->matrix);
  for (auto& row : skater->matrix.m) row[1] = s16(-row[1]);
}
