// The skater on a surface (on the ground, on a vertical-ramp face, stopped): integration,
// steering with the fall line, the movement line against walls and new surfaces, the side probes,
// the ground probe that snaps the board to the surface or lets the skater fly, the slope push
// and the rolling friction; leaving the ground.
#include "game/engine/heap/heap.h"
#include "game/play/objects/objects.h"
#include "game/world/bits/bits.h"
#include "game/world/effects/effects.h"
#include "game/play/skater/rindo_internal.h"

using namespace rindo;

namespace {

// Moves a skater who rides a surface through one frame: CRindo_DoOnGroundPhysics integrates the
// position, turns the heading, then runs line tests along the movement, to both sides and down the
// up axis. The order matters, because each test works with the position the step before it left,
// and the down probe decides whether the slope push or plain gravity is added. Queries leave the
// hit face's kind in globals, which must be read before another query runs. The slope push stored
// here drives the next frame's fall-line turn. World y grows downwards, so upward speed is
// negative.
constexpr CVector kSlopeGravity{0, 6500, 0};

// Sparks and rumble on rough terrain (kinds 3, 5 and 6) above 16 units per frame.
void terrain_effects(CRindo* s) {
  const s32 kind = s->terrain;
  const s32 v = speed(s);
  if ((kind != 3 && kind != 5 && kind != 6) || v <= 0x10000) return;
  CRindo_SetAnglesFromHeading(s);
  Bit_SparkTrajectory = {s->angles[0], s->angles[1], s->angles[2]};
  Bit_SparkCone = {512, 4096, 0};
  Bit_SparkSize = 0x00010001;
  static constexpr u8 kColours[3][3] = {{128, 64, 32}, {2, 160, 32}, {160, 160, 160}};
  const u8* colour = kColours[kind == 3 ? 0 : kind == 5 ? 1 : 2];
  for (int i = 0; i < 3; ++i) Bit_SparkRGB[i] = colour[i], Bit_SparkFadeRGB[i] = 0;
  for (int i = 0; i < 6; ++i) {
    if (Bit_LiveCount >= 200 || at::Mem_GetFree(1) <= 10000) break;
    if (CBit* spark = CSpark_New(&item_position(s), 20, v >> 16, 20))
      spark->velocity += s->velocity;
  }
  const s32 strength = kind == 3 ? 16320 : kind == 5 ? 9600 : 4480;
  // The early return above leaves at least 16 units here, so the divisor is never 0. For kind 3
  // the value passed falls from 1020 at 16 units to 255 at 64 and beyond.
  const s32 units = v >> 12 < 64 ? v >> 12 : 64;
  CRindo_Vibrate(s, 8, 1, strength / units);
}

// Turns by the steering rate, or by the fall line when the rate is 0 and no spin is queued or
// running. Steering drains fall_line_frames by 3 a frame, or by 1 while flip or grab is held, and
// once it reaches 0 the fall line no longer turns the skater.
void steer(CRindo* s, s32 entry_state) {
  s32 t = s->steer_rate >> 12;
  s->fall_turn = 0;
  if (s->board_spins == 0 && s->spin_queue == 0 && s->fall_line_frames != 0 && s->spins_locked == 0) {
    if (t == 0) {
      CRindo_AlignToFallLine(s, 40);
    } else {
      const s32 drop = held(s, PAD_FLIP) || held(s, PAD_GRAB) ? 1 : 3;
      s->fall_line_frames = s->fall_line_frames - drop > 0 ? s->fall_line_frames - drop : 0;
    }
    t += s->fall_turn;
  } else {
    s->fall_line_frames = 0;
  }
  const s32 turn = mips_div(mips_mul(t, FrameScale), 256);
  CRindo_RotateHeadingAndVelocity(s, turn, entry_state != STATE_VERT, 0);
  add_spin(s, turn);
}

// A wall met head on: the stumble animation and the angle the skater turns away by.
s32 stumble(CRindo* s, const s16* n, bool need_speed) {
  if (s->anim == 12 || s->bailing || s->pending_trick != 0) return 0;
  // The forward vector points against the direction of travel, so a positive product means riding
  // into the wall. 2896 is 4096 x cos 45 degrees: shallower hits only reflect, without a stumble.
  if (dot_fixed(vec(n), s->forward) <= 2896) return 0;
  if (need_speed && CVector_Length(&s->velocity) < 7) return 0;
  run_anim(s, 12);
  SFX_Grunt(s);
  return 200;
}

// Goes back to the position before the move first, so that the reflection starts on the near side
// of the wall.
void off_wall(CRindo* s, const s16* n, bool need_speed) {
  item_position(s) = s->pos_before;
  CRindo_ReflectHeadingVelocityInPlane(s, n, stumble(s, n, need_speed));
}

void moved_onto(CRindo* s, const SLineInfo& line) {
  const s16* n = line.hit_normal;
  const CVector p = item_position(s);
  const CVector d = p - s->pos_before;
  const s32 length = speed_of(d);
  if (wall_face() && !ramp_face()) {
    off_wall(s, n, false);
    return;
  }
  if (ramp_face() && !FaceFirstByte) return;
  const s32 facing = dot_fixed(vec(n), s->up);
  // The hit surface lies more than 60 degrees from the one ridden. It counts as a wall if either
  // horizontal part of its normal reaches the upward part: (2896, -2896, 0) is a wall, (0, -4096,
  // 0) is a floor to stand on.
  if (facing > -2048 && facing < 2048) {
    const s32 flat = -n[1];
    if ((n[0] >= 0 ? n[0] : -n[0]) >= flat || (n[2] >= 0 ? n[2] : -n[2]) >= flat) {
      off_wall(s, n, true);
      return;
    }
    s->normal_frames = 0;
    for (int i = 0; i < 3; ++i) s->surface_normal[i] = n[i];
    item_position(s) = line.hit_point + along(n, 30);
    CRindo_OrientToNormal(s);
    if (s->physics_state == STATE_VERT) {
      s->normal_frames = 25;
      s->normal = vec(n);
      stand_on(s, n);
    }
    CRindo_StateTransition(s, STATE_GROUND);
    return;
  }
  // The movement line reaches past the real step, so a surface is taken only if it lies within the
  // distance moved.
  if (line.nearest <= length >> 12) {
    item_position(s) = line.hit_point + along(n, 30);
    same_normal(s, n);
    CRindo_OrientToNormal(s);
  }
}

void move_forward(CRindo* s) {
  // Without movement the line would have no direction to be pushed out along.
  if (item_position(s) == s->pos_before) return;
  SLineInfo line{};
  if (query(line, s->pos_before, pushed_out(s->pos_before, item_position(s), s->bailing ? 100 : 30)))
    moved_onto(s, line);
}

// A push away from one side can bring the skater up against the other, so a hit on the second side
// of the first probe is tested again. If both sides push, the position is restored, though the
// heading keeps its reflections.
void probe_sides(CRindo* s) {
  const CVector kept = item_position(s);
  if (CRindo_ProbeGround(s, -1) == 0) {
    if (CRindo_ProbeGround(s, 1) && CRindo_ProbeGround(s, -1)) item_position(s) = kept;
  } else if (CRindo_ProbeGround(s, 1)) {
    item_position(s) = kept;
  }
}

// Holding up on a face whose first byte is 0 throws the skater off it: a quarter of the speed is
// applied against the horizontal part of the normal and vertical speed is halved. At 40 units with
// n[0] at 4096, x velocity drops by 10 units. Otherwise the state becomes STATE_VERT, with a trick
// sequence started if tricks were not yet allowed.
void on_ramp_face(CRindo* s, const s16* n) {
  if (!FaceFirstByte && up_held_long(s) && !s->bailing) {
    if (s->physics_state == STATE_VERT) return;
    const s32 w = speed(s) / 4;
    s->velocity.x -= fixmul(n[0], w);
    s->velocity.z -= fixmul(n[2], w);
    s->velocity.y /= 2;
    if (s->physics_state == STATE_GROUND) s->spin_angle = s->half_turns = 0;
    CRindo_StateTransition(s, STATE_AIR);
    CRindo_Trick_StartSequence(s);
    s->surface_launch = 0;
    run_anim(s, 14);
    s->tricks_allowed = 1;
    return;
  }
  if (s->physics_state == STATE_VERT) return;
  if (!s->tricks_allowed && !s->bailing) {
    run_anim(s, 14);
    s->tricks_allowed = 1;
    CRindo_Trick_StartSequence(s);
    s->spin_angle = s->half_turns = 0;
  }
  CRindo_StateTransition(s, STATE_VERT);
}

// The ground probe along the up axis; false when the skater left the ground.
bool probe_ground(CRindo* s, s32 entry_state, SLineInfo& line) {
  CRindo_FRUVectorsFromRotMatrix(s);
  const CVector start = item_position(s) + s->up * 70;
  if (!query(line, start, start - s->up * 256)) {
    CRindo_LeaveGround(s);
    return false;
  }
  s->terrain = FaceTerrain;
  if (wall_face() && !ramp_face()) {
    CRindo_StateTransition(s, STATE_AIR);
    return false;
  }
  // The probe starts 70 units above the position and the board rides 30 above the surface, so
  // normal contact reads about 100. The limit of 116 tolerates a 16-unit gap plus snap_extra;
  // STATE_VERT tolerates 60.
  s32 limit = 116 + s->snap_extra;
  if (s->physics_state == STATE_VERT) {
    s->snap_extra = 20;
    limit = 160;
  }
  const s32 launch = face_collision(line) & FACE_LAUNCH;
  if (line.nearest > limit) {
    s->surface_launch = launch;
    CRindo_LeaveGround(s);
    return false;
  }
  s->surface_launch = launch;
  const s16* n = line.hit_normal;
  const CVector snapped = line.hit_point + s->up * 30;
  const CVector moved = snapped - item_position(s);
  // 4096 is one squared unit in fixed point: corrections shorter than one unit are skipped.
  if (dot_fixed(moved, moved) >= 4096) item_position(s) = snapped;
  if (!ramp_face()) {
    if (FaceBit24Clear) {
      if (s->physics_state == STATE_GROUND) {
        const s32 a = dot_fixed(vec(s->surface_normal), vec(n)), b = dot_fixed(s->forward, vec(n));
        // The surface drops away ahead by roughly 43 to 90 degrees while the skater isn't falling,
        // so he flies off instead of snapping round the edge. The stored normal must still be the
        // earlier one, which is why same_normal comes later.
        if (b < 0 && s->velocity.y <= 0 && a >= 1 && a <= 2999) CRindo_LeaveGround(s);
      } else if (s->physics_state == STATE_VERT || s->physics_state == STATE_STOPPED) {
        CRindo_HandleBailPerpendicular(s, n);
        CRindo_StateTransition(s, STATE_GROUND);
      }
    } else {
      CRindo_LeaveGround(s);
    }
    if (entry_state != STATE_VERT) set_ground_item(s, line.hit_item);
  } else {
    on_ramp_face(s, n);
  }
  // Either branch above may have sent the skater into the air, and then he must not be turned to
  // the surface.
  if (s->physics_state == STATE_AIR) return false;
  same_normal(s, n);
  CRindo_OrientToNormal(s);
  return true;
}

// Keeps only the part of gravity that lies in the surface, so level ground gives no push. In
// STATE_VERT the slope_push field keeps its earlier value.
void slope_push(CRindo* s, const s16* n) {
  CVector p = s->physics_state == STATE_VERT ? s->gravity : kSlopeGravity;
  ProjectCVectorToPlane(&p, n);
  s->acceleration += p;
  if (s->physics_state != STATE_VERT) s->slope_push = p;
  for (int i = 0; i < 3; ++i) s->physics_normal[i] = n[i];
  CVectorRotateToPlane(&s->velocity, n, &s->velocity);
}

void friction(CRindo* s) {
  if (s->physics_state == STATE_VERT || s->bailing) return;
  CVector& v = s->velocity;
  const s32 side = dot_fixed(v, s->right);
  v -= CVector{fixmul(s->right.x, side), fixmul(s->right.y, side), fixmul(s->right.z, side)};
  const s32 along = dot_fixed(v, s->forward);
  const CVector f{fixmul(s->forward.x, along), fixmul(s->forward.y, along), fixmul(s->forward.z, along)};
  auto take = [&](s32 k) { s->acceleration -= CVector{fixmul(k, f.x), fixmul(k, f.y), fixmul(k, f.z)}; };
  if (s->over_speed) take(82);
  else if (rindo_auto_kick(s)) take(8);
  if (s->terrain == 5 || s->terrain == 6) take(120);
  else if (s->terrain == 3) take(180);
}

}  // namespace

