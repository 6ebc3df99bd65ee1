// The skater in the air (states 1 and 3): integration, pitch and yaw, rolling upright, and the
// movement line's contact: a wall ride, a bounce off an overhang or a wall, staying in the air on
// a vertical ramp, or a landing; the combo reported to the trick object under the skater.
#include "game/engine/utils/utils.h"
#include "game/play/objects/objects.h"
#include "game/play/rails/rails.h"
#include "game/play/skater/rindo_internal.h"
#include "runtime/bios/libc_replacements.h"

using namespace rindo;

namespace {

// The grind button held, or released fewer than 20 frames ago.
bool grind_button(const CRindo* s) {
  const SButton& b = button(s, PAD_GRIND);
  return b.held || b.frames_released < 20;
}

// A wall-ride candidate met with the grind button: a wall ride, or a bail.
void wall_ride(CRindo* s, const SLineInfo& line) {
  const s16* n = line.hit_normal;
  const CVector hv = normalised({s->velocity.x, 0, s->velocity.z});
  const CVector hn = normalised({n[0], 0, n[2]});
  const s32 d = dot_fixed(hv, hn);
  // Turned away are a normal pointing down by more than 0.8 of its length (3277 of 4096), a hit
  // within about 30 degrees of head-on (3546), and a second ride within 40 ticks of the last.
  if (n[1] > 3277 || d > 3546 || d < -3546 || game_ticks() - s->wall_ride_time < 41) {
    item_position(s) = s->pos_before;
    psx::printf("...............New Bail..............\n");
    CRindo_Bail(s, 0, 0);
    return;
  }
  s32 limit = 10000;
  if (s->pending_trick & (PENDING_FLIP | PENDING_GRAB))
    if (const STrick* t = trick_record(static_cast<s32>(s->pending_trick & 0xFF))) limit = s->frame_count - t->grace;
  if (!s->in_trick || s->may_chain || s->frame >= limit) {
    s->may_chain = 1;
  } else {
    CRindo_Bail(s, 0, 0);
    ++s->landings_bailed;
  }
  // The grace check may just have started a bail, so the flag is tested again before anything is
  // changed to a ride.
  if (s->bailing) {
    item_position(s) = s->pos_before;
    return;
  }
  CRindo_TrickObScore(s);
  CRindo_StateTransition(s, STATE_WALL_RIDE);
  s->wall_ride_time = game_ticks();
  item_position(s) = line.hit_point + along(n, 30);
  stand_on(s, n);
  CRindo_FlipToVelocity(s);
  set_surface(s, n);
  ProjectCVectorToPlane(&s->velocity, n);
  const CVector w = cross_wrapped_fixed(WorldUp, s->up);
  CRindo_RotMatrixFromFRUVectors(s);
  // CRindo_StateTransition reads this animation and the stance again when the ride ends, to roll
  // the skater back the right way, so the pairing of 35, 36 and stance must match there.
  u32 anim = dot_fixed(w, s->velocity) >= 0 ? 36 : 35;
  if (switch_stance(s)) anim = anim == 36 ? 35 : 36;
  run_anim(s, anim);
}

void bounce(CRindo* s, const SLineInfo& line) {
  const s16* n = line.hit_normal;
  if (FaceTerrain == 7) play(53);
  else if (FaceTerrain == 9) play(LevelIndex == 8 ? 137 : 40);
  static constexpr s16 kLevel[3] = {0, -ONE, 0};
  set_surface(s, kLevel);
  CRindo_OrientToNormal(s);
  s->trick_lockout = 15;
  item_position(s) = line.hit_point + vec(n);
  CRindo_StateTransition(s, STATE_AIR);
  s->tricks_allowed = 1;
  CRindo_ReflectHeadingVelocityInPlane(s, n, 0);
  s->velocity += vec(n) / 4;
  if (Redbook_Rnd(3) == 0) {
    s->velocity.x += Redbook_Rnd(16384) - 8192;
    s->velocity.z += Redbook_Rnd(16384) - 8192;
  }
}

void land(CRindo* s, const SLineInfo& line) {
  const s16* n = line.hit_normal;
  item_position(s) = line.hit_point + along(n, 30);
  // On a ramp the skater either stays in the air, which is certain when launch_jump is 0, or goes
  // to the vertical state.
  if (!s->bailing && ramp_face()) {
    if (s->launch_jump == 0 || (up_held_long(s) && !FaceFirstByte)) {
      CRindo_StateTransition(s, STATE_AIR);
      if (up_held(s)) {
        // Turns the flight towards the ramp by a quarter of the speed: at 40960, a normal with x =
        // 4096 takes 10240 from velocity.x.
        const s32 w = speed(s) / 4;
        s->velocity.x -= fixmul(n[0], w);
        s->velocity.z -= fixmul(n[2], w);
      }
      s->surface_launch = 0;
      if (!s->tricks_allowed || !s->in_trick) {
        CRindo_Trick_StartSequence(s);
        run_anim(s, 14);
        s->tricks_allowed = 1;
      }
    } else {
      CRindo_StateTransition(s, STATE_VERT);
    }
  } else if (!(s->physics_state == STATE_SHORT_AIR && game_ticks() - s->jump_time <= 30)) {
    // Skipped in the short air for 30 ticks after a jump, so the face just left does not ground
    // the skater at once; the velocity is still projected below.
    CRindo_StateTransition(s, STATE_GROUND);
    s->terrain = FaceTerrain;
    if (!s->bailing) {
      CRindo_HandleBailPerpendicular(s, n);
      CRindo_AirContactBail(s, n);
      CRindo_HandleBailOnLanding(s, 0);
    }
  }
  s->surface_launch = face_collision(line) & FACE_LAUNCH;
  if (s->physics_state == STATE_AIR) return;
  ProjectCVectorToPlane(&s->velocity, n);
  set_surface(s, n);
  CRindo_OrientToNormal(s);
}

}  // namespace

