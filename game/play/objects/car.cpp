// Traffic cars: construction by type, driving along the node chain, turning to the road, the
// engine sound, the horn and the collisions with skaters.
#include <initializer_list>

#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/game/run_state.h"
#include "game/engine/math/vector.h"
#include "game/engine/object/object.h"
#include "game/engine/sound/sound.h"
#include "game/engine/spool/spool.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "game/play/objects/objects.h"
#include "game/play/replay/replay.h"
#include "game/play/script/script.h"
#include "game/play/skater/skater.h"
#include "game/world/bits/bits.h"
#include "game/world/effects/effects.h"
#include "game/world/geom/geom.h"
#include "game/world/render/render.h"
#include "gpu/geom/geom.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/core/mips_arith.h"

namespace {

struct CarKind {
  const char* region;
  s16 engine;  // -1: none
  s16 horn, horn_spread;
  s16 crash, crash_spread;
};
const CarKind& kind_of(const CCar* self) {
  static const CarKind kinds[4] = {{"c_taxi", 113, 110, 3, 115, 4},
                                   {"c_police", -1, 122, 0, 125, 4},
                                   {"c_van", 129, 130, 0, 131, 0},
                                   {"c_cable", 134, 120, 0, 120, 0}};
  const u32 i = u32(self->object_type - CAR_TAXI);
  return kinds[i < 4 ? i : 0];
}
s16 pick(s16 base, s16 spread) { return s16(spread ? base + Redbook_Rnd(spread) : base); }

constexpr u32 BODY_MODEL = 4;       // the car body's model in its region: the collision bounds
constexpr s32 SOUND_VOLUME = 0x2000;
constexpr s32 NEAR_UNITS = 499;     // collisions are tested within this
constexpr s32 HORN_UNITS = 1999;
constexpr s32 GROW_UNITS = 20;

CRindo* second_skater() { return SkaterList ? next_skater(skater_list_head()) : nullptr; }

// The node's first link, or -1 when it has none (or one outside the file).
s32 first_link(s32 node) {
  if (node < 0 || node >= TrigNodeCount) return -1;
  const u16* links = Trig_GetLinksPointer(node);
  if (!links || links[0] == 0 || s32(links[1]) >= TrigNodeCount) return -1;
  return links[1];
}

// The path point of a node: its position raised to the car's height; false without one.
bool path_point(s32 node, CVector& out) {
  if (!Trig_GetPosition(out, node)) return false;
  out.y -= CAR_RIDE_HEIGHT;
  return true;
}

s32 scaled(s32 d, s32 s) { return s32(u32(d) * u32(s)) >> 12; }
CVector along(const CVector& dir, s32 s) { return {scaled(dir.x, s), scaled(dir.y, s), scaled(dir.z, s)}; }
s32 component(const CVector& v, int axis) { return (&v.x)[axis]; }

// The axis of dir's largest magnitude (ties: x over y and z, y over z).
int main_axis(const CVector& dir) {
  const s32 ax = mips_abs(dir.x), ay = mips_abs(dir.y), az = mips_abs(dir.z);
  if (ax >= ay && ax >= az) return 0;
  return ay >= az ? 1 : 2;
}

void turn(s16& angle, s32 target, s32 divisor) {
  const s32 delta = GetDeltaAngle(angle, target);
  angle = s16(delta >= -127 && delta <= 127 ? target : angle + delta / divisor);
}

// Along the path by this frame's speed, passing nodes with what is left of it. Gives the
// direction of the last segment driven, or false when the car is stopped (a node without links).
bool drive(CCar* self, CVector& dir) {
  CVector& p = item_position(self);
  s32 s0 = 0, s = 0;
  bool first = true;  // the speed is taken and gained on the first segment driven only
  for (u32 pass = 0; pass < CAR_PASSES_MAX; ++pass) {
    const s32 next = first_link(self->last_node);
    CVector a, b;
    if (next < 0 || !path_point(self->last_node, a) || !path_point(next, b)) {
      self->velocity = {0, 0, 0};
      return !first;
    }
    CVector d = {b.x - a.x, b.y - a.y, b.z - a.z};
    if (d.x == 0 && d.y == 0 && d.z == 0) {  // a zero-length segment is passed at once
      self->last_node = next;
      p = b;
      continue;
    }
    dir = d;
    at::M3dUtils_NormaliseVector(&dir);
    if (first) {
      first = false;
      s0 = Mips_CVecDotProd(&dir, &self->velocity);
      s = s0 < 0 ? 0 : s0;
      if (s <= CAR_TOP_SPEED) s += 0x1000;
      self->velocity = along(dir, s);
    } else {
      self->velocity = along(dir, s0);
    }
    const int axis = main_axis(dir);
    const s32 length = mips_mul(mips_div(component(d, axis), component(dir, axis)), 4096);
    const s32 done = mips_mul(mips_div(component(p, axis) - component(a, axis), component(dir, axis)), 4096);
    if (done > length - (length >> 4)) {
      s -= s >> 4;
      for (s32* v : {&self->velocity.x, &self->velocity.y, &self->velocity.z}) *v -= *v >> 4;
    }
    const s32 end = s + done;
    if (end >= 0 && end <= length) {
      p += along(dir, s);
      return true;
    }
    self->last_node = next;
    p = b;
    s = end - length;
    if (s == 0) return true;
  }
  return !first;
}

}  // namespace

