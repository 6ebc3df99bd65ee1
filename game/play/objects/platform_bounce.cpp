// Bouncy platforms (boxes, bins): knocked flying by a skater, they tumble towards target angles,
// bounce off the world under gravity and, settled after their nineteenth bounce, vanish.
#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/math/vector.h"
#include "game/engine/object/object.h"
#include "game/engine/sound/sound.h"
#include "game/engine/spool/spool.h"
#include "game/engine/utils/utils.h"
#include "game/play/objects/objects.h"
#include "game/play/skater/skater.h"
#include "game/world/collide/collide.h"
#include "game/world/geom/geom.h"
#include "game/world/render/render.h"
#include "runtime/core/mips_arith.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

// Bouncy platforms are knocked, flown and retired here. Platform_HandleBounce compares the paths
// of up to two skaters with the platforms not yet in flight and hands an overlap to
// CPlatform_Bounce, which raises PLATFORM_KNOCKED, picks target angles and sets the throw by
// bounce_kind and speed. From then on CPlatform_BouncyAI, called from the platform's step, turns
// the angles towards their targets, moves the platform and reflects it off what it hits. After
// enough bounces settle clears the flag and starts death_timer, which ends in the die call.
// Positions and velocities hold 4096 to a whole unit, and y grows downwards.
constexpr s32 SOUND_VOLUME = 0x2000;
constexpr u32 BOUNCY_STATE = PLATFORM_BOUNCY | PLATFORM_KNOCKED;
constexpr u16 SETTLE_BOUNCES = 18;  // more than this settles the platform
constexpr u16 SETTLED_FRAMES = 10;  // from settling to death
constexpr s32 SKATER_GROW = 0x14000;

void play(s32 sound) { at::SFX_PlayX(sound, SOUND_VOLUME, 0); }
s32 either(s32 a) { return a + Redbook_Rnd(2); }  // a or a + 1
s32 horizontal_length(const CVector& v) {
  const CVector h{v.x, 0, v.z};
  return CVector_Length(&h);
}
s16 wrap12(s32 a) { return s16(a & 0xfff); }

// Upright: the yaw jittered, pitch and roll snapped to the nearest quarter turn.
void aim_upright(CPlatform* self) {
  self->target_angles[1] = s16(self->angles[1] + Redbook_Rnd(1024) - 512);
  // Adding 512 before masking rounds to the nearest quarter: 700 gives 1024, 400 gives 0, and 3600
  // wraps round to 0.
  self->target_angles[0] = s16((self->angles[0] + 0x200) & 0xc00);
  self->target_angles[2] = s16((self->angles[2] + 0x200) & 0xc00);
}

// A half turn on one axis with none on the other lands the box on its side: keep that axis.
void avoid_flat_half_turns(CPlatform* self) {
  s16* t = self->target_angles;
  if ((t[0] == 2048 || t[0] == -2048) && t[2] == 0) t[2] = self->angles[2];
  else if (t[0] == 0 && (t[2] == 2048 || t[2] == -2048)) t[0] = self->angles[0];
}

void impact_sound(const CPlatform* self) {
  switch (self->bounce_kind) {
    case 1: play(either(102)); break;
    case 2: play(LevelIndex == 0 ? either(83) : either(106)); break;
    case 3: play(40); break;
    case 4: play(either(80)); break;
    case 5: play(either(83)); break;
    default: break;
  }
}

void damp(CVector& v, u8 sx, u8 sy, u8 sz) {
  // A shift of s takes off 1/2^s of the value: 6400 with a shift of 6 loses 100. A shift of 0
  // takes off the whole value, which is how a soft bounce ends vertical motion.
  v.x -= v.x >> sx;
  v.y -= v.y >> sy;
  v.z -= v.z >> sz;
}

// Pitch and roll on their targets, the rotation rebuilt; dies SETTLED_FRAMES later.
void settle(CPlatform* self) {
  self->angles[0] = self->target_angles[0];
  self->angles[2] = self->target_angles[2];
  at::M3d_BuildTransform(self);
  self->death_timer = SETTLED_FRAMES;
  self->script_flags &= ~PLATFORM_KNOCKED;
}

