// The skater module's shared fixed-point helpers: products and dot products as the game takes
// them, the speed measure, rotations multiplied into the skater's matrix, line queries, and the
// pad and clock reads of its handlers.
#pragma once

#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/math/vector.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/play/skater/skater.h"
#include "game/world/collide/collide.h"
#include "gpu/geom/geom_types.h"
#include "runtime/core/mips_arith.h"

namespace rindo {

inline constexpr s32 ONE = 4096;               // a unit in 20.12, or 1.0 in 4.12
inline constexpr s32 ANIM_SPEED_1 = 0x10000;   // one frame per step
inline constexpr s32 SFX_VOLUME = 0x2000;

// The game clock: sixtieths of a second, two per 30 fps step.
inline s32 game_ticks() { return GameTimeTicks; }
// A career run on a competition level.
inline bool competition_run() { return GameMode == GAMEMODE_CAREER && current_level().competition; }

inline s32 fixmul(s32 a, s32 b) { return Mips_FixMul(a, b); }
inline CVector vec(const s16* v) { return {v[0], v[1], v[2]}; }
inline void store(s16* out, const CVector& v) {
  out[0] = static_cast<s16>(v.x), out[1] = static_cast<s16>(v.y), out[2] = static_cast<s16>(v.z);
}
// Two 16-bit vectors (normals) equal in all three components.
inline bool same_s16_vector(const s16* a, const s16* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
// The unit vector (4096 long) of v, by the geometry library's normalisation.
CVector normalised(CVector v);
// k x N component-wise for a 4.12 normal: the point k whole units off a surface.
inline CVector along(const s16* n, s32 k) { return CVector{n[0], n[1], n[2]} * k; }

// The speed measure: 64 x the integer root of the fixed-point dot product with itself.
s32 speed_of(const CVector& v);
inline s32 speed(const CRindo* s) { return speed_of(s->velocity); }

// Rotations of 12-bit angles about the skater's own axes, multiplied into its matrix on the
// right (the vectors are refreshed), and about a pivot 70 units along its y axis (the position
// moves so that the pivot stays).
enum class Axis { x, y, z };
MATRIX rotation(Axis axis, s32 angle);
void multiply(MATRIX& m, const MATRIX& r);  // m = m x r (the 3 x 3 part)
void turn_matrix(CRindo* s, const MATRIX& r);
void turn_about_pivot(CRindo* s, const MATRIX& r, bool refresh = true);
// The matrix's column c (0 right, 1 up, 2 forward) negated in the matrix.
void negate_column(MATRIX& m, int c);
// forward, right negated (matrix columns 2 and 0) and the switch bit toggled: the skater turns
// about.
void turn_about(CRindo* s);

// A line query through the world from start to end with the skater's query options; true on a
// hit, with the face globals written.
bool query(SLineInfo& line, const CVector& start, const CVector& end);
// The end of a movement line from start to end pushed out to at least `units` whole units along
// the step (the divisor at least 0x800).
CVector pushed_out(const CVector& start, const CVector& end, s32 units);

// The 30-unit landing and snap offsets, the wall and ramp tests of a hit face.
inline bool wall_face() { return !FaceBit24Clear && !FaceBit23Clear; }
inline bool ramp_face() { return FaceVerticalRamp != 0; }
inline u16 face_collision(const SLineInfo& line) { return psx_ref<u16>(line.hit_face + 14); }

// The skater's controller.
inline const SButton& button(const CRindo* s, int b) { return s->control->button[b]; }
inline bool held(const CRindo* s, int b) { return s->control->button[b].held != 0; }
// The analog stick counts as a direction beyond this deflection either way.
inline constexpr s32 STICK_THRESHOLD = 40;
inline bool up_held(const CRindo* s) { return held(s, PAD_UP) || s->stick_y < -STICK_THRESHOLD; }
inline bool down_held(const CRindo* s) { return held(s, PAD_DOWN) || s->stick_y > STICK_THRESHOLD; }
inline bool left_held(const CRindo* s) { return held(s, PAD_LEFT) || s->stick_x < -STICK_THRESHOLD; }
inline bool right_held(const CRindo* s) { return held(s, PAD_RIGHT) || s->stick_x > STICK_THRESHOLD; }
// Up held alone for more than 4 frames.
inline bool up_held_long(const CRindo* s) { return s->up_hold_time != 0 && game_ticks() - s->up_hold_time > 4; }

inline bool switch_stance(const CRindo* s) { return (s->display_flags & RINDO_REGULAR_STANCE) != 0; }
// The special-trick base of the skater's roster slot (k x 0x1000 for slot k).
inline s32 special_base(const CRindo* s) { return roster_row(s->roster_row).special_trick_base; }
inline void run_anim(CRindo* s, u32 anim, s32 rate = ANIM_SPEED_1) {
  s->rate = rate;
  CRindo_Debug_RunAnim(s, anim);
}
inline void play(s32 sound) { at::SFX_PlayX(sound, SFX_VOLUME, 0); }
// The half-turn count of a spin accumulator step.
void add_spin(CRindo* s, s32 angle);
// Same-normal bookkeeping: the frames on one normal count up, a new normal is stored.
void same_normal(CRindo* s, const s16* n);
// A new surface normal, stored with its s32 copy, its frames restarting at 0.
void set_surface(CRindo* s, const s16* n);
// Stood on a surface at once: forward into its plane, up along its normal, the matrix rebuilt.
void stand_on(CRindo* s, const s16* n);
// The world item under the skater and a handle on its region's data.
void set_ground_item(CRindo* s, Item* item);
Item* ground_item(CRindo* s);

}  // namespace rindo

// Position += velocity x scale / 256 + (acceleration x squared scale / 256) / 2.
void rindo_integrate(CRindo* s);