// Position += velocity x scale / 256 + (acceleration x squared scale / 256) / 2.
void rindo_integrate(CRindo* s) {
  const CVector step = (s->velocity * FrameScale) >> 8;
  const CVector bend = ((s->acceleration * FrameScaleSquared) >> 8) / 2;
  item_position(s) += step + bend;
}

void CRindo_DoOnGroundPhysics(CRindo* self) {
  // Kept because the probes may change physics_state, while steering and the ground item depend on
  // the state at the start of the frame.
  const s32 entry = self->physics_state;
  if (entry == STATE_GROUND) self->board_spin_angle = 0;
  terrain_effects(self);
  rindo_integrate(self);
  Platform_HandleBounce();
  if (entry != STATE_VERT && !self->bailing) CRindo_FlipToVelocity(self);
  steer(self, entry);
  move_forward(self);
  self->over_speed = self->cruise_speed < speed(self);
  probe_sides(self);
  SLineInfo line{};
  if (probe_ground(self, entry, line)) slope_push(self, line.hit_normal);
  else self->acceleration += kSlopeGravity;
  friction(self);
}

// Returns 1 only if the skater was also pushed clear of the wall. When the push is blocked it
// returns 0, yet off_wall has already reset the position and reflected the heading.
s32 CRindo_ProbeGround(CRindo* self, s32 side) {
  const s32 reach = self->bailing ? 70 : 10;
  const CVector start = item_position(self) + self->up * 30;
  SLineInfo line{};
  if (!query(line, start, start + self->right * (side * reach))) return 0;
  const s16* n = line.hit_normal;
  const s32 facing = dot_fixed(vec(n), self->up);
  if (facing < -1023 || facing > 1023) return 0;
  off_wall(self, n, true);
  const CVector from = item_position(self), to = from + along(n, reach);
  SLineInfo push{};
  if (query(push, from, to)) return 0;
  item_position(self) = to;
  return 1;
}

