// The model transforms: every vertex of a model projected once through the GTE (with the
// rotation, translation, projection and screen offset the caller loaded) into the transformed
// vertices with outcodes, or, for the fast kinds, into packed words in the scratchpad. Animated
// parts share vertices through the shared-vertex stack. The native 3D renderer wraps each of
// these at its address and relies on the outputs and the summary being exactly these.
#include <cstring>

#include "game/world/render/render_internal.h"

namespace {

using namespace m3d_gte;

// How a general transform reads and scales its vertices.
enum class Precision { whole, scaled_in, scaled_out };

// One vertex through RTPS: screen word, depth, view x and y, and the GTE's error flag.
struct Projected {
  u32 screen;
  s32 z, vx, vy;
  bool error;
};
Projected project(s32 x, s32 y, s32 z) {
  set_v(0, x, y, z);
  gte_command(cmd(gte_op::rtps, true));
  return {gte_mfc2(SXY2), ir(3), ir(1), ir(2), (gte_cfc2(FLAG) & gte_flag::error) != 0};
}

// A transformed vertex and its extras onto the stack.
// A model vertex (plus the offset, 16-bit sums; scaled down from 16x precision) through RTPS.
Projected project_vertex(const SVertex& p, const s16* offset, Precision precision) {
  s32 x = p.x, y = p.y, z = p.z;
  if (offset) {
    x = static_cast<s16>(x + offset[0]);
    y = static_cast<s16>(y + offset[1]);
    z = static_cast<s16>(z + offset[2]);
  }
  if (precision == Precision::scaled_in) {
    x >>= 4;
    y >>= 4;
    z >>= 4;
  }
  return project(x, y, z);
}

void push(m3d::SharedStack& stack, const M3dVertex* entry) {
  std::memcpy(psx_ptr<u8>(stack.top), entry, 8);
  std::memcpy(psx_ptr<u8>(stack.top + m3d::extras_distance()), reinterpret_cast<const u8*>(entry) + m3d::extras_distance(), 8);
  stack.top -= 8;
}

// A shared vertex whose slot lies outside the stack: drawn nowhere.
constexpr u16 invalid_pair = static_cast<u16>(OUT_INVALID | (OUT_INVALID ^ 0xff) << 8);

// Item, super (both precisions), block (ordinary vertices) and background transforms.
u32 transform_general(const SVertex* v, s32 count, Precision precision, bool stack_used, bool background,
                      const s16* offset) {
  if (count <= 0) return 0xff;
  M3dVertex* out = m3d::vertices();
  M3dVertexExtra* extra = m3d::extras();
  m3d::SharedStack stack = m3d::general_stack();
  if (!stack_used) stack = {stack.first, stack.lowest, stack.first};
  if (static_cast<u32>(count) > vertex_block_entries || !m3d::fits_beside_stack(VertexWorkBuffers[0], v, count, stack)) {
    LOG_ONCE("render: a model of %d vertices does not fit the vertex block beside the shared vertices: not drawn", count);
    return 0xff;
  }
  const m3d::ViewEdges e = m3d::view_edges();
  u32 summary = 0xffff;
  for (s32 i = 0; i < count; ++i) {
    const SVertex& p = v[i];
    if (stack_used && (p.flags & VERTEX_SHARED)) {
      const u32 slot = stack.slot(p);
      if (slot) {
        std::memcpy(&out[i], psx_ptr<u8>(slot), 8);
        std::memcpy(&extra[i], psx_ptr<u8>(slot + m3d::extras_distance()), 8);
      } else {
        LOG_ONCE("render: a shared vertex names a slot outside the stack");
        out[i] = {0, 0, invalid_pair};
      }
      summary &= out[i].outcodes;
      continue;
    }
    Projected r = project_vertex(p, offset, precision);
    if (precision == Precision::scaled_out) {
      r.z >>= 4;
      r.vx >>= 4;
      r.vy >>= 4;
    }
    u32 code = m3d::outcode(lo16(r.screen), hi16(r.screen), r.z, e);
    if (offset && r.error) code = (code & ~0x4fu) + OUT_INVALID;
    out[i] = {r.screen, static_cast<s16>(background ? 0x7fff : r.z), m3d::outcode_pair(code)};
    extra[i].view_xy = pack16(r.vx, r.vy);
    summary &= out[i].outcodes;
    if (stack_used && (p.flags & VERTEX_PUSH)) push(stack, &out[i]);
  }
  if (stack_used) M3d_SharedVertexTop = stack.top;
  Scratch_VertexEnd = VertexWorkBuffers[0] + 8 * static_cast<u32>(count);
  return summary;
}

// The packed word of a fast vertex.
u32 fast_word(u32 screen, s32 z, const m3d::ViewEdges& e) {
  const u32 limit = static_cast<u32>(static_cast<u16>(e.bottom)) << 16 | static_cast<u16>(e.right);
  const u32 borrow = limit - screen - 1;
  u32 w = (screen & 0x3fff3fffu) | (borrow & (FAST_X_RIGHT | FAST_Y_BOTTOM));
  w |= z < e.far_z ? FAST_NEARER_THAN_FAR : FAST_BEYOND_FAR;
  return w;
}

u32 transform_fast(const SVertex* v, s32 count, Precision precision, bool stack_used, const s16* offset,
                   u32 summary, u32 empty) {
  if (count <= 0) return empty;
  M3dFastVertex* out = m3d::fast_vertices();
  m3d::SharedStack stack = m3d::fast_stack();
  if (!stack_used) stack = {stack.first, stack.lowest, stack.first};
  if (!m3d::fits_beside_stack(fast_vertices_addr, v, count, stack)) {
    LOG_ONCE("render: a fast model of %d vertices does not fit below the shared vertices: not drawn", count);
    return empty;
  }
  const m3d::ViewEdges e = m3d::view_edges();
  for (s32 i = 0; i < count; ++i) {
    const SVertex& p = v[i];
    if (stack_used && (p.flags & VERTEX_SHARED)) {
      const u32 slot = stack.slot(p);
      const M3dFastVertex* from = slot ? psx_ptr<M3dFastVertex>(slot) : nullptr;
      if (!from) LOG_ONCE("render: a shared vertex names a slot outside the fast stack");
      out[i].packed = from ? from->packed : FAST_BEYOND_FAR;
      out[i].z = from ? from->z : 0;
      summary &= out[i].packed;
      continue;
    }
    Projected r = project_vertex(p, offset, precision);
    if (precision == Precision::scaled_out) r.z >>= 4;
    out[i].packed = fast_word(r.screen, r.z, e);
    out[i].z = static_cast<s16>(r.z);
    summary &= out[i].packed;
    if (stack_used && (p.flags & VERTEX_PUSH)) {
      M3dFastVertex* slot = psx_ptr<M3dFastVertex>(stack.top);
      slot->packed = out[i].packed;
      slot->z = out[i].z;
      stack.top -= 8;
    }
  }
  if (stack_used) M3d_SharedVertexTop = stack.top;
  return summary;
}

// The offset as three 16-bit values (the sums wrap at 16 bits).
struct Offset16 {
  s16 v[3];
};
Offset16 offset16(const CVector* offset) {
  if (!offset) return {{0, 0, 0}};
  return {{static_cast<s16>(offset->x), static_cast<s16>(offset->y), static_cast<s16>(offset->z)}};
}

void zero_translation() { load_vector(TR, 0, 0, 0); }

// Ribbon vertices of a block model: placed beside the screen segment between two earlier
// vertices, half-width w apart.
void place_ribbon(s32 i, const SVertex& p, const m3d::ViewEdges& e) {
  M3dVertex* out = m3d::vertices();
  M3dVertexExtra* extra = m3d::extras();
  const u32 a_off = static_cast<u16>(p.x), b_off = static_cast<u16>(p.y);
  const u32 limit = 8 * static_cast<u32>(i);
  if (a_off >= limit || b_off >= limit || a_off % 8 || b_off % 8) {
    LOG_ONCE("render: a ribbon vertex names vertices that are not before it");
    out[i] = {0, 0, invalid_pair};
    return;
  }
  const M3dVertex& a = out[a_off / 8];
  const M3dVertex& b = out[b_off / 8];
  const s32 dx = lo16(b.screen) - lo16(a.screen);
  const s32 dy = hi16(a.screen) - hi16(b.screen);
  const u32 l = at::M3dAsm_SquareRoot(static_cast<u32>(dx * dx + dy * dy));
  s32 nx, ny;
  if (l == 0) {
    nx = dy >= 0 ? -1 : 1;
    ny = dx >= 0 ? -1 : 1;
  } else {
    nx = static_cast<s32>(static_cast<s64>(dy) * 4096 / static_cast<s32>(l));
    ny = static_cast<s32>(static_cast<s64>(dx) * 4096 / static_cast<s32>(l));
  }
  const s32 w = p.z;
  const s32 ox = (nx * w) >> 12, oy = (ny * w) >> 12;
  const s16 diagonal[3][3] = {{10485, 0, 0}, {0, 4096, 0}, {0, 0, 4096}};
  load_matrix(RT, diagonal);
  gte_ctc2(24, 0);
  gte_ctc2(25, 0);
  const Projected r = project(ox, oy, a.z);
  const s32 sx = lo16(a.screen) + lo16(r.screen), sy = hi16(a.screen) + hi16(r.screen);
  out[i] = {pack16(sx, sy), a.z, m3d::outcode_pair(m3d::outcode(sx, sy, a.z, e))};
  extra[i].view_xy = extra[a_off / 8].view_xy;
}

}  // namespace