// Half the model's height along the world's vertical for the platform's rotation.
s32 half_height(const CPlatform* self) {
  MATRIX m{};
  at::M3dAsm_RotMatrix(reinterpret_cast<const SVECTOR*>(self->angles), &m);
  // Row 1 of the matrix weighs how much of each extent points along y. There 4096 stands for 1, so
  // whole-unit extents come out in position units: upright and 40 high gives 40 * 4096 / 2, or 20
  // units.
  const s32 d = mips_abs(m.m[1][0]) * self->extents[0] + mips_abs(m.m[1][1]) * self->extents[1] +
                mips_abs(m.m[1][2]) * self->extents[2];
  return d / 2;
}

bool line_hits(SLineInfo& line, const CVector& from, const CVector& to) {
  line = SLineInfo{};
  line.start = from;
  line.end = to;
  at::M3dColij_InitLineInfo(&line);
  return at::M3dZone_LineToItemNotSCached(&line, 1) != 0;
}

// The redrawn targets of a hard first bounce: kinds 2 and 4 never take a flat half turn.
void first_bounce_targets(CPlatform* self) {
  s16* t = self->target_angles;
  t[0] = s16(t[0] + (Redbook_Rnd(2) ? 1024 : -1024));
  t[2] = s16(t[2] + (Redbook_Rnd(3) - 1) * 1024);
  if (self->bounce_kind == 2 || self->bounce_kind == 4) {
    auto half = [](s16 a) { return a == 2048 || a == -2048; };
    if (half(t[0]) && t[2] == 0) t[0] = s16(Redbook_Rnd(2) ? 1024 : -1024);
    else if (t[0] == 0 && half(t[2])) t[2] = s16(Redbook_Rnd(2) ? 1024 : -1024);
  }
}

}  // namespace

void CPlatform_Bounce(CPlatform* self, CRindo* skater, const CVector* velocity) {
  if ((self->script_flags & BOUNCY_STATE) != PLATFORM_BOUNCY) return;
  const CVector v = *velocity;
  const s32 h = horizontal_length(v);
  self->script_flags |= PLATFORM_KNOCKED;
  self->bounces = 0;
  self->flags |= ITEM_NOT_COLLIDABLE;
  self->target_angles[1] = s16(Redbook_Rnd(4096));
  self->target_angles[0] = s16(self->angles[0] + Redbook_Rnd(2) * 2048 - 1024);
  self->target_angles[2] = s16(self->angles[2] + Redbook_Rnd(2) * 2048 - 1024);
  // One and a half times the skater's horizontal velocity, with a fixed 80 units a frame upwards.
  const CVector thrown{v.x + v.x / 2, -0x50000, v.z + v.z / 2};
  switch (self->bounce_kind) {
    case 3: play(40); [[fallthrough]];
    case 1:
      play(104);
      SFX_Grunt(skater);
      CRindo_Vibrate(skater, 6, 1, 120);
      // Kinds 1 and 3 rise at 64 units a frame, or at 32 when the horizontal speed is 39 or less,
      // and return before the stronger throw that kinds 2, 4 and 5 share.
      self->velocity = {v.x, h > 39 ? -0x40000 : -0x20000, v.z};
      if (h <= 17) aim_upright(self);
      return;
    case 2: play(LevelIndex == 0 ? either(83) : 106); break;
    case 4:
      SFX_Grunt(skater);
      play(82);
      break;
    case 5: break;
    default: self->velocity = {v.x, -0x40000, v.z}; return;
  }
  CRindo_Vibrate(skater, 2, 1, 180);
  self->velocity = thrown;
  avoid_flat_half_turns(self);
}


