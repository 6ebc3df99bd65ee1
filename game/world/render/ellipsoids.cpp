// Ground shadows and ellipsoids of animated objects' parts: the part's box is taken as an
// ellipsoid, its outline as seen along a direction (the shadow's light direction, or from the
// camera) becomes four corners, and one semi-transparent textured quad is emitted: subtractive
// on the ground plane for a shadow, additive facing the camera for a smoke or glow blob.
//
// The outline: the map S = diag(r / h) takes the ellipsoid of half extents h onto a sphere of
// radius r, the direction d into e = S d; the sphere's outline along e is the circle of radius
// r about two unit vectors u, v square to e, and mapped back (S^-1: r u becomes h u per axis)
// the square around that circle becomes the parallelogram around the ellipsoid's outline.
// The game works this in whole units and scales the sides by (hx hy / r x hz x L / r) >> 12,
// which is r only for an even box seen straight on; kept here as the geometry at the part
// data's 16x, its centre within two units of the game's, its sides longer for flatter parts.
#include <cstdlib>

#include "game/engine/texture/texture.h"
#include "game/world/bits/bits.h"
#include "game/world/render/render_internal.h"
#include "runtime/core/mips_arith.h"

namespace {

using namespace m3d_gte;

constexpr u32 quad_words = 10;
constexpr u8 code_textured_semi_quad = 0x2e;
constexpr u16 page_blend_bits = 0x60, page_subtract = 0x40, page_add = 0x20;  // the page's blending mode
constexpr u32 last_entry = 4095;

using Vec = s32[3];

// P x v >> 12 per row.
void apply(const MATRIX& p, const s32* v, s32* out) {
  for (u32 i = 0; i < 3; ++i)
    out[i] = static_cast<s32>((s64{p.m[i][0]} * v[0] + s64{p.m[i][1]} * v[1] + s64{p.m[i][2]} * v[2]) >> 12);
}

// The outline's centre and two half sides, world space at the part data's 16x precision (the
// corners come to whole units once, on their way to the GTE).
struct Sides {
  Vec u, v;
};

// The half extents of the part's box, scaled; false for a box that is all zero.
struct HalfExtents {
  s32 h[3];
};
// The part's box: its model's box is in whole units like every model's (only its vertices are at
// 16x), taken to the outline's 16x here.
s32 box_max(const SModel* part, u32 axis) { return s32{part->box[axis][0]} * 16; }
s32 box_min(const SModel* part, u32 axis) { return s32{part->box[axis][1]} * 16; }

bool half_extents(const SModel* part, const s32 (&num)[3], const s32 (&shift)[3], HalfExtents& out) {
  bool any = false;
  for (u32 i = 0; i < 3; ++i) {
    const s32 h = (box_max(part, i) - box_min(part, i)) >> 1;
    out.h[i] = static_cast<s32>((s64{h} * num[i]) >> shift[i]);
    any |= out.h[i] != 0;
  }
  // A flat side counts as one unit of the box thick.
  for (s32& h : out.h)
    if (h == 0) h = 1;
  return any;
}

// P x the box centre + P's translation (whole units, so 16 x it).
void part_centre(const SModel* part, const MATRIX& p, s32* out) {
  const s32 centre[3] = {(box_max(part, 0) + box_min(part, 0)) >> 1, (box_max(part, 1) + box_min(part, 1)) >> 1,
                         (box_max(part, 2) + box_min(part, 2)) >> 1};
  apply(p, centre, out);
  for (u32 i = 0; i < 3; ++i) out[i] += p.t[i] * 16;
}

// The outline's sides along the 4.12 world direction d.
Sides outline_sides(const MATRIX& p, const HalfExtents& ext, const s32* d) {
  Sides out{};
  const s32* h = ext.h;
  const s32 r = (h[0] + h[1] + h[2]) / 3;
  // The direction in the part's space (the transpose of P), unit length, mapped by S.
  CVector m{};
  for (u32 i = 0; i < 3; ++i)
    (&m.x)[i] = static_cast<s32>((s64{p.m[0][i]} * d[0] + s64{p.m[1][i]} * d[1] + s64{p.m[2][i]} * d[2]) >> 12);
  at::M3dUtils_NormaliseVector(&m);
  CVector e{};
  for (u32 i = 0; i < 3; ++i) {
    const s64 s = (s64{r} * 4096) / h[i];
    (&e.x)[i] = static_cast<s32>((s * (&m.x)[i]) >> 12);
  }
  at::M3dUtils_NormaliseVector(&e);
  const SVECTOR es{static_cast<s16>(e.x), static_cast<s16>(e.y), static_cast<s16>(e.z), 0};

  // u square to e and to the axis along which e is smallest, v square to both.
  u32 axis = 0;
  for (u32 i = 1; i < 3; ++i)
    if (std::abs((&e.x)[i]) < std::abs((&e.x)[axis])) axis = i;
  set_ir(axis == 0 ? 4096 : 0, axis == 1 ? 4096 : 0, axis == 2 ? 4096 : 0);
  at::M3dAsm_CrossProduct(&es);
  at::M3dAsm_NormaliseIR();
  const s32 u[3] = {ir(1), ir(2), ir(3)};
  at::M3dAsm_CrossProduct(&es);
  const s32 v[3] = {ir(1), ir(2), ir(3)};

  s32 um[3], vm[3];
  for (u32 i = 0; i < 3; ++i) {
    um[i] = static_cast<s32>((s64{h[i]} * u[i]) >> 12);
    vm[i] = static_cast<s32>((s64{h[i]} * v[i]) >> 12);
  }
  apply(p, um, out.u);
  apply(p, vm, out.v);
  return out;
}

// The four corners c - u - v, c + u - v, c - u + v, c + u + v (camera-relative, 16x) projected
// with the view's rotation; the ordering-table entry of their average depth. False when a
// corner lies outside the GTE's 16-bit range or not in front of the eye.
bool project_corners(const s32* c, const s32* u, const s32* v, u32 (&screen)[4], s32& otz) {
  const SCamera* camera = M3d_CurrentCamera;
  load_matrix(RT, camera->gte_rotation.m);
  load_vector(TR, 0, 0, 0);
  static constexpr s32 signs[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (u32 k = 0; k < 4; ++k) {
    s32 q[3];
    for (u32 i = 0; i < 3; ++i) {
      const s64 x = (s64{c[i]} + signs[k][0] * s64{u[i]} + signs[k][1] * s64{v[i]} + 8) >> 4;
      if (x < -32768 || x > 32767) return false;
      q[i] = static_cast<s32>(x);
    }
    set_v(0, q[0], q[1], q[2]);
    gte_command(cmd(gte_op::rtps, true));
    if (mac(3) <= 0) return false;
    screen[k] = gte_mfc2(SXY2);
  }
  gte_command(cmd(gte_op::avsz4, true));
  otz = static_cast<s32>(gte_mfc2(7));
  return true;
}

// One textured quad of the texture's corners (the second's u, the third's v and both of the
// fourth's one texel in) with its page's blending forced, at the head of the entry.
void emit_quad(u32 colour, const Texture* t, u16 blend, const u32 (&screen)[4], s32 entry) {
  if (PrimPtr + 4 * quad_words > PrimLimit) return;
  u32* q = psx_ptr<u32>(PrimPtr);
  PrimPtr += 4 * quad_words;
  const u32 page = (t->tpage & ~u32{page_blend_bits}) | blend;
  auto uv = [](u8 u, u8 v) { return static_cast<u32>(u) | static_cast<u32>(v) << 8; };
  q[0] = (quad_words - 1) << 24;
  q[1] = (colour & 0x00ffffffu) | u32{code_textured_semi_quad} << 24;
  q[2] = screen[0];
  q[3] = u32{t->clut} << 16 | uv(t->u0, t->v0);
  q[4] = screen[1];
  q[5] = page << 16 | uv(static_cast<u8>(t->u1 - 1), t->v1);
  q[6] = screen[2];
  q[7] = uv(t->u2, static_cast<u8>(t->v2 - 1));
  q[8] = screen[3];
  q[9] = uv(static_cast<u8>(t->u3 - 1), static_cast<u8>(t->v3 - 1));
  const u32 e = entry < 0 ? 0 : entry > s32(last_entry) ? last_entry : static_cast<u32>(entry);
  u32* ot = M3d_CurrentOT;
  q[0] |= ot[e] & 0x00ffffffu;
  ot[e] = (ot[e] & 0xff000000u) | (psx_addr(q) & 0x00ffffffu);
}

// p + d x ((offset << 12) / (n . d)) >> 12: p moved along d by the plane offset n . (plane - p).
void along(const s32* d, s32 nd, s32 offset, s32* p) {
  const s64 t = (s64{offset} << 12) / nd;
  for (u32 i = 0; i < 3; ++i) p[i] += static_cast<s32>((d[i] * t) >> 12);
}

}  // namespace

void M3dElips_RenderShadow(SModel* part, const MATRIX* p, const void* ground_normal, const void* ground_point,
                           const void* direction, u32 colour) {
  const Texture* texture = psx_ptr<Texture>(Bit_ShadowTexture);
  if (!texture || !M3d_CurrentCamera || !M3d_CurrentOT) return;
  const s16* gn = static_cast<const s16*>(ground_normal);
  const s16* sd = static_cast<const s16*>(direction);
  const s32 n[3] = {gn[0], gn[1], gn[2]}, d[3] = {sd[0], sd[1], sd[2]};
  // A light from below the plane (or along it) casts nothing onto it.
  const s32 nd = static_cast<s32>(dot_wide(n, d) >> 12);
  if (nd < M3dElips_MinShadowAngle || nd <= 0) return;

  HalfExtents ext{};
  if (!half_extents(part, {5, 11, 5}, {2, 3, 2}, ext)) return;
  s32 centre[3];
  part_centre(part, *p, centre);
  Sides o = outline_sides(*p, ext, d);

  // The centre must be on the normal's side of the ground plane, or on it (within a unit).
  const CVector& g = *static_cast<const CVector*>(ground_point);
  const s32 w[3] = {(g.x >> 8) - centre[0], (g.y >> 8) - centre[1], (g.z >> 8) - centre[2]};
  const s32 nw = static_cast<s32>(dot_wide(n, w) >> 12);
  if ((nw >> 4) >= 1) return;

  const s32* cam = M3d_CurrentCamera->position;
  s32 c[3] = {centre[0] - cam[0] * 16, centre[1] - cam[1] * 16, centre[2] - cam[2] * 16};
  along(d, nd, nw, c);
  along(d, nd, -static_cast<s32>(dot_wide(n, o.u) >> 12), o.u);
  along(d, nd, -static_cast<s32>(dot_wide(n, o.v) >> 12), o.v);

  u32 screen[4];
  s32 otz = 0;
  if (!project_corners(c, o.u, o.v, screen, otz)) return;
  emit_quad(colour, texture, page_subtract, screen, otz);
}
PSX_C(0x8007d9ac, "M3dElips_RenderShadow", M3dElips_RenderShadow);

void M3dElips_RenderEllipsoid(SModel* part, const MATRIX* p, u32 colour, s32 size, s32 depth_bias, u32 texture) {
  const Texture* frame = psx_ptr<Texture>(texture);
  if (!frame || !M3d_CurrentCamera || !M3d_CurrentOT) return;
  HalfExtents ext{};
  if (!half_extents(part, {size, size, size}, {12, 12, 12}, ext)) return;

  // Seen from the camera: the direction to the centre.
  const s32* cam = M3d_CurrentCamera->position;
  s32 c[3];
  part_centre(part, *p, c);
  for (u32 i = 0; i < 3; ++i) c[i] -= cam[i] * 16;
  CVector to{c[0], c[1], c[2]};
  at::M3dUtils_NormaliseVector(&to);
  const s32 d[3] = {to.x, to.y, to.z};
  const Sides o = outline_sides(*p, ext, d);

  u32 screen[4];
  s32 otz = 0;
  if (!project_corners(c, o.u, o.v, screen, otz)) return;
  emit_quad(colour, frame, page_add, screen, otz + depth_bias);
}
PSX_C(0x8007e300, "M3dElips_RenderEllipsoid", M3dElips_RenderEllipsoid);