u32 M3dAsm_TransformItem(const SVertex* v, s32 count, const CVector*, u32) {
  return transform_general(v, count, Precision::whole, false, false, nullptr);
}
PSX_C(0x80085d28, "M3dAsm_TransformItem", M3dAsm_TransformItem);

u32 M3dAsm_TransformSuperScaled(const SVertex* v, s32 count, const CVector*, u32) {
  return transform_general(v, count, Precision::scaled_in, true, false, nullptr);
}
PSX_C(0x80085e98, "M3dAsm_TransformSuperScaled", M3dAsm_TransformSuperScaled);

u32 M3dAsm_TransformSuper(const SVertex* v, s32 count, const CVector*, u32) {
  return transform_general(v, count, Precision::scaled_out, true, false, nullptr);
}
PSX_C(0x800860cc, "M3dAsm_TransformSuper", M3dAsm_TransformSuper);

u32 M3dAsm_TransformSuperFastScaled(const SVertex* v, s32 count, const CVector*, u32) {
  return transform_fast(v, count, Precision::scaled_in, true, nullptr, 0x60006000u, 0x60000000u);
}
PSX_C(0x800862d4, "M3dAsm_TransformSuperFastScaled", M3dAsm_TransformSuperFastScaled);

u32 M3dAsm_TransformSuperFast(const SVertex* v, s32 count, const CVector*, u32) {
  return transform_fast(v, count, Precision::scaled_out, true, nullptr, 0x60006000u, 0x60000000u);
}
PSX_C(0x80086404, "M3dAsm_TransformSuperFast", M3dAsm_TransformSuperFast);