s32 GetDeltaAngle(s32 from, s32 to) {
  s32 d = to - from;
  if (d < -2048) d += 4096;
  if (d > 2047) d -= 4096;
  return d;
}

void CCar_CCar(void* object, const u8* data, s32 node, s32 type) {
  auto* self = static_cast<CCar*>(object);
  CBaddy_CBaddy(self);
  self->vtable = CCar_vtable_addr;
  self->object_type = u16(type);
  self->engine_period = type == CAR_POLICE ? 0 : 1;
  const CarKind& kind = kind_of(self);
  at::CItem_InitItem(self, kind.region);
  if (kind.engine >= 0) self->voices = at::SFX_PlayX(kind.engine, 0, 0);
  CarEngineVolume = 300;
  at::CBody_AttachTo(self, &BaddyList);
  self->rate = 0x10000;
  at::CSuper_CycleAnim(self, 0, 1);
  self->field488 = 52;
  self->eye_height = 32;
  self->hit_points = 60;
  at::CBody_SquirtAngles(self, at::CBody_SquirtPos(self, data));
  self->trigger_node = s16(node);
  // It starts on its node's first link; a node without links leaves it standing where it is.
  const s32 first = first_link(node);
  self->last_node = first >= 0 ? first : node;
  CVector start;
  if (first >= 0 && path_point(first, start)) item_position(self) = start;
}

void CCar_Destructor(CCar* self, s32 flags) {
  self->vtable = CCar_vtable_addr;
  at::CBody_DeleteFrom(self, &BaddyList);
  at::CBaddy_Destructor(self, flags);
}
PSX_VSLOT(0x800a233c, 1, "CCar::~CCar", CCar_Destructor);

s32 CCar_ExecuteCommand(CCar*, u16) { return 1; }
PSX_VSLOT(0x800a233c, 8, "CCar::ExecuteCommand", CCar_ExecuteCommand);

void CCar_AI(CCar* self) {
  // The police car has no engine sound (and a period of 0), so the voices are tested first.
  if (self->engine_period != -1 && self->voices && mips_rem(GameTimeTicks, self->engine_period) == 0) {
    const s32 volume = GSfxVolume;
    GSfxVolume = volume * CarEngineVolume / 100;
    at::SFX_ModifyPos(self->voices, &item_position(self), 0);
    GSfxVolume = volume;
  }
  at::M3d_BuildTransform(self);
  CollideWithSkaters(self);
  CVector dir{};
  if (!drive(self, dir)) return;
  turn(self->angles[1], at::ratan2(-dir.x, -dir.z), 4);
  turn(self->angles[0], at::ratan2(dir.y, 4096), 8);
  HonkAtSkaters(self, dir);
}
PSX_VSLOT(0x800a233c, 3, "CCar::AI", CCar_AI);

void CollideWithSkaters(CCar* self) {
  if (replay_playing()) return;
  // Without its body model (a region not loaded, or fewer than five models) a car touches nobody.
  const SModel* body = spool_region_model(spool_region(self->region), BODY_MODEL);
  if (!body) return;
  s16 bounds[6];
  for (int i = 0; i < 3; ++i) bounds[2 * i] = body->box[i][0], bounds[2 * i + 1] = body->box[i][1];
  MATRIX m;
  TransposeMatrix(&self->matrix, &m);
  if (CRindo* s = skater_list_head()) CollideWithSkater(self, s, &m, bounds);
  if (CRindo* s = second_skater()) CollideWithSkater(self, s, &m, bounds);
}

