// The small services the skater's handlers share: the analog stick, rumble, the board's model
// parts, hook positions, animation starts with their pending stance and flip changes, turning
// to the velocity, the display transform, the trick table and the trick-set copy.
#include "game/engine/pad/pad.h"
#include "game/play/career/career.h"
#include "game/play/replay/replay.h"
#include "game/play/skater/rindo_internal.h"
#include "game/world/geom/geom.h"
#include "game/world/render/render.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/startup/exe_tables.h"

using namespace rindo;

void CRindo_ReadAnalogStick(CRindo* self) {
  self->stick_y = static_cast<s8>(self->control->analog[0]);
  self->stick_x = static_cast<s8>(self->control->analog[1]);
}

namespace {

// The controller of the skater's player; in HORSE the player whose turn it is.
s32 controller_of(const CRindo* s) { return GameMode == GAMEMODE_HORSE ? HorseTurn : s->player; }

}  // namespace

s32 rindo_auto_kick(const CRindo* self) { return CareerData.auto_kick[controller_of(self) & 1]; }

void CRindo_Vibrate(CRindo* self, s32 frames, s32 motor, s32 level) {
  const s32 pad = controller_of(self) & 1;
  if (!CareerData.vibration[pad] || replay_playing()) return;
  Pad_ActuatorOn(static_cast<u8>(pad), static_cast<u16>(frames), static_cast<u8>(motor), static_cast<u8>(level));
}

namespace {

u32 board_bits(const CRindo* s) {
  const SRosterRecord& r = roster_row(s->roster_row);
  u32 bits = 0;
  for (u8 part : r.board_parts) bits |= 1u << (part & 31);
  return bits;
}

}  // namespace

void CRindo_BoardOff(CRindo* self) { self->hidden_parts |= board_bits(self); }
void CRindo_BoardOn(CRindo* self) { self->hidden_parts &= ~board_bits(self); }

void CRindo_GetHookPosition(CRindo* self, CVector* out, s32 hook) {
  VECTOR p{};
  at::M3dUtils_GetHookPosition(&p, self, hook);
  *out = {p.vx, p.vy, p.vz};
}

s32 CRindo_AcceptPowerUp(CRindo*) { return 1; }

void CRindo_MaybeFlipAnimationTransition(CRindo* self) {
  if (self->pending_switch) self->display_flags ^= RINDO_REGULAR_STANCE;
  if (self->pending_flip) {
    self->forward = -self->forward;
    self->right = -self->right;
    negate_column(self->matrix, 0);
    negate_column(self->matrix, 2);
  }
  self->pending_switch = self->pending_flip = 0;
}

void CRindo_Debug_RunAnim3(CRindo* self, u32 anim, s32 from, s32 to, s32 next) {
  CRindo_MaybeFlipAnimationTransition(self);
  at::CSuper_RunAnim(self, anim, from, to, next);
}
void CRindo_Debug_RunAnim(CRindo* self, u32 anim) { CRindo_Debug_RunAnim3(self, anim, 0, -1, -1); }
void CRindo_Debug_RunAnim1(CRindo* self, u32 anim, s32 from) { CRindo_Debug_RunAnim3(self, anim, from, -1, -1); }
void CRindo_Debug_RunAnim2(CRindo* self, u32 anim, s32 from, s32 to) { CRindo_Debug_RunAnim3(self, anim, from, to, -1); }

void CRindo_FlipToVelocity(CRindo* self) {
  if (self->anim == 34) return;
  if (dot_fixed(self->forward, self->velocity) > 20480) turn_about(self);
}

void CRindo_BuildDisplayTransform(CRindo* self) {
  self->saved_matrix = self->matrix;
  self->saved_pos = item_position(self);
  if (self->board_spins) turn_about_pivot(self, rotation(Axis::x, self->board_spin_angle & 0xFFF), false);
  at::M3d_BuildTransform(self);
}
PSX_C(0x8002efa4, "CRindo::BuildDisplayTransform", CRindo_BuildDisplayTransform);

void CRindo_TempRestore(CRindo* self) {
  self->matrix = self->saved_matrix;
  item_position(self) = self->saved_pos;
}
PSX_C(0x8002f118, "CRindo::TempRestore", CRindo_TempRestore);

// ---- the trick table -------------------------------------------------------------------------

STrick* trick_record(s32 id) {
  if (id < -TRICK_EXTRA_IDS || id >= TRICK_IDS) return nullptr;
  return &TrickRecords[id + TRICK_EXTRA_IDS];
}

void CRindo_CopyTrickSet(CRindo* self) {
  struct Set {
    s32 id6, id9, id10;
  };
  static constexpr Set kSets[5] = {{-6, -5, -4}, {-3, -2, -1}, {-3, -6, -4}, {-6, -5, -1}, {-6, -5, -1}};
  const s32 selector = roster_row(self->roster_row).trick_set;
  if (selector < 0 || selector > 4) return;
  const Set& set = kSets[selector];
  *trick_record(6) = *trick_record(set.id6);
  *trick_record(9) = *trick_record(set.id9);
  *trick_record(10) = *trick_record(set.id10);
}

namespace {
// The records of every trick id (the end row behind them holds no name the game reads).
void walk_tricks(ExeTableWalk& walk) {
  for (u32 i = 0; i < u32(TRICK_EXTRA_IDS + TRICK_IDS); ++i)
    walk.text(TrickRecords_addr + i * sizeof(STrick) + offsetof(STrick, name));
}
}  // namespace
EXE_TABLE_CHECK("trick table", walk_tricks);
