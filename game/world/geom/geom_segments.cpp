// Segments: the closest points of two world-space segments (the rail test) and the visibility
// and clipping of one segment against the current view (the effects' lines).
#include <algorithm>

#include "game/world/geom/geom.h"
#include "game/world/geom/m3d_gte.h"
#include "game/world/render/render.h"
#include "runtime/core/mips_arith.h"
#include "runtime/log/log.h"

using namespace m3d_gte;

namespace {

bool outside_limit(const s32 (&v)[3]) { return !three_squares_fit(v[0], v[1], v[2]); }

struct Vec3 {
  s32 v[3];
};

Vec3 whole(const CVector& c) { return {{c.x >> 12, c.y >> 12, c.z >> 12}}; }
Vec3 whole_difference(const CVector& a, const CVector& b) {
  return {{mips_sub(a.x, b.x) >> 12, mips_sub(a.y, b.y) >> 12, mips_sub(a.z, b.z) >> 12}};
}

// (d x e) >> 12 through OP: d on the rotation diagonal, e in IR; read from MAC1-MAC3.
Vec3 gte_cross_fixed(const Vec3& d, const Vec3& e) {
  gte_state.rt[0][0] = static_cast<s16>(d.v[0]);
  gte_state.rt[1][1] = static_cast<s16>(d.v[1]);
  gte_state.rt[2][2] = static_cast<s16>(d.v[2]);
  set_ir(e.v[0], e.v[1], e.v[2]);
  gte_command(cmd(gte_op::op, true));
  return {{mac(1), mac(2), mac(3)}};
}

// n . m without shift: n as rotation row 0, m as vector 0, MAC1.
s32 gte_dot(const Vec3& n, const Vec3& m) {
  gte_ctc2(RT + 0, pack16(n.v[0], n.v[1]));
  gte_ctc2(RT + 1, static_cast<u16>(n.v[2]) | (gte_cfc2(RT + 1) & 0xFFFF0000u));
  set_v(0, m.v[0], m.v[1], m.v[2]);
  gte_command(mvmva(false, MX_RT, V_V0, CV_NONE));
  return mac(1);
}

u32 sum_of_squares(const Vec3& d) { return m3d_gte::sum_of_squares(d.v[0], d.v[1], d.v[2]); }

// The parameter of one segment's closest point and the point. m is the cross product for this
// segment, already shifted by the halvings k of n; n has been halved to fit.
void closest_on(const Vec3& n, u32 n2, Vec3 m, const CVector& p0, const CVector& p1, const Vec3& d, CVector* out,
                s32* t_out) {
  int j = 0;
  while (outside_limit(m.v)) {
    for (s32& c : m.v) c >>= 1;
    ++j;
  }
  const Vec3 nj{{n.v[0] >> j, n.v[1] >> j, n.v[2] >> j}};
  const s32 num = gte_dot(nj, m);
  const s32 den = static_cast<s32>(n2) >> (2 * j);
  if (num < 0) {
    *t_out = 0;
    *out = p0;
    return;
  }
  if (num >= den) {
    *t_out = 4096;
    *out = p1;
    return;
  }
  // Both are non-negative here and num < den: 64-bit arithmetic keeps num x 4096 exact.
  const s32 t = den > 0xFFFFF ? num / (den >> 12) : static_cast<s32>(s64{num} * 4096 / den);
  *t_out = t;
  const Vec3 base = whole(p0);
  gte_mtc2(IR0, static_cast<u32>(t));
  set_ir(d.v[0], d.v[1], d.v[2]);
  for (int i = 0; i < 3; ++i) gte_mtc2(MAC1 + i, static_cast<u32>(base.v[i]));
  gte_command(cmd(gte_op::gpl, true));
  *out = {mips_sll(mac(1), 12), mips_sll(mac(2), 12), mips_sll(mac(3), 12)};
}

}  // namespace

s32 M3dUtils_LineLineClosestPoints(const CVector* a0, const CVector* a1, const CVector* b0, const CVector* b1,
                                   CVector* pa, s32* ta, CVector* pb, s32* tb) {
  const Vec3 da = whole_difference(*a1, *a0), db = whole_difference(*b1, *b0), w = whole_difference(*a0, *b0);
  Vec3 n = gte_cross_fixed(da, db);
  int k = 0;
  while (outside_limit(n.v)) {
    for (s32& c : n.v) c >>= 1;
    ++k;
  }
  const u32 n2 = sum_of_squares(n);
  Vec3 ma = gte_cross_fixed(db, w), mb = gte_cross_fixed(da, w);
  for (int i = 0; i < 3; ++i) {
    ma.v[i] >>= k;
    mb.v[i] >>= k;
  }
  closest_on(n, n2, ma, *a0, *a1, da, pa, ta);
  closest_on(n, n2, mb, *b0, *b1, db, pb, tb);
  return static_cast<s32>(at::M3dAsm_SquareRoot(sum_of_squares(whole_difference(*pa, *pb))));
}
PSX_C(0x80081778, "M3dUtils_LineLineClosestPoints", M3dUtils_LineLineClosestPoints);