// Sets fall_turn, stronger on steep slopes and at low speed. With a push of 2624 the slope factor
// is 10 x 2624 / 13000 = 2; at strength 40 and a cruise speed of 40 units that turns by 4 at rest
// and 2 at cruise speed. A push of 1856 gives 0.
void CRindo_AlignToFallLine(CRindo* self, s32 strength) {
  self->fall_turn = 0;
  if (self->bailing) return;
  const s32 cruise = self->cruise_speed;
  const s32 v = speed(self) < cruise ? speed(self) : cruise;
  const s32 p = speed_of(self->slope_push);
  const s32 turn = mips_div(mips_mul(mips_div(mips_mul(p / 260, p), 13000), strength * ONE + cruise - v), cruise);
  if (turn == 0) return;
  // fall_side remembers which way the last turn went. Crossing the fall line gives no turn back
  // until the heading is nearly aligned or the memory is over 10 ticks old, which stops the skater
  // swinging from side to side.
  if (game_ticks() - self->fall_side_time > 10) self->fall_side = 0;
  self->fall_side_time = game_ticks();
  const CVector c = cross_wrapped_fixed(vec(self->physics_normal), normalised(self->slope_push));
  const s32 d = dot_fixed(self->forward, c);
  if (d >= 42) {
    if (self->fall_side != 2) {
      self->fall_turn = -turn;
      self->fall_side = 1;
    }
  } else if (d <= -42) {
    if (self->fall_side != 1) {
      self->fall_turn = turn;
      self->fall_side = 2;
    }
  } else {
    self->fall_side = 0;
  }
}

// From STATE_VERT only the state changes, so the running trick sequence and spin counts carry on;
// from other states they start afresh.
void CRindo_LeaveGround(CRindo* self) {
  if (self->physics_state == STATE_VERT) {
    CRindo_StateTransition(self, STATE_AIR);
    return;
  }
  CRindo_StateTransition(self, STATE_AIR);
  CRindo_Trick_StartSequence(self);
  self->spin_angle = self->half_turns = self->in_trick = 0;
  self->tricks_allowed = 1;
  if (!self->bailing) run_anim(self, self->crouched ? 26 : 27);
}
