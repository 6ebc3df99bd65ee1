// The skater object: construction on the skater list, destruction, its virtual operations, the
// model and its hooks, the player's attributes and the per-frame AI around the physics.
#include <cstring>
#include <initializer_list>

#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/text/text.h"
#include "game/engine/utils/utils.h"
#include "game/play/camera/camera.h"
#include "game/play/career/career.h"
#include "game/play/pickups/pickups.h"
#include "game/play/replay/replay.h"
#include "game/play/skater/rindo_internal.h"
#include "game/play/skater/skater_cheats.h"
#include "game/world/bits/bits.h"
#include "game/world/collide/collide.h"
#include "game/world/geom/geom.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/bios/libc_replacements.h"
#include "runtime/vcall/psx_vcall.h"

using namespace rindo;

namespace {

constexpr s32 kRunTime = 7230, kCompetitionRunTime = 3630, kHorseRunTime = 630;
constexpr u32 kShadowDirectionBlock = 32, kShadowColourBlock = 16;

}  // namespace

// ---- attributes -------------------------------------------------------------------------------

s32 rindo_attribute(const CRindo* self, int k) {
  if (GCheatSkaterOverride != 0) return GCheatSkaterOverride;
  // The attribute record is set after construction: until then its bytes count 0.
  const s32 own = self->attributes ? self->attributes[k] : 0;
  s32 value = roster_row(self->roster_row).attributes[k] + own;
  if (self->special_time != 0 || GCheatMaxStats != 0) value += 3;
  return value;
}

s32 rindo_attribute_speed(const CRindo* self, s32 add) { return (rindo_attribute(self, 1) + add) * 184320 / 28; }

void CRindo_GetStats(CRindo* self, s32 player) {
  u8* record = player == 0 ? Player1Attributes : Player2Attributes;
  if (NumPlayers != 1) {
    for (int k = 0; k < 4; ++k) record[k] = 3;
    return;
  }
  const s32 row = static_cast<u32>(self->roster_row) < ROSTER_ROWS ? self->roster_row : 0;
  const s32 level = Roster_UnlockedBoardLevel(row);
  for (int k = 0; k < 4; ++k) record[k] = static_cast<u8>(roster_row(row).boards[level].attributes[k]);
}
PSX_C(0x80041ce0, "CRindo::GetStats", CRindo_GetStats);

// ---- construction and destruction -----------------------------------------------------------

void CRindo_CRindo(CRindo* self) {
  at::CSuper_CSuper(self);
  self->panel.owner = self;
  FallingTextEffect_FallingTextEffect(&self->panel.trick_text_effect);
  FallingTextEffect_FallingTextEffect(&self->panel.out_of_bounds_effect);
  self->panel.trick_count = 0;
  std::memset(&self->panel.word1212, 0, sizeof(CPanelData) - offsetof(CPanelData, word1212));
  self->vtable = CRindo_vtable_addr;
  self->rate = ANIM_SPEED_1;

  self->run_end_time = competition_run() ? kCompetitionRunTime : GameMode == GAMEMODE_HORSE ? kHorseRunTime : kRunTime;
  self->gravity = {0, 1000, 0};
  self->flags |= ITEM_SCALED;
  for (s16& s : self->scale) s = ONE;
  self->cruise_speed = rindo_attribute_speed(self, 39);
  self->push_speed = rindo_attribute_speed(self, 17);
  self->decay_timer[0] = self->decay_timer[1] = 30;

  self->physics_state = self->prev_state = STATE_AIR;
  self->rail_left = -1;
  self->display_flags |= RINDO_ORIENTED;

  self->matrix = {};
  for (int i = 0; i < 3; ++i) self->matrix.m[i][i] = -ONE;
  self->physics_normal[0] = self->physics_normal[2] = 0;
  self->physics_normal[1] = -ONE;
  CRindo_FRUVectorsFromRotMatrix(self);
  self->start_matrix = self->matrix;
  self->normal_frames = 0;
  self->normal = self->up;
  store(self->surface_normal, self->up);
  self->field152 = 2;

  at::CBody_AttachTo(self, &SkaterList);
  ++SkaterCount;
  self->state_flags &= ~BODY_SUSPENDABLE;
  self->control = &Controls[SkaterCount == 1 ? 0 : 1];
  self->triple_b[0] = 5, self->triple_b[1] = 1, self->triple_b[2] = 5;

  if (NumPlayers == 1) {
    self->shadow_count = 1;
    s16* direction = static_cast<s16*>(at::Mem_NewX(kShadowDirectionBlock, 1, 1));
    std::memset(direction, 0, kShadowDirectionBlock);
    direction[1] = -ONE;
    u8* colour = static_cast<u8*>(at::Mem_NewX(kShadowColourBlock, 1, 1));
    std::memset(colour, 0, kShadowColourBlock);
    colour[0] = colour[1] = colour[2] = 128;
    self->shadow_records = direction;
    self->shadow_colours = colour;
  } else {
    at::CBody_ShadowOn(self);
    at::CBody_UpdateShadow(self);
  }
  // The first skater is made before its camera: with no camera yet there is nothing to set.
  if (CCamera* camera = static_cast<CCamera*>(CameraList)) camera->mode = CAMERA_NORMAL;
  self->lighting = &SkaterLighting;
}
PSX_C(0x80041e5c, "CRindo::CRindo", CRindo_CRindo);