namespace {

struct Projected {
  u32 flag;
  u32 screen;
  s32 x, y, z;
};

Projected project(const CVector& p, const SCamera* camera) {
  set_v(0, (p.x >> 12) - camera->position[0], (p.y >> 12) - camera->position[1], (p.z >> 12) - camera->position[2]);
  gte_command(cmd(gte_op::rtps, true));
  return {gte_cfc2(FLAG), gte_mfc2(SXY2), mac(1), mac(2), mac(3)};
}

// Plane values of one end against planes 0, 1, 2 (light matrix and back colour) and 3, 6, 7
// (colour matrix), with the outside bits 0x20 .. 0x01 of the saturated ones.
u32 plane_values(u32 vector, s32* first, s32* second) {
  constexpr u32 saturated[3] = {gte_flag::ir1_sat, gte_flag::ir2_sat, gte_flag::ir3_sat};
  u32 outside = 0;
  gte_command(mvmva(true, MX_LLM, static_cast<Vector>(vector), CV_BK, true));
  u32 f = gte_cfc2(FLAG);
  for (int i = 0; i < 3; ++i) {
    first[i] = mac(1 + i);
    if (f & saturated[i]) outside |= 0x20u >> i;
  }
  gte_command(mvmva(true, MX_LCM, static_cast<Vector>(vector), CV_NONE, true));
  f = gte_cfc2(FLAG);
  for (int i = 0; i < 3; ++i) {
    second[i] = mac(1 + i);
    if (f & saturated[i]) outside |= 0x04u >> i;
  }
  return outside;
}

void load_plane_normals(u32 group, u32 p0, u32 p1, u32 p2) {
  const ViewPlane& a = M3d_ViewPlanes[p0];
  const ViewPlane& b = M3d_ViewPlanes[p1];
  const ViewPlane& c = M3d_ViewPlanes[p2];
  const s16 m[3][3] = {{a.nx, a.ny, a.nz}, {b.nx, b.ny, b.nz}, {c.nx, c.ny, c.nz}};
  load_matrix(group, m);
}

// The screen position and depth of A + t (B - A) / 4096, projected with the two ends (x 8) as
// the rotation's first and third columns.
void project_between(s32 t, u32* screen, s32* depth) {
  set_v(0, 4096 - t, 0, t);
  gte_command(cmd(gte_op::rtps, true));
  *screen = gte_mfc2(SXY2);
  *depth = ir(3) / 8;
}

// The ordering-table entry of the nearer end. View coordinates beyond 4095 units wrap when the
// interpolation takes them x 8 into 16 bits, which can leave a negative depth: such a segment
// is not drawn rather than linked before the table's start.
s32 entry_of(s32 depth) {
  if (depth < 0) {
    LOG_ONCE("render: a segment beyond the test's range (depth %d) is not drawn", depth);
    return -1;
  }
  return std::min<s32>(depth >> 2, 4095);
}

}  // namespace

s32 M3dAsm_SegmentVisibility(SSegmentTest* test) {
  const SCamera* camera = M3d_CurrentCamera;
  const Projected a = project(test->a, camera);
  const Projected b = project(test->b, camera);
  test->screen_start = a.screen;
  test->depth_start = a.z;
  test->t_start = 0;
  test->t_end = 4096;

  if (!((a.flag | b.flag) & gte_flag::error)) {
    const s32 dx = static_cast<s16>(static_cast<s16>(b.screen) - static_cast<s16>(a.screen));
    const s32 dy = hi16(b.screen) - hi16(a.screen);
    if (dx >= -1023 && dx <= 1023 && dy >= -511 && dy <= 511) {
      test->screen_end = b.screen;
      test->depth_end = b.z;
      return entry_of(std::min(a.z, b.z));
    }
  }
  if ((a.flag | b.flag) & (gte_flag::ir1_sat | gte_flag::ir2_sat | gte_flag::ir3_sat)) return -1;
  if (a.z < 0 && b.z < 0) return -1;

  load_plane_normals(LLM, PLANE_FAR, PLANE_NEAR, PLANE_WORLD_TOP);
  load_vector(BK, M3d_ViewPlanes[PLANE_FAR].distance, M3d_ViewPlanes[PLANE_NEAR].distance, 0);
  load_plane_normals(LCM, PLANE_WORLD_BOTTOM, PLANE_SCREEN_TOP, PLANE_SCREEN_BOTTOM);
  set_v(0, a.x, a.y, a.z);
  set_v(1, b.x, b.y, b.z);
  const u32 ga = plane_values(V_V0, &test->planes_a[0], &test->planes_a[3]);
  const u32 gb = plane_values(V_V1, &test->planes_b[0], &test->planes_b[3]);
  constexpr u32 far_bit = 0x20;
  if (((ga | gb) & far_bit) || (ga & gb)) return -1;

  s32 t0 = 0, t1 = 4096;
  for (int i = 0; i < 6; ++i) {
    const u32 bit = 0x20u >> i;
    if (!((ga ^ gb) & bit)) continue;
    const s32 va = test->planes_a[i], vb = test->planes_b[i];
    const s32 t = mips_div(mips_mul(va, 4096), mips_sub(va, vb));
    if (ga & bit)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 >= t1) return -1;
  test->t_start = t0;
  test->t_end = t1;

  s16 saved[3][3];
  store_matrix(RT, saved);
  s16 ends[3][3];
  std::copy(&saved[0][0], &saved[0][0] + 9, &ends[0][0]);
  const s32 ea[3] = {a.x, a.y, a.z}, eb[3] = {b.x, b.y, b.z};
  for (int i = 0; i < 3; ++i) {
    ends[i][0] = static_cast<s16>(ea[i] * 8);
    ends[i][2] = static_cast<s16>(eb[i] * 8);
  }
  load_matrix(RT, ends);
  project_between(t0, &test->screen_start, &test->depth_start);
  project_between(t1, &test->screen_end, &test->depth_end);
  load_matrix(RT, saved);
  return entry_of(std::min(test->depth_start, test->depth_end));
}
PSX_C(0x8008ae04, "M3dAsm_SegmentVisibility", M3dAsm_SegmentVisibility);
