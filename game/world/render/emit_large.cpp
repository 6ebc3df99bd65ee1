// The two ways the full emitter draws a face other than as one polygon: a large (or near)
// face of face flag 0x1000 as a lattice of smaller polygons, and a face that crosses the water
// plane as its kept part, written to the generated faces for a later round.
#include <algorithm>
#include <cstring>

#include "game/world/render/emit_internal.h"

namespace {

using namespace m3d;
using namespace m3d_gte;

constexpr u32 largest_pieces = 7;
constexpr u32 lattice_side = largest_pieces + 1;

// Point flags of a lattice point.
enum : u32 { P_X_NEGATIVE = 1u << 13, P_X_RIGHT = 1u << 14, P_OVERFLOW = 1u << 15, P_Y_NEGATIVE = 1u << 29, P_Y_BOTTOM = 1u << 30 };
constexpr u32 point_flags = P_X_NEGATIVE | P_X_RIGHT | P_OVERFLOW | P_Y_NEGATIVE | P_Y_BOTTOM;

struct Point {
  s32 sx, sy;
  bool overflow;
  u32 uv;
  u32 colour;
  u32 word;
};

u32 weighted_bytes(u32 a, u32 b, u32 c, s32 wa, s32 wb, s32 wc, u32 shift) {
  const s32 va = (a >> shift) & 0xff, vb = (b >> shift) & 0xff, vc = (c >> shift) & 0xff;
  return static_cast<u32>(((va * wa + vb * wb + vc * wc) >> 12) & 0xff) << shift;
}
u32 weighted(u32 a, u32 b, u32 c, s32 wa, s32 wb, s32 wc, u32 bytes) {
  u32 out = 0;
  for (u32 i = 0; i < bytes; ++i) out |= weighted_bytes(a, b, c, wa, wb, wc, 8 * i);
  return out;
}

u32 point_word(s32 x, s32 y, bool overflow, const ViewEdges& e) {
  u32 flags = 0;
  if (x < 0) flags |= P_X_NEGATIVE;
  if (x >= e.right) flags |= P_X_RIGHT;
  if (overflow) flags |= P_OVERFLOW;
  if (y < 0) flags |= P_Y_NEGATIVE;
  if (y >= e.bottom) flags |= P_Y_BOTTOM;
  x = std::clamp(x, -510, 1022);
  y = std::min(y, 510);
  return (static_cast<u32>(x) & 0x1fff) | (static_cast<u32>(y) & 0x1fff) << 16 | flags;
}

}  // namespace

