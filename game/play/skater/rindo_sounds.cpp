// The skater's looping sounds: the wall ride, the grind, the wheels rolling on the terrain below
// and the wind in the air, each started when its state begins and stopped when it ends, the
// rolling and wind loops following the speed.
#include <algorithm>

#include "game/play/skater/rindo_internal.h"

namespace {

using namespace rindo;

constexpr s32 kWallRideSound = 15, kWindSound = 7;
constexpr s32 kGrindSound = 13, kBoardslideSound = 11, kRailSound = 12, kRailSoundLevel8 = 170;
constexpr s32 kHandPlantWindSpeed = 300000;

struct RollingLoop {
  s32 sound, volume, pitch;  // percentages
};

// The rolling loop of a terrain kind on the current level.
RollingLoop rolling_loop(s32 terrain) {
  const bool level7 = LevelIndex == 7, level8 = LevelIndex == 8;
  switch (terrain) {
    case 1: return level8 ? RollingLoop{171, 150, 100} : RollingLoop{73, 100, 100};
    case 2: return {1, 100, 100};
    case 3: return {33, 100, 100};
    case 4: return level7 ? RollingLoop{169, 50, 110} : RollingLoop{56, 40, 90};
    case 5: return {61, 100, 100};
    case 6: return {72, 100, 100};
    case 8: return {57, 50, 110};
    case 10: return {71, 75, 150};
    case 11: return {0, 90, 70};
    case 12: return {level8 ? 143 : 55, 50, 100};
    case 13: return {56, 40, 100};
    case 14: return {105, 100, 100};
    case 15: return {119, 60, 150};
    default: return {0, 70, 100};
  }
}

u32& voice(CRindo* s, int loop) { return s->loop_voices[loop]; }

void stop(CRindo* s, int loop) {
  if (voice(s, loop) == 0) return;
  at::SFX_Stop(voice(s, loop));
  voice(s, loop) = 0;
}

void start(CRindo* s, int loop, s32 sound) {
  if (voice(s, loop) == 0) voice(s, loop) = at::SFX_PlayX(sound, SFX_VOLUME, 0);
}

void start_rolling(CRindo* s) {
  s->rolling_volume = 100;
  s->rolling_pitch = 100;
  s->rolling_terrain = s->terrain;
  const RollingLoop loop = rolling_loop(s->terrain);
  s->rolling_volume = loop.volume;
  s->rolling_pitch = loop.pitch;
  voice(s, LOOP_ROLLING) = at::SFX_PlayX(loop.sound, SFX_VOLUME, 0);
}

// The reference speed: the speed limit of the attribute times 28.
s32 reference_speed(const CRindo* s) { return (rindo_attribute(s, 1) + 50) * 184320; }
// The integer root of the velocity's fixed-point dot product.
s32 root_speed(const CRindo* s) { return speed(s) / 64; }

void rolling(CRindo* s) {
  if (s->physics_state != STATE_GROUND) {
    stop(s, LOOP_ROLLING);
    return;
  }
  if (voice(s, LOOP_ROLLING) == 0) {
    if (!s->bailing) start_rolling(s);
  } else if (s->terrain != s->rolling_terrain || s->bailing) {
    stop(s, LOOP_ROLLING);
    if (!s->bailing) start_rolling(s);
  }
}

void wind(CRindo* s) {
  const s32 state = s->physics_state;
  if (state != STATE_AIR && state != STATE_VERT && state != STATE_HAND_PLANT) {
    stop(s, LOOP_WIND);
    return;
  }
  if (voice(s, LOOP_WIND) != 0) {
    s->loop_volume -= s->loop_volume / 32;
    at::SFX_ModifyVol(voice(s, LOOP_WIND), s->loop_volume, s->loop_volume);
    return;
  }
  const s32 a = reference_speed(s);
  const s32 speed_measure = state == STATE_HAND_PLANT ? kHandPlantWindSpeed : 64 * root_speed(s);
  const s32 v = mips_div(mips_mul(speed_measure, 200), a / 448) & 0xffff;
  voice(s, LOOP_WIND) = at::SFX_PlayX(kWindSound, 2 * v / 3, 2 * v / 3);
  const s32 pitch = std::clamp(mips_div(mips_sll(speed_measure, 11), a / 28), 400, 1023);
  s->loop_pitch = pitch;
  s->loop_volume = v;
  at::SFX_SetVoicePitch(voice(s, LOOP_WIND), pitch);
}

void rolling_volume_and_pitch(CRindo* s) {
  if (voice(s, LOOP_ROLLING) == 0) return;
  const s32 a = reference_speed(s), root = root_speed(s);
  const s32 volume = mips_mul(mips_div(mips_mul(mips_mul(64, root), 2024), a / 448), s->rolling_volume) / 100;
  at::SFX_ModifyVol(voice(s, LOOP_ROLLING), volume, volume);
  const s32 pitch = mips_mul(std::clamp(mips_div(mips_sll(root, 17), a / 28), 700, 1023), s->rolling_pitch) / 100;
  at::SFX_SetVoicePitch(voice(s, LOOP_ROLLING), pitch);
  s->loop_volume = volume;
  s->loop_pitch = pitch;
}

}  // namespace

void CRindo_HandleContinuousSounds(CRindo* self) {
  if (self->physics_state == STATE_WALL_RIDE) start(self, LOOP_WALL_RIDE, kWallRideSound);
  else stop(self, LOOP_WALL_RIDE);

  if (self->physics_state == STATE_GRIND) {
    s32 sound = self->grind_kind == 0 ? kGrindSound : kBoardslideSound;
    if (self->rail_sound != 0 && self->rail_sound != 2) sound = LevelIndex == 8 ? kRailSoundLevel8 : kRailSound;
    start(self, LOOP_GRIND, sound);
  } else {
    stop(self, LOOP_GRIND);
  }

  rolling(self);
  wind(self);
  rolling_volume_and_pitch(self);
}
