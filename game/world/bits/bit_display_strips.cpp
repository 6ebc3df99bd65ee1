// Drawing list 2: the sprite segments as strips of textured quads that share their edges, each
// segment from its end A (or the previous segment's end B) to its end B, as wide as its scale
// and its frame make it at each end's depth.
#include <algorithm>

#include "game/world/bits/bit_display_internal.h"
#include "game/world/geom/geom.h"
#include "runtime/core/mips_arith.h"

namespace bit_display {

namespace {

constexpr u8 kPolyFT4Words = 9;

struct Vec2 {
  s32 x, y;
};
Vec2 point_of(u32 screen) { return {screen_x(screen), screen_y(screen)}; }
u32 word_of(Vec2 v) { return screen_word(v.x, v.y); }

// What one segment hands the next: its end B and B's two edge points, the strip's first edge,
// and whether the next segment starts afresh from its own end A.
struct StripState {
  Vec2 b{}, b1{}, b2{};
  Vec2 first1{}, first2{};
  bool restart = false;
};

s32 half_width(const CFT4Bit* bit, const SAnimFrame* frame, s32 depth) {
  return std::max(2, mips_div(bit->scale * frame->width, depth) >> 1);
}

// The edge points at p, half width h across the direction (dx, dy) of length len.
void edges(Vec2 p, s32 h, s32 dx, s32 dy, s32 len, Vec2& plus, Vec2& minus) {
  const s32 ox = h * dy / len, oy = -h * dx / len;
  plus = {p.x + ox, p.y + oy};
  minus = {p.x - ox, p.y - oy};
}

// The frame's texture words with u of uv1, v of uv2 and both of uv3 one lower.
struct Uvs {
  u32 uv0_clut, uv1_page, uv2, uv3;
};
Uvs frame_uvs(const STextureRecord& t) {
  const u32 uv1 = (t.uv1_page & 0xffffff00u) | ((t.uv1_page - 1) & 0xff);
  const u32 uv2 = (t.uv2 & 0x00ffu) | ((t.uv2 - 0x100u) & 0xff00u);
  const u32 uv3 = ((t.uv3 & 0xffu) - 1) & 0xffu;
  const u32 uv3_word = uv3 | ((((t.uv3 >> 8) & 0xffu) - 1) & 0xffu) << 8;
  return {t.uv0_clut, uv1, uv2, uv3_word};
}

// One segment; false when the buffer filled.
bool draw_segment(CLinked2EndedBit* bit, StripState& s) {
  const SAnimFrame* frame = psx_ptr<SAnimFrame>(bit->frame_ptr);
  const STextureRecord* texture = frame ? psx_ptr<STextureRecord>(frame->texture) : nullptr;
  if (!texture) {  // no animation: nothing to draw, and the next segment starts afresh
    s.restart = true;
    return true;
  }
  const bool starts = bit->strip_flags & STRIP_START;
  Vec2 a = s.b;
  s32 ha = 0;
  const bool own_a = starts || s.restart;
  if (own_a) {
    const Point pa = project(bit->end_a);
    if (!in_range(pa.depth)) {
      s.restart = true;
      return true;
    }
    a = point_of(pa.screen);
    ha = half_width(bit, frame, pa.depth);
  }
  const Point pb = project(bit->end_b);
  u32* p = take(1 + kPolyFT4Words);
  if (!p) return false;
  if (!in_range(pb.depth)) {
    give_back(p);
    s.restart = true;
    return true;
  }
  const Vec2 b = point_of(pb.screen);
  const s32 dx = b.x - a.x, dy = b.y - a.y;
  const s32 len = static_cast<s32>(at::M3dAsm_SquareRoot(static_cast<u32>(dx * dx + dy * dy)));
  if (len == 0) {
    give_back(p);
    s.restart = true;
    return true;
  }
  Vec2 a1 = s.b1, a2 = s.b2;
  if (own_a) edges(a, ha, dx, dy, len, a1, a2);
  if (starts) {
    s.first1 = a1;
    s.first2 = a2;
  }
  Vec2 b1, b2;
  if (bit->strip_flags & STRIP_CLOSE) {
    b1 = s.first1;
    b2 = s.first2;
  } else {
    edges(b, half_width(bit, frame, pb.depth), dx, dy, len, b1, b2);
  }
  const Vec2 orders[4][4] = {{a1, b1, a2, b2}, {a2, b2, a1, b1}, {b2, b1, a2, a1}, {b1, b2, a1, a2}};
  const Vec2* v = orders[bit->strip_flags & (STRIP_MIRROR | STRIP_ACROSS)];
  const Uvs uv = frame_uvs(*texture);
  p[0] = tag(kPolyFT4Words);
  p[1] = bit->colour;
  p[2] = word_of(v[0]);
  p[3] = uv.uv0_clut;
  p[4] = word_of(v[1]);
  p[5] = uv.uv1_page;
  p[6] = word_of(v[2]);
  p[7] = uv.uv2;
  p[8] = word_of(v[3]);
  p[9] = uv.uv3;
  link(slot_of(pb.depth, bit->depth_bias), p);
  s.b = b;
  s.b1 = b1;
  s.b2 = b2;
  s.restart = false;
  return true;
}

}  // namespace

// From the head: a first segment without the start flag continues from screen point (0, 0).
bool draw_strips(CBit* first) {
  StripState state;
  for (CBit* bit = first; bit; bit = next_bit(bit))
    if (!draw_segment(static_cast<CLinked2EndedBit*>(bit), state)) return false;
  return true;
}

}  // namespace bit_display