// Moves first and checks afterwards: the line starts at pos_before, where the frame began, and
// whatever it meets decides the next state. Gravity is added to the acceleration just when the
// line is clear.
void CRindo_DoInAirPhysics(CRindo* self) {
  const CVector g = self->gravity;
  rindo_integrate(self);
  Platform_HandleBounce();
  if (self->pitch_rate) turn_about_pivot(self, rotation(Axis::x, self->pitch_rate & 0xFFF));
  const s32 t = self->steer_rate >> 12;
  if (t) {
    turn_matrix(self, rotation(Axis::y, t));
    add_spin(self, t);
  }
  if (self->physics_state != STATE_VERT) CRindo_UprightSideways(self);

  SLineInfo line{};
  const CVector end = pushed_out(self->pos_before, item_position(self), 46);
  bool hit = query(line, self->pos_before, end);
  // A ramp face is asked for again with the in-air flag up. The flag is global and must go back to
  // 0 before other queries run; a miss the second time leaves the skater flying.
  if (hit && ramp_face() && !FaceFirstByte && self->physics_state != STATE_SHORT_AIR) {
    M3dColij_InAirQuery = 1;
    hit = query(line, self->pos_before, end);
    M3dColij_InAirQuery = 0;
  }
  if (!hit) {
    self->acceleration += g;
    return;
  }
  const bool candidate = !self->bailing && ((!FaceBit24Clear && FaceBit23Clear) ||
                                            (ramp_face() && FaceFirstByte && FaceBit24Clear && FaceBit23Clear));
  if (candidate && grind_button(self)) {
    wall_ride(self, line);
    return;
  }
  // Faces with bit 24 set bounce, but a vertical-ramp face met in the short air lands.
  if (!FaceBit24Clear && !(ramp_face() && self->physics_state == STATE_SHORT_AIR)) bounce(self, line);
  else land(self, line);
}

void CRindo_TrickObScore(CRindo* self) {
  Item* item = ground_item(self);
  if (!item) return;
  const CPanelData& panel = self->panel;
  const s32 n = panel.trick_count;
  s32 sum = 0;
  for (s32 i = 0; i < n && i < PANEL_TRICKS; ++i) sum += panel.tricks[i].score;
  const s32 h = self->half_turns;
  // The first two half turns add half a multiple each, further ones a whole one. With two tricks
  // worth 1000 together, one half turn gives 5 * 1000 / 2 = 2500, two give 3000 and three give 4 *
  // 1000 = 4000.
  const s32 value = h < 3 ? (h + 2 * n) * sum / 2 : (n + h - 1) * sum;
  if (value > 0) TrickOb_Hit(item, self, value);
}
