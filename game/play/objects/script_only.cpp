// Script-only objects: invisible script runners with a smoke jet, a rain of streaks round the
// skater and a positional sound of their own.
#include <algorithm>

#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/sound/sound.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "game/play/objects/objects.h"
#include "game/play/script/script.h"
#include "game/world/bits/bits.h"
#include "game/world/effects/effects.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/log/log.h"
#include "runtime/core/mips_arith.h"
#include "runtime/vcall/psx_vcall.h"


void CScriptOnlyBaddy_CScriptOnlyBaddy(void* object, const u8* data, s32 node) {
  auto* self = static_cast<CScriptOnlyBaddy*>(object);
  CBaddy_CBaddy(self);
  self->vtable = CScriptOnlyBaddy_vtable_addr;
  script_start(self, data, node);
  self->sound_period = -1;
  self->flags |= 0x41;
  self->state_flags &= u16(~BODY_CONSTRUCTED);
  at::CBody_AttachTo(self, &BaddyList);
  self->radius = 0;
  self->object_type = CLASS_SCRIPT_ONLY;
}

namespace {

void stop_sound(CScriptOnlyBaddy* self) {
  if (self->sound_voices) at::SFX_Stop(self->sound_voices);
}

void delete_jet(CScriptOnlyBaddy* self) {
  vdelete<VTABLE_AT_EFFECT>(self->jet);
  self->jet = nullptr;
}

// A new smoke jet in place of any old one (which would otherwise keep drawing and hurting).
void start_jet(CScriptOnlyBaddy* self, u32 texture, bool persistent) {
  u16 v[6];
  for (u16& x : v) x = script_literal(self);
  delete_jet(self);
  self->jet = CSmokeJet_New(&item_position(self), &item_angles(self), s32(v[0]), s32(v[1]), s32(v[2]), s32(v[3]),
                            s32(v[4]), u8(v[5]), texture);
  if (self->jet && persistent) self->jet->persistent = 1;
}

SRainStreak* streaks(CScriptOnlyBaddy* self) { return psx_ptr<SRainStreak>(self->rain); }

void delete_rain(CScriptOnlyBaddy* self) {
  SRainStreak* s = streaks(self);
  for (u32 i = 0; s && i < self->rain_count; ++i) vdelete<VTABLE_AT_EFFECT>(psx_ptr<CGPolyLine>(s[i].line));
  if (s) at::Mem_Delete(s);
  self->rain = 0;
  self->rain_count = 0;
}

// Somewhere 801 to 1,200 units above the skater, within 1,200 across.
CVector above(const CVector& p) {
  const s32 x = Redbook_Rnd(2400) - 1200, y = Redbook_Rnd(400) - 1200, z = Redbook_Rnd(2400) - 1200;
  return {p.x + x * 4096, p.y + y * 4096, p.z + z * 4096};
}

// The streak's tail: back along its fall, moved by half the camera's motion so that the streak
// shows how it falls past the view.
void place_tail(const SRainStreak& s) {
  auto* line = psx_ptr<CGPolyLine>(s.line);
  if (!line) return;
  const CVector camera = CameraList ? CameraList->velocity : CVector{0, 0, 0};
  auto* tail = psx_ptr<SPolyPoint>(line->points);
  if (tail)
    tail->position = {line->start.x - s.fall.x + camera.x / 2, line->start.y - s.fall.y + camera.y / 2,
                      line->start.z - s.fall.z + camera.z / 2};
}

constexpr u32 kGouraudLine = 0x50000000;
constexpr u32 rgb(u32 r, u32 g, u32 b) { return kGouraudLine | b << 16 | g << 8 | r; }

// The rain's count comes from the level's trigger file, and its records, lines and points come
// from heap 0, whose exhaustion ends the game. A rain has at most kRainMost streaks (about 19 KB,
// which a level affords beside what it allocates later: the game's own rains are far smaller),
// and no more than leave the heap its reserve, each needing its record and, at its turn, a free
// block that holds its line with the line's point beside it.
constexpr u32 kRainMost = 128;
constexpr u32 kRainReserve = 10000;
constexpr u32 kLineBlocks = sizeof(CGPolyLine) + heap_header_size + sizeof(SPolyPoint);
constexpr u32 kStreakCost = sizeof(SRainStreak) + kLineBlocks + heap_header_size;

u32 rain_room(u32 n) {
  const u32 free = at::Mem_GetFree(1), spare = kRainReserve + heap_header_size;
  const u32 by_total = free > spare ? (free - spare) / kStreakCost : 0;
  return std::min({n, by_total, Mem_LargestFree(1) / u32(sizeof(SRainStreak))});
}

bool line_fits() { return at::Mem_GetFree(1) >= kRainReserve && Mem_LargestFree(1) >= kLineBlocks; }

// Said at each cut rain: a script starts its rain once, and a cut one means a heap near its end
// (or a trigger file asking for more than a level affords).
void report_short_rain(u32 asked, u32 falls) {
  if (asked > kRainMost && falls == kRainMost)
    log_line("objects: a rain of %u streaks is more than the %u a level affords; %u fall", asked, kRainMost, falls);
  else
    log_line("objects: a rain of %u streaks is more than the game heap holds; %u fall", asked, falls);
}

// A new rain of n streaks round the first skater in place of any old one (whose lines would
// otherwise keep falling for good).
void start_rain(CScriptOnlyBaddy* self, u16 asked) {
  delete_rain(self);
  if (!SkaterList || asked == 0) return;
  const u32 n = rain_room(std::min<u32>(asked, kRainMost));
  if (n == 0) return report_short_rain(asked, 0);
  auto* s = static_cast<SRainStreak*>(at::Mem_NewX(n * sizeof(SRainStreak), 0, 0));
  self->rain = psx_addr(s);
  self->rain_count = static_cast<u16>(n);
  const CVector p = item_position(SkaterList);
  Bit_CreationFlag = 0;
  for (u32 i = 0; i < n; ++i) {
    if (!line_fits()) {
      self->rain_count = static_cast<u16>(i);
      break;
    }
    const CVector start = above(p);
    const s32 x = Redbook_Rnd(16) - 8, y = Redbook_Rnd(48) + 48, z = Redbook_Rnd(16) - 8;
    s[i].fall = {x * 4096, y * 4096, z * 4096};
    auto* line = static_cast<CGPolyLine*>(at::CBit_New(sizeof(CGPolyLine)));
    s[i].line = psx_addr(line);
    CGPolyLine_CGPolyLine(line, 1);
    line->persistent = 1;
    line->start = start;
    line->start_colour = rgb(64, 64, 80);
    if (auto* tail = psx_ptr<SPolyPoint>(line->points)) tail->colour = rgb(16, 16, 32);
    place_tail(s[i]);
    CGPolyLine_SetSemiTransparent(line);
  }
  Bit_CreationFlag = 1;
  if (self->rain_count < asked) report_short_rain(asked, self->rain_count);
}

// Each streak falls; one that passes below the skater's shadow starts again above the skater.
void move_rain(CScriptOnlyBaddy* self) {
  SRainStreak* s = streaks(self);
  if (!s || self->rain_count == 0 || !SkaterList) return;
  const CBody* skater = SkaterList;
  const s32 limit = skater->ground_point.y;
  for (u32 i = 0; i < self->rain_count; ++i) {
    auto* line = psx_ptr<CGPolyLine>(s[i].line);
    if (!line) continue;
    line->start += s[i].fall;
    if (line->start.y > limit) line->start = above(item_position(skater));
    place_tail(s[i]);
  }
}

void play(CScriptOnlyBaddy* self, u32 voices, s32 period) {
  self->sound_voices = voices;
  self->sound_period = period;
  self->sound_volume = SfxLastBaseVolume;
}

}  // namespace