void CPlatform_BouncyAI(CPlatform* self) {
  // Counted before the knocked test, because settle clears that flag while the timer still has to
  // run.
  if (self->death_timer && --self->death_timer == 0) vcall<VTABLE_AT_GAME_OBJECT, VSLOT_DIE>(self);
  if (!(self->script_flags & PLATFORM_KNOCKED)) return;
  for (int i = 0; i < 3; ++i) {
    // The difference is not wrapped, so a target of -1024, which an angle kept in 0 to 4095 cannot
    // equal, keeps the platform turning one way.
    const s32 left = self->target_angles[i] - self->angles[i];
    s32 w = left >> 5;
    if (w >= -1 && w <= 1) w = 0;
    // Speeds under 40 are raised to 40 while more than 40 is left: 1600 left gives 50, 320 gives
    // 40, and 30 gives 0.
    if (mips_abs(w) < 40 && mips_abs(left) > 40) w = left < 0 ? -40 : 40;
    (&self->angular_velocity.x)[i] = s16(w);
    self->angles[i] = wrap12(self->angles[i] + w);
  }
  const s32 d = half_height(self);
  CVector v = self->velocity;
  v.y += 0x8000;
  damp(v, 6, 6, 6);
  CVector_KillSmall(&v);
  CVector& position = item_position(self);
  CVector p = position + v;
  const s32 s = horizontal_length(v);
  for (int pass = 0; pass < 3; ++pass) {
    SLineInfo line;
    bool hit = line_hits(line, position, p);
    // The first line follows the centre alone. When falling, this one spans the platform's height
    // at the new place, so that it lands on its underside and not on its centre.
    if (!hit && v.y > 0) hit = line_hits(line, {p.x, p.y - d, p.z}, {p.x, p.y + d, p.z});
    if (!hit) {
      position = p;
      self->velocity = v;
      return;
    }
    if (self->bounces < 5) impact_sound(self);
    ++self->bounces;
    const CVector n{line.hit_normal[0], line.hit_normal[1], line.hit_normal[2]};
    const s32 along = Mips_CVecDotProd(&v, const_cast<CVector*>(&n));
    // Takes away twice the part along the normal, a mirror reflection: in a straight fall onto a
    // level floor, v.y turns from 0x10000 to -0x10000.
    v.x -= Mips_FixMul(2 * along, n.x);
    v.y -= Mips_FixMul(2 * along, n.y);
    v.z -= Mips_FixMul(2 * along, n.z);
    // A hard bounce still has at least 12 units a frame of vertical speed. Only a hard first
    // bounce redraws pitch and roll, and aim_upright then overrides that draw for a slow platform.
    if (mips_abs(v.y) > 0xbfff) {
      self->target_angles[1] = s16(Redbook_Rnd(4096));
      if (self->bounces == 1) {
        first_bounce_targets(self);
        if (s <= 17) aim_upright(self);
      }
      damp(v, 3, 2, 3);
    } else {
      damp(v, 2, 0, 2);
    }
    if (self->bounces > SETTLE_BOUNCES) {
      // Like a third hit in a row, this leaves p and v unstored, so the platform stays where the
      // frame found it.
      settle(self);
      return;
    }
    p = line.hit_point + CVector{Mips_FixMul(n.x, d), Mips_FixMul(n.y, d), Mips_FixMul(n.z, d)};
  }
}

void Platform_HandleBounce() {
  struct Box {
    CVector min, max;
  };
  auto box_of = [](const CRindo* s) {
    // The box covers the way from the earlier position to the present one, so a fast skater is not
    // missed between two frames.
    const CVector& a = item_position(s);
    const CVector& b = s->pos_before;
    Box box{{a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z},
            {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z}};
    box.min = box.min - CVector{SKATER_GROW, SKATER_GROW, SKATER_GROW};
    box.max = box.max + CVector{SKATER_GROW, SKATER_GROW, SKATER_GROW};
    return box;
  };
  CRindo* skaters[2] = {static_cast<CRindo*>(SkaterList), nullptr};
  if (!skaters[0]) return;
  skaters[1] = static_cast<CRindo*>(next_body(skaters[0]));
  Box boxes[2] = {box_of(skaters[0]), skaters[1] ? box_of(skaters[1]) : Box{}};
  for (CBody* b = PlatformList; b; b = next_body(b)) {
    auto* platform = static_cast<CPlatform*>(b);
    if (!(platform->flags & ITEM_BOUNCE_TESTED) || !(platform->script_flags & PLATFORM_BOUNCY)) continue;
    platform->flags |= ITEM_NOT_COLLIDABLE;
    if (platform->script_flags & PLATFORM_KNOCKED) continue;
    const SModel* model = spool_region_model(spool_region(platform->region), platform->model);
    if (!model) continue;
    const CVector& p = item_position(platform);
    // Index 1 holds the minimum and index 0 the maximum. The platform's rotation is not taken into
    // account.
    const CVector min{p.x + model->box[0][1] * 4096, p.y + model->box[1][1] * 4096, p.z + model->box[2][1] * 4096};
    const CVector max{p.x + model->box[0][0] * 4096, p.y + model->box[1][0] * 4096, p.z + model->box[2][0] * 4096};
    for (int i = 0; i < 2 && skaters[i]; ++i) {
      const Box& k = boxes[i];
      if (k.max.x < min.x || k.min.x > max.x || k.max.y < min.y || k.min.y > max.y || k.max.z < min.z ||
          k.min.z > max.z)
        continue;
      CPlatform_Bounce(platform, skaters[i], &skaters[i]->velocity);
      break;
    }
  }
}