void CRindo_Destructor(CRindo* self, s32 flags) {
  self->vtable = CRindo_vtable_addr;
  for (int loop : {LOOP_GRIND, LOOP_ROLLING})
    if (self->loop_voices[loop]) at::SFX_Stop(self->loop_voices[loop]);
  for (void** block : {&self->shadow_records, &self->shadow_colours}) {
    if (*block) at::Mem_Delete(*block);
    *block = nullptr;
  }
  at::CBody_DeleteFrom(self, &SkaterList);
  --SkaterCount;
  vcall<VTABLE_AT_GAME_OBJECT, VSLOT_DELETE_STUFF>(self);
  FallingTextEffect_Destroy(&self->panel.out_of_bounds_effect, DESTROY_ONLY);
  FallingTextEffect_Destroy(&self->panel.trick_text_effect, DESTROY_ONLY);
  at::CSuper_Destructor(self, DESTROY_ONLY);
  if (flags & 1) at::CItem_Delete(self);
}
PSX_VSLOT(0x800a0534, 1, "CRindo::~CRindo", CRindo_Destructor);

void CRindo_Die(CRindo* self) {
  if (at::CBody_IsDead(self)) return;
  self->state_flags |= BODY_DEAD;
  self->flags |= 0x41;
}
PSX_VSLOT(0x800a0534, 2, "CRindo::Die", CRindo_Die);

void CRindo_LightingChanged(CRindo*) {}
PSX_VSLOT(0x800a0534, 5, "CRindo::LightingChanged", CRindo_LightingChanged);

s32 CRindo_Hit(CRindo*, s16, const CVector*, s32) { return 1; }
PSX_VSLOT(0x800a0534, 6, "CRindo::Hit", CRindo_Hit);

void CRindo_DeleteStuff(CRindo*) {}
PSX_VSLOT(0x800a0534, 7, "CRindo::DeleteStuff", CRindo_DeleteStuff);

void CRindo_InitItem(CRindo* self, const char* region_name) {
  at::CItem_InitItem(self, region_name);
  const u32 slot = static_cast<u32>(self->roster_row) < ROSTER_ROWS ? static_cast<u32>(self->roster_row) : 0;
  at::M3dUtils_ReadHooksPacket(self, SkaterHooksPackets[slot]);
}
PSX_C(0x80042988, "CRindo::InitItem", CRindo_InitItem);

// ---- the frame ---------------------------------------------------------------------------------

namespace {

// A pause time more than 10 frames old is forgotten.
void forget_pause(s32& time) {
  if (time != 0 && game_ticks() - time > 10) time = 0;
}

void touch_pickups(CRindo* self) {
  CVector hit{};
  CBody* taken = at::M3dColij_LineToSphere(&self->pos_before, &item_position(self), &hit, PowerUpList, nullptr, 0);
  if (taken) CPowerUp_TakeEffect(static_cast<CPowerUp*>(taken), self);
}

void show_attributes(CRindo* self) {
  if (GCheatSkaterOverride == 0 || self != Skater1) return;
  psx::sprintf(AttributeText, "%d %d %d %d", rindo_attribute(self, 0), rindo_attribute(self, 1),
               rindo_attribute(self, 2), rindo_attribute(self, 3));
  Font_String(420, 200, AttributeText, 90, 90, 100, 0);
}

}  // namespace

void CRindo_FollowShadow(CRindo* self) {
  const CVector& p = item_position(self);
  const s32 rise = p.y - self->shadow_check_y;
  if (self->physics_state == STATE_GROUND && rise > -(65 << 12) && rise < (65 << 12)) {
    self->ground_point.x = p.x;
    self->ground_point.z = p.z;
    return;
  }
  self->shadow_check_y = p.y;
  CRindo_DoShadowCheck(self);
}

void CRindo_AI(CRindo* self) {
  if (GamePaused) return;
  // Before the first view's camera exists there is no competition intro.
  if (CameraList && at::CCamera_InCompetitionIntro(static_cast<CCamera*>(CameraList))) {
    self->run_end_time = game_ticks() + kCompetitionRunTime;
    return;
  }
  forget_pause(self->pause_time);
  forget_pause(self->pause_time2);
  const SVideoInfo& replay = VideoInfo[SkaterList == self ? 0 : 1];
  if (replay.mode == VIDEO_RECORD) Video_Record(self);
  if (replay.mode == VIDEO_PLAYBACK) {
    Video_Playback(self);
    return;
  }
  self->rail_distance = 100;
  self->colour = 0x404040;
  CRindo_ReadAnalogStick(self);
  CRindo_DoPhysics(self);
  CRindo_HandleWater(self);
  if (self->activity & 2) {
    self->idle_frames = 0;
    self->idle_byte = 0;
  } else {
    ++self->idle_frames;
  }
  touch_pickups(self);
  CRindo_FollowShadow(self);
  CRindo_GlowUpdate(self);
  if (self->hit_points < 0) self->hit_points = 0;
  if (roster_row(self->roster_row).special_trick_base == 0x4000) {
    if (self->anim == 63) self->hidden_parts &= ~RINDO_EXTRA_PART;
    else self->hidden_parts |= RINDO_EXTRA_PART;
  }
  show_attributes(self);
}
PSX_VSLOT(0x800a0534, 3, "CRindo::AI", CRindo_AI);