bool m3d::emit_subdivided(Emitter& e, const FaceDraw& f, const s32 (*view)[3], u32 wind, u32* pieces) {
  *pieces = 0;
  const u32 n = std::min<u32>(at::M3dAsm_SquareRoot(wind), 224);
  const u32 k = std::min<u32>((n + 31) >> 5, largest_pieces);
  const s32 step = static_cast<s32>(0x20000u / (n ? n : 1));
  const ViewEdges edges = view_edges();

  // The lattice in corner terms: (0, 0) is corner 1, (k, 0) corner 0, (k, k) corner 2 and
  // (0, k) corner 3; the points with column <= row come from triangle (0, 2, 1), the others from
  // (3, 2, 1) with rows and columns exchanged.
  Point lattice[lattice_side][lattice_side];
  s16 rotation[3][3];
  store_matrix(RT, rotation);
  for (u32 half = 0; half < (f.triangle ? 1u : 2u); ++half) {
    const u32 a = half ? 3 : 0, b = 2, c = 1;
    const s16 corners[3][3] = {
        {static_cast<s16>(view[a][0]), static_cast<s16>(view[b][0]), static_cast<s16>(view[c][0])},
        {static_cast<s16>(view[a][1]), static_cast<s16>(view[b][1]), static_cast<s16>(view[c][1])},
        {static_cast<s16>(view[a][2]), static_cast<s16>(view[b][2]), static_cast<s16>(view[c][2])}};
    load_matrix(RT, corners);
    for (u32 major = 0; major <= k; ++major)
      for (u32 minor = half ? 0 : 0; minor <= major; ++minor) {
        if (half && minor == major) continue;  // the diagonal belongs to the first triangle
        const s32 wc = major == k ? 0 : 4096 - static_cast<s32>(major) * step;
        const s32 wb = major == k && minor == k ? 4096 : static_cast<s32>(minor) * step;
        const s32 wa = 4096 - wc - wb;
        set_v(0, wa, wb, wc);
        gte_command(cmd(gte_op::rtps, true));
        const u32 sxy = gte_mfc2(SXY2);
        Point& p = half ? lattice[minor][major] : lattice[major][minor];
        p.sx = lo16(sxy);
        p.sy = hi16(sxy);
        p.overflow = (gte_cfc2(FLAG) & gte_flag::divide) != 0;
        p.uv = weighted(f.c[a].uv, f.c[b].uv, f.c[c].uv, wa, wb, wc, 2);
        p.colour = f.gouraud ? weighted(f.c[a].colour, f.c[b].colour, f.c[c].colour, wa, wb, wc, 3) : f.c[0].colour;
      }
  }
  load_matrix(RT, rotation);

  // The inner points of the outer edges move one pixel, by the way each edge runs.
  auto nudge = [&](u32 r0, u32 c0, s32 dr, s32 dc) {
    const Point& from = lattice[r0][c0];
    const Point& to = lattice[r0 + dr * k][c0 + dc * k];
    const s32 dx = to.sx - from.sx, dy = to.sy - from.sy;
    for (u32 i = 1; i < k; ++i) {
      Point& p = lattice[r0 + dr * i][c0 + dc * i];
      p.sx += dy < 0 ? -1 : 1;
      p.sy += dx < 0 ? 1 : -1;
    }
  };
  nudge(0, 0, 1, 0);  // column 0
  nudge(k, 0, 0, 1);  // row k
  if (f.triangle) {
    nudge(0, 0, 1, 1);  // the diagonal
  } else {
    nudge(0, 0, 0, 1);  // row 0
    nudge(0, k, 1, 0);  // column k
  }
  for (u32 r = 0; r <= k; ++r)
    for (u32 c = 0; c <= (f.triangle ? r : k); ++c) {
      Point& p = lattice[r][c];
      p.word = point_word(p.sx, p.sy, p.overflow, edges);
    }

  FaceDraw inner = f;
  inner.has_window = false;
  for (u32 r = 0; r < k; ++r)
    for (u32 c = 0; c < k; ++c) {
      if (f.triangle && c > r) break;
      const bool tri = f.triangle && c == r;
      const Point* pts[4] = {&lattice[r][c], tri ? &lattice[r + 1][c] : &lattice[r][c + 1],
                             tri ? &lattice[r + 1][c + 1] : &lattice[r + 1][c], &lattice[r + 1][c + 1]};
      const u32 n_pts = tri ? 3 : 4;
      u32 shared = point_flags;
      for (u32 i = 0; i < n_pts; ++i) shared &= pts[i]->word;
      if (shared) continue;
      if (!e.room()) return false;
      Corner cell[4];
      for (u32 i = 0; i < n_pts; ++i) cell[i] = {pts[i]->word, pts[i]->colour, pts[i]->uv};
      // The pieces go to the head of the face's entry, so the first one is drawn last: it alone
      // resets the texture window that the face's one set-window packet opens for all of them.
      emit_polygon(e, *pieces ? inner : f, cell, tri);
      ++*pieces;
    }
  return true;
}

// ---- the water split ---------------------------------------------------------------------