u32 M3dAsm_TransformFast(const SVertex* v, s32 count, const CVector* offset, u32) {
  zero_translation();
  const Offset16 o = offset16(offset);
  return transform_fast(v, count, Precision::whole, false, o.v, 0xffffffffu, 0xffffffffu);
}
PSX_C(0x80089790, "M3dAsm_TransformFast", M3dAsm_TransformFast);

u32 M3dAsm_TransformBlock(const SVertex* v, s32 count, const CVector* offset, u32) {
  zero_translation();
  if (count <= 0) return 0xff;
  // Ordinary vertices up to the first ribbon vertex; every vertex from there is a ribbon vertex.
  s32 first_ribbon = count;
  for (s32 i = 0; i < count; ++i)
    if (v[i].flags & VERTEX_FLAG_10) {
      first_ribbon = i;
      break;
    }
  const Offset16 o = offset16(offset);
  u32 summary = first_ribbon > 0 ? transform_general(v, first_ribbon, Precision::whole, false, false, o.v) : 0xffff;
  if (first_ribbon == count || static_cast<u32>(count) > vertex_block_entries) return count > s32(vertex_block_entries) ? 0xff : summary;
  const m3d::ViewEdges e = m3d::view_edges();
  for (s32 i = first_ribbon; i < count; ++i) {
    place_ribbon(i, v[i], e);
    summary &= m3d::vertices()[i].outcodes;
  }
  // The ribbon rotation stays; the screen offset goes back to the view's centre.
  if (const SViewport* vp = M3d_CurrentViewport) {
    gte_ctc2(24, static_cast<u32>(vp->centre_x) << 16);
    gte_ctc2(25, static_cast<u32>(vp->centre_y) << 16);
  }
  Scratch_VertexEnd = VertexWorkBuffers[0] + 8 * static_cast<u32>(count);
  return summary;
}
PSX_C(0x80086d2c, "M3dAsm_TransformBlock", M3dAsm_TransformBlock);

u32 M3dAsm_TransformBackground(const SVertex* v, s32 count, const CVector*, u32) {
  zero_translation();
  return transform_general(v, count, Precision::whole, false, true, nullptr);
}
PSX_C(0x80086590, "M3dAsm_TransformBackground", M3dAsm_TransformBackground);
