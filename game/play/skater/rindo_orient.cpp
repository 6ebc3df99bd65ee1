// The skater's frame of vectors and its matrix: the two kept in step, the item's angles, easing
// to a surface normal, yawing with the velocity, sliding along walls, rolling upright; the small
// vector operations of the state handlers, the face flags of a hit and the gravity vector.
#include "game/play/skater/rindo_internal.h"
#include "game/world/geom/geom.h"
#include "gpu/geom/geom.h"

using namespace rindo;

void CRindo_FRUVectorsFromRotMatrix(CRindo* self) {
  const MATRIX& m = self->matrix;
  self->forward = {m.m[0][2], m.m[1][2], m.m[2][2]};
  self->right = {m.m[0][0], m.m[1][0], m.m[2][0]};
  self->up = {m.m[0][1], m.m[1][1], m.m[2][1]};
}

void CRindo_RotMatrixFromFRUVectors(CRindo* self) {
  MATRIX& m = self->matrix;
  const CVector* columns[3] = {&self->right, &self->up, &self->forward};
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = static_cast<s16>(columns[c]->x);
    m.m[1][c] = static_cast<s16>(columns[c]->y);
    m.m[2][c] = static_cast<s16>(columns[c]->z);
  }
}

void CRindo_SetAnglesFromHeading(CRindo* self) {
  negate_column(self->matrix, 1);
  SVECTOR angles{};
  at::M3dUtils_AnglesFromMatrix(&angles, &self->matrix);
  self->angles[0] = angles.vx, self->angles[1] = angles.vy, self->angles[2] = angles.vz;
  negate_column(self->matrix, 1);
}

void GetFaceFlags(const SLineInfo* line) {
  if (!line->hit_item) return;
  const u32 flags = psx_ref<u16>(line->hit_face);
  const u32 word = psx_ref<u32>(line->hit_face + 12);
  FaceVerticalRamp = static_cast<s32>((word >> 16) & 0x40);
  FaceBit24Clear = (word & (1u << 24)) == 0;
  FaceBit23Clear = (word & (1u << 23)) == 0;
  FaceFirstByte = static_cast<s32>(flags & FACE_FIRST_BYTE);
  FaceTerrain = static_cast<s32>((word >> 25) & 15);
}

void SetGravityVector(CVector* gravity) {
  GravityVector = *gravity;
  GravityUnit = *gravity / -CVector_Length(gravity);
}
PSX_C(0x8002ef24, "SetGravityVector", SetGravityVector);

void ProjectCVectorToPlane(CVector* v, const s16* normal) {
  const s32 d = dot_fixed(*v, vec(normal));
  *v -= CVector{fixmul(normal[0], d), fixmul(normal[1], d), fixmul(normal[2], d)};
}

namespace {

// v rescaled from its own length to `length` (both speed measures over 256); a vector too short
// to measure stays as it is.
CVector rescaled(const CVector& v, s32 length) {
  const s32 own = speed_of(v) / 256;
  if (own == 0) return v;
  const s32 want = length / 256;
  return {mips_div(mips_mul(v.x, want), own), mips_div(mips_mul(v.y, want), own), mips_div(mips_mul(v.z, want), own)};
}

}  // namespace

void CVectorRotateToPlane(const CVector* v, const s16* normal, CVector* out) {
  CVector p = *v;
  ProjectCVectorToPlane(&p, normal);
  *out = rescaled(p, speed_of(*v));
}

s32 PingPong(s32 start, s32 end, s32 rate) {
  const s32 period = 2 * (end - start);
  const s32 phase = mips_rem(mips_div(game_ticks(), mips_div(60, rate)), period);
  return phase <= end - start ? start + phase : start + period - phase;
}

s32 InterpolateFrame(s32 current, s32 target) {
  const s32 d = target - current;
  const s32 size = d < 0 ? -d : d;
  const s32 step = size == 0 ? 0 : size <= 3 ? 1 : size <= 12 ? 3 : 5;
  return d < 0 ? current - step : current + step;
}

void CRindo_OrientToNormal(CRindo* self) {
  if (self->normal_frames >= 25) return;
  const CVector stored = vec(self->surface_normal);
  CVector n = self->normal_frames == 24 ? stored : self->normal + (stored - self->normal) / 4;
  n = normalised(n);
  const CVector forward{self->matrix.m[0][2], self->matrix.m[1][2], self->matrix.m[2][2]};
  self->right = normalised(cross_wrapped_fixed(forward, n));
  self->forward = cross_wrapped_fixed(n, self->right);
  self->up = n;
  CRindo_RotMatrixFromFRUVectors(self);
  self->normal = n;
}

void CRindo_RotateHeadingAndVelocity(CRindo* self, s32 angle, s32 turn_velocity, s32 offset) {
  if (angle == 0 || self->bailing) return;
  turn_matrix(self, rotation(Axis::y, angle));
  if (!turn_velocity) return;
  MATRIX transposed{}, product{}, turn{};
  TransposeMatrix(&self->start_matrix, &transposed);
  MulMatrix0(&self->start_matrix, &transposed, &product);
  MATRIX yaw = rotation(Axis::y, angle - offset);
  MulMatrix0(&product, &yaw, &turn);
  VECTOR in{self->velocity.x, self->velocity.y, self->velocity.z, 0}, out{};
  ApplyMatrixLV(&turn, &in, &out);
  self->velocity = rescaled({out.vx, out.vy, out.vz}, speed(self));
}

void CRindo_ReflectHeadingVelocityInPlane(CRindo* self, const s16* normal, s32 angle) {
  if (angle == 0) angle = 25;
  const CVector n = vec(normal);
  const s32 d = dot_fixed(self->velocity, n);
  if (d < 0) {
    self->velocity -= CVector{fixmul(n.x, d), fixmul(n.y, d), fixmul(n.z, d)};
    self->velocity += CVector{fixmul(n.x, 205), fixmul(n.y, 205), fixmul(n.z, 205)};
  }
  const CVector away = -n;
  const s32 e = dot_fixed(self->forward, away);
  if (e >= 0) return;
  // A normal longer than 4096 makes the square negative: no sine then.
  const s32 square = 0x1000000 - e * e;
  const s32 sine = static_cast<s32>(at::M3dAsm_SquareRoot(static_cast<u32>(square > 0 ? square : 0)));
  const bool right_side = dot_fixed(self->right, away) >= 1;
  MATRIX yaw{};
  yaw.m[1][1] = ONE;
  yaw.m[0][0] = yaw.m[2][2] = static_cast<s16>(e);
  yaw.m[0][2] = static_cast<s16>(right_side ? -sine : sine);
  yaw.m[2][0] = static_cast<s16>(right_side ? sine : -sine);
  turn_matrix(self, yaw);
  turn_matrix(self, rotation(Axis::y, right_side ? angle - 1024 : 1024 - angle));
  const CVector forward = normalised(self->forward);
  self->up = normalised(self->up);
  self->right = normalised(cross_wrapped_fixed(forward, self->up));
  self->forward = cross_wrapped_fixed(self->up, self->right);
  CRindo_RotMatrixFromFRUVectors(self);
}

void CRindo_UprightSideways(CRindo* self) {
  const CVector w = cross_wrapped_fixed(self->forward, WorldUp);
  const s32 d = dot_fixed(self->up, w);
  if (d >= 42) turn_matrix(self, rotation(Axis::z, 11));
  else if (d <= -42) turn_matrix(self, rotation(Axis::z, -11));
}