void CScriptOnlyBaddy_Destructor(CScriptOnlyBaddy* self, s32 flags) {
  self->vtable = CScriptOnlyBaddy_vtable_addr;
  at::CBody_DeleteFrom(self, &BaddyList);
  stop_sound(self);
  delete_jet(self);
  delete_rain(self);
  at::CBaddy_Destructor(self, flags);
}
PSX_VSLOT(0x800a0218, 1, "CScriptOnlyBaddy::~CScriptOnlyBaddy", CScriptOnlyBaddy_Destructor);

void CScriptOnlyBaddy_AI(CScriptOnlyBaddy* self) {
  self->flags |= 0x41;
  script_take_input(self);
  if (self->running) script_run(self);
  else vcall<VTABLE_AT_GAME_OBJECT, VSLOT_DIE>(self);
  // A period a script set to 0 re-places the sound at frame 0 only.
  if (self->sound_period != -1 && mips_rem(LogicSteps, self->sound_period) == 0) {
    const s32 volume = GSfxVolume;
    GSfxVolume = volume * self->sound_volume / 100;
    at::SFX_ModifyPos(self->sound_voices, &item_position(self), 0);
    GSfxVolume = volume;
  }
  move_rain(self);
}
PSX_VSLOT(0x800a0218, 3, "CScriptOnlyBaddy::AI", CScriptOnlyBaddy_AI);

s32 CScriptOnlyBaddy_ExecuteCommand(CScriptOnlyBaddy* self, u16 token) {
  switch (token) {
    case 0x429b: start_jet(self, 0xcce0187c, true); break;
    case 0x42a1: start_jet(self, 0x68b7b136, false); break;
    case 0x4504:
      for (int i = 0; i < 4; ++i) script_literal(self);
      start_jet(self, 0xcce0187c, true);
      break;
    case 0x429f: delete_jet(self); break;
    case 0x4503: start_rain(self, CBaddy_GetScriptValue(self)); break;
    case 0x4506:
      if (SkaterList) item_position(self) = item_position(SkaterList);
      break;
    case 0x4507: {
      const s16 sound = s16(script_literal(self));
      stop_sound(self);
      play(self, at::SFX_PlayX(sound, 0x2000, 0), -1);
      break;
    }
    case 0x4508: {
      const s16 sound = s16(script_literal(self));
      const s32 period = script_literal(self);
      stop_sound(self);
      play(self, at::SFX_PlayPos(sound, &item_position(self), 0), period);
      break;
    }
    case 0x4509:
      stop_sound(self);
      self->sound_voices = 0;
      break;
    case 0x4700:
      if (script_literal(self)) self->script_flags |= SCRIPT_ONLY_FLAG_4700;
      else self->script_flags &= ~SCRIPT_ONLY_FLAG_4700;
      break;
    default: return CBaddy_ExecuteCommand(self, token);
  }
  return 1;
}
PSX_VSLOT(0x800a0218, 8, "CScriptOnlyBaddy::ExecuteCommand", CScriptOnlyBaddy_ExecuteCommand);

void CScriptOnlyBaddy_SetVariable(CScriptOnlyBaddy* self, u16 token) { CBaddy_SetVariable(self, token); }
PSX_VSLOT(0x800a0218, 9, "CScriptOnlyBaddy::SetVariable", CScriptOnlyBaddy_SetVariable);