namespace {

// The skater's point in the car's frame, whole units.
SVECTOR car_frame(const CCar* self, const CVector& point, const MATRIX* m) {
  const CVector& c = item_position(self);
  SVECTOR v{s16((point.x - c.x) >> 12), s16((point.y - c.y) >> 12), s16((point.z - c.z) >> 12), 0};
  SVECTOR out{};
  ApplyMatrixSV(const_cast<MATRIX*>(m), &v, &out);
  return out;
}

bool touches(const CCar* self, const CRindo* skater, const MATRIX* m, const s16* bounds) {
  const SVECTOR a = car_frame(self, skater->pos_before, m);
  const SVECTOR b = car_frame(self, item_position(skater), m);
  const s16 pa[3] = {a.vx, a.vy, a.vz}, pb[3] = {b.vx, b.vy, b.vz};
  for (int i = 0; i < 3; ++i) {
    const s32 lo = (pa[i] < pb[i] ? pa[i] : pb[i]) - GROW_UNITS;
    const s32 hi = (pa[i] > pb[i] ? pa[i] : pb[i]) + GROW_UNITS;
    if (hi < bounds[2 * i + 1] || lo > bounds[2 * i]) return false;
  }
  return true;
}

void car_plant(CCar* self, CRindo* skater) {
  skater->velocity.x /= 2;
  skater->velocity.z /= 2;
  skater->velocity.y = skater->velocity.y / 2 - 0x1e000;
  CRindo_Vibrate(skater, 8, 1, 150);
  SFX_Grunt(skater);
  at::SFX_PlayX(40, SOUND_VOLUME, 0);
  static const char name[] = "Car plant";
  CRindo_Trick_Trick(skater, 78, name, -1000, 0);
  skater->last_car = self;
  if (Bit_LiveCount > 199) return;
  CRindo_SetAnglesFromHeading(skater);
  CGrindSpark_Burst(skater, &item_angles(skater), &ZeroVector, 20, true);
}

void knock(CCar* self, CRindo* skater) {
  const CVector& v = self->velocity;
  if (Redbook_Rnd(16) / 8 == 0) {
    const bool along_x = mips_abs(v.x) > mips_abs(v.z);
    const s32 c = mips_mul(along_x ? v.x : v.z, 3) / 2;
    const s32 spread = c / 4 + Redbook_Rnd(c / 2);
    const s32 side = (along_x ? v.z : v.x) + (Redbook_Rnd(2) ? spread : -spread);
    skater->velocity.x = along_x ? c : side;
    skater->velocity.z = along_x ? side : c;
    skater->velocity.y = v.y - 0x16800;
  } else {
    skater->velocity = {-v.x / 4, -0x2d000, -v.z / 4};
  }
  skater->last_car = self;
  CRindo_Bail(skater, 1, 0);
  CRindo_BloodSplat(skater, 1, 100);
  CRindo_Vibrate(skater, 12, 1, 255);
  SFX_Grunt(skater);
  at::SFX_PlayX(114, SOUND_VOLUME, 0);
  const CarKind& kind = kind_of(self);
  at::SFX_PlayX(pick(kind.crash, kind.crash_spread), SOUND_VOLUME, 0);
}

}  // namespace

void CollideWithSkater(CCar* self, CRindo* skater, const MATRIX* m, const s16* bounds) {
  if (skater->last_car == self) return;
  if (skater->bailing && skater->physics_state != STATE_GROUND) return;
  if (Utils_CrapDist(item_position(skater), item_position(self)) > NEAR_UNITS) return;
  if (!touches(self, skater, m, bounds)) return;
  const s32 roof = self->object_type == CAR_VAN ? 0x46000 : self->object_type == CAR_CABLE ? 0x64000 : 0;
  if (!skater->bailing && skater->physics_state == STATE_AIR && self->pos[1] - skater->pos[1] > roof)
    car_plant(self, skater);
  else
    knock(self, skater);
}

void HonkAtSkaters(CCar* self, const CVector& dir) {
  if (replay_playing()) return;
  auto ahead = [&](const CRindo* s) {
    if (!s || Utils_CrapDist(item_position(self), item_position(s)) > HORN_UNITS) return false;
    const s32 rx = s->pos[0] - self->pos[0], rz = s->pos[2] - self->pos[2];
    return Mips_DotProd2Sign(dir.x - dir.z, rx, dir.x + dir.z, rz) > 0 &&
           Mips_DotProd2Sign(dir.x + dir.z, rx, dir.z - dir.x, rz) > 0;
  };
  if (ahead(skater_list_head()) || ahead(second_skater())) {
    if (!self->horn_sounded) {
      const CarKind& kind = kind_of(self);
      at::SFX_PlayX(pick(kind.horn, kind.horn_spread), SOUND_VOLUME, 0);
      self->horn_sounded = 1;
    }
  } else {
    self->horn_sounded = 0;
  }
}