namespace {

struct SplitVertex {
  u32 index;  // transformed vertex
  u32 uv;
  u8 table;   // region colour index (face flag 0x800)
};

s32 plane_value(u32 index) {
  const M3dVertexExtra& x = extras()[index];
  const s32 p[3] = {lo16(x.view_xy), hi16(x.view_xy), vertices()[index].z};
  return (M3d_WaterPlane[0] * p[0] + M3d_WaterPlane[1] * p[1] + M3d_WaterPlane[2] * p[2]) >> 12;
}

s32 lerp(s32 a, s32 b, s32 t) { return a + (((b - a) * t) >> 12); }

u32 lerp_uv(u32 a, u32 b, s32 t) {
  const s32 u = lerp(static_cast<s32>(a & 0xff) << 4, static_cast<s32>(b & 0xff) << 4, t) >> 4;
  const s32 v = lerp(static_cast<s32>((a >> 8) & 0xff) << 4, static_cast<s32>((b >> 8) & 0xff) << 4, t) >> 4;
  return static_cast<u32>(u & 0xff) | static_cast<u32>(v & 0xff) << 8;
}

// An 11-11-10 lit colour between two.
u32 lerp_lit(u32 a, u32 b, s32 t) {
  const u32 r = static_cast<u32>(lerp(a & 0x7ff, b & 0x7ff, t)) & 0x7ff;
  const u32 g = static_cast<u32>(lerp((a >> 11) & 0x7ff, (b >> 11) & 0x7ff, t)) & 0x7ff;
  const u32 bl = static_cast<u32>(lerp(a >> 22, b >> 22, t)) & 0x3ff;
  return r | g << 11 | bl << 22;
}

// A new transformed vertex where the edge from kept corner `in` to culled corner `out` meets
// the plane; 0xffffffff when the vertex block has no entry left that a face can name.
u32 vertex_at_plane(const SplitVertex& in, const SplitVertex& out, bool reflect, SplitVertex* made) {
  const u32 address = Scratch_VertexEnd;
  const u32 base = VertexWorkBuffers[0];
  const u32 index = (address - base) / 8;
  const SharedStack stack = general_stack();
  if (address < base || (address - base) % 8 || index > 255 || address > stack.top) return 0xffffffffu;
  const s32 h = plane_value(in.index), l = plane_value(out.index);
  const s32 t = h == l ? 1 : static_cast<s32>((static_cast<s64>(-h - M3d_WaterPlane[3]) << 12) / (l - h));
  const M3dVertexExtra& xs = extras()[in.index];
  const M3dVertexExtra& xe = extras()[out.index];
  const s32 px = lerp(lo16(xs.view_xy), lo16(xe.view_xy), t);
  const s32 py = lerp(hi16(xs.view_xy), hi16(xe.view_xy), t);
  const s32 pz = lerp(vertices()[in.index].z, vertices()[out.index].z, t);
  s16 keep[3][3];
  store_matrix(RT, keep);
  const s16 identity[3][3] = {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}};
  load_matrix(RT, identity);
  set_v(0, px, py, pz);
  gte_command(cmd(gte_op::rtps, true));
  vertices()[index] = {gte_mfc2(SXY2), static_cast<s16>(ir(3)), 0xff00};
  load_matrix(RT, keep);
  extras()[index].view_xy = pack16(px, py);
  extras()[index].colour = reflect ? lerp_uv(xs.colour, xe.colour, t) : lerp_lit(xs.colour, xe.colour, t);
  Scratch_VertexEnd = address + 8;
  *made = {index, lerp_uv(in.uv, out.uv, t), in.table};
  return index;
}

