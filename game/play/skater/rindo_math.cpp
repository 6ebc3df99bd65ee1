// The skater's fixed-point helpers: normalisation and the speed measure,
// rotations multiplied into its matrix, line queries through the world and their face flags.
#include "game/engine/heap/heap.h"
#include "game/engine/spool/spool.h"
#include "game/play/skater/rindo_internal.h"
#include "game/world/geom/geom.h"
#include "gpu/geom/geom.h"
#include "gpu/geom/geom_tables.h"

namespace rindo {

CVector normalised(CVector v) {
  at::M3dUtils_NormaliseVector(&v);
  return v;
}

s32 speed_of(const CVector& v) {
  return 64 * static_cast<s32>(at::M3dAsm_SquareRoot(static_cast<u32>(dot_fixed(v, v))));
}

MATRIX rotation(Axis axis, s32 angle) {
  const SinCosEntry e = sin_cos_of(angle);
  const s16 c = e.cos, s = e.sin;
  MATRIX r{};
  switch (axis) {
    case Axis::x:
      r.m[0][0] = ONE;
      r.m[1][1] = c, r.m[1][2] = static_cast<s16>(-s);
      r.m[2][1] = s, r.m[2][2] = c;
      break;
    case Axis::y:
      r.m[1][1] = ONE;
      r.m[0][0] = c, r.m[0][2] = s;
      r.m[2][0] = static_cast<s16>(-s), r.m[2][2] = c;
      break;
    case Axis::z:
      r.m[2][2] = ONE;
      r.m[0][0] = c, r.m[0][1] = static_cast<s16>(-s);
      r.m[1][0] = s, r.m[1][1] = c;
      break;
  }
  return r;
}

void multiply(MATRIX& m, const MATRIX& r) {
  MATRIX turned = m;
  MulMatrix0(&m, const_cast<MATRIX*>(&r), &turned);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] = turned.m[i][j];
}

void turn_matrix(CRindo* s, const MATRIX& r) {
  multiply(s->matrix, r);
  CRindo_FRUVectorsFromRotMatrix(s);
}

void turn_about_pivot(CRindo* s, const MATRIX& r, bool refresh) {
  const CVector before{s->matrix.m[0][1], s->matrix.m[1][1], s->matrix.m[2][1]};
  multiply(s->matrix, r);
  const CVector after{s->matrix.m[0][1], s->matrix.m[1][1], s->matrix.m[2][1]};
  item_position(s) += before * 70 - after * 70;
  if (refresh) CRindo_FRUVectorsFromRotMatrix(s);
}

void negate_column(MATRIX& m, int c) {
  for (int i = 0; i < 3; ++i) m.m[i][c] = static_cast<s16>(-m.m[i][c]);
}

void turn_about(CRindo* s) {
  s->forward = -s->forward;
  s->right = -s->right;
  negate_column(s->matrix, 0);
  negate_column(s->matrix, 2);
  s->display_flags ^= RINDO_REGULAR_STANCE;
}

bool query(SLineInfo& line, const CVector& start, const CVector& end) {
  line.start = start;
  line.end = end;
  at::M3dColij_InitLineInfo(&line);
  const bool hit = at::M3dZone_LineToItemNotSCached(&line, 1) != 0;
  GetFaceFlags(&line);
  return hit;
}

CVector pushed_out(const CVector& start, const CVector& end, s32 units) {
  const CVector d = end - start;
  const s32 length = speed_of(d);
  const s32 wanted = units << 12;
  if (length >= wanted) return end;
  const s64 divisor = length > 0x800 ? length : 0x800;
  const CVector step{static_cast<s32>(s64{d.x} * wanted / divisor), static_cast<s32>(s64{d.y} * wanted / divisor),
                     static_cast<s32>(s64{d.z} * wanted / divisor)};
  return start + step;
}

void add_spin(CRindo* s, s32 angle) {
  s->spin_angle = mips_add(s->spin_angle, angle);
  if (s->spin_angle >= 2048) s->spin_angle -= 2048;
  else if (s->spin_angle <= -2048) s->spin_angle += 2048;
  else return;
  if (!s->half_turns_uncounted) ++s->half_turns;
}

void same_normal(CRindo* s, const s16* n) {
  if (same_s16_vector(n, s->surface_normal)) {
    ++s->normal_frames;
  } else {
    s->normal_frames = 0;
    for (int i = 0; i < 3; ++i) s->surface_normal[i] = n[i];
  }
}

void set_surface(CRindo* s, const s16* n) {
  for (int i = 0; i < 3; ++i) s->surface_normal[i] = n[i];
  s->normal = vec(n);
  s->normal_frames = 0;
}

void stand_on(CRindo* s, const s16* n) {
  CVector forward = s->forward;
  ProjectCVectorToPlane(&forward, n);
  s->forward = normalised(forward);
  s->up = vec(n);
  s->right = cross_wrapped_fixed(s->forward, s->up);
  CRindo_RotMatrixFromFRUVectors(s);
}

// An environment item lies inside its region's data block: the handle is held on that block (a
// handle on the item would compare another item's bytes with a serial). A platform is a heap
// block of its own.
void set_ground_item(CRindo* s, Item* item) {
  s->ground_item = item;
  void* block = item;
  if (const SpoolRegion* region = spool_region(item->region); region && region->data) {
    const u32 data = region->data, at = psx_addr(item);
    if (at >= data && at < data + block_size(block_of(psx_ptr<void>(data)))) block = psx_ptr<void>(data);
  }
  block = at::Mem_IsValidBlock(block);
  s->ground_block = {psx_addr(block), block ? block_of(block)->word0 : 0};
}

Item* ground_item(CRindo* s) {
  if (!s->ground_item) return nullptr;
  if (!at::Mem_CheckHandle(&s->ground_block)) {
    s->ground_item = nullptr;
    return nullptr;
  }
  return s->ground_item;
}

}  // namespace rindo