// A generated face over 3 or 4 split vertices in polygon order.
bool write_generated(const u8* face, const SplitVertex* p, u32 n) {
  const SFace* src = reinterpret_cast<const SFace*>(face);
  const u16 src_size = src->size;
  const u32 size = std::min<u32>(src_size, 32);
  const u32 at = Scratch_GeneratedFaceEnd;
  if (at < M3d_GeneratedFaces_addr || at + size > M3d_GeneratedFaces_addr + sizeof M3d_GeneratedFaces) return false;
  u8* out = psx_ptr<u8>(at);
  std::memcpy(out, face, size);
  SFace* g = reinterpret_cast<SFace*>(out);
  g->size = static_cast<u16>(size);
  // Polygon order to the face's corner order (a quad's corners 2 and 3 are the polygon's 3 and 2).
  const u32 order[4] = {0, 1, n == 4 ? 3u : 2u, 2};
  u32 colour = 0;
  for (u32 i = 0; i < 4; ++i) {
    g->vertex[i] = static_cast<u8>(p[order[i]].index);
    colour |= static_cast<u32>(p[order[i]].table) << (8 * i);
  }
  if (n == 3) g->flags |= 0x10;
  else g->flags &= static_cast<u16>(~0x10);
  if (src->flags & FACE_KEEP_CODE) g->colour = colour;
  if ((src->flags & FACE_TEXTURED) == FACE_TEXTURED && size >= 28) {
    u32* t = reinterpret_cast<u32*>(out + 16);
    t[0] = (t[0] & 0xffff0000u) | p[order[0]].uv;
    t[1] = (t[1] & 0xffff0000u) | p[order[1]].uv;
    t[2] = p[order[2]].uv | p[order[3]].uv << 16;
  }
  Scratch_GeneratedFaceEnd = at + size;
  ++Scratch_GeneratedFaceCount;
  return true;
}

}  // namespace

bool m3d::split_at_water(const u8* face, u32 flags, const u8* corner) {
  const SFace* f = reinterpret_cast<const SFace*>(face);
  const bool triangle = (flags & 0x10) != 0;
  const bool textured = (f->flags & FACE_TEXTURED) == FACE_TEXTURED && f->size >= 28;
  const u32 t0 = textured ? psx_ref<u32>(psx_addr(face) + 16) : 0, t1 = textured ? psx_ref<u32>(psx_addr(face) + 20) : 0;
  const u32 t2 = textured ? psx_ref<u32>(psx_addr(face) + 24) : 0;
  const u32 uv[4] = {t0 & 0xffff, t1 & 0xffff, t2 & 0xffff, t2 >> 16};
  // The corners around the polygon: a quad's are 0, 1, 3, 2.
  const u32 cycle[4] = {0, 1, triangle ? 2u : 3u, 2};
  const u32 n = triangle ? 3 : 4;
  SplitVertex ring[4];
  for (u32 i = 0; i < n; ++i) {
    const u32 k = cycle[i];
    ring[i] = {corner[k], uv[k], static_cast<u8>(f->colour >> (8 * k))};
  }
  const u32 vertex_end = Scratch_VertexEnd, face_end = Scratch_GeneratedFaceEnd;
  const u16 face_count = Scratch_GeneratedFaceCount;
  auto undo = [&] {
    Scratch_VertexEnd = vertex_end;
    Scratch_GeneratedFaceEnd = face_end;
    Scratch_GeneratedFaceCount = face_count;
    LOG_ONCE("render: no room to split a face at the water: drawn whole");
    return false;
  };
  const bool reflect = (flags & 0x3) == 0x2;
  // Each kept corner stays, and each edge that crosses the plane adds a vertex: at most two kept
  // corners and four crossings, where a quad's corners lie alternately on either side (a twisted
  // face, or a damaged one).
  SplitVertex kept[6];
  u32 m = 0;
  for (u32 i = 0; i < n; ++i) {
    const SplitVertex& a = ring[i];
    const SplitVertex& b = ring[(i + 1) % n];
    const bool a_kept = !(vertices()[a.index].outcodes & OUT_WATER), b_kept = !(vertices()[b.index].outcodes & OUT_WATER);
    if (a_kept) kept[m++] = a;
    if (a_kept != b_kept) {
      SplitVertex made;
      if (vertex_at_plane(a_kept ? a : b, a_kept ? b : a, reflect, &made) == 0xffffffffu) return undo();
      kept[m++] = made;
    }
  }
  if (m < 3) return true;  // nothing of it is kept
  // The kept polygon as a fan from its first vertex: a quad of its first four, then a quad or a
  // triangle of the rest.
  if (!write_generated(face, kept, m < 4 ? m : 4)) return undo();
  if (m > 4) {
    const SplitVertex tail[4] = {kept[0], kept[3], kept[4], m > 5 ? kept[5] : kept[0]};
    if (!write_generated(face, tail, m - 2)) return undo();
  }
  return true;
}
