// Drawing the shape lists: glass slivers (flat triangles), textured quads (the body shadows),
// four-faced textured chunks and pixels.
#include <algorithm>

#include "game/world/bits/bit_display_internal.h"
#include "game/world/geom/m3d_gte.h"

namespace bit_display {

namespace {

constexpr u32 kRtpt = 0x0280030, kNclip = 0x1400006;
constexpr u8 kPolyF3Words = 4, kPolyFT3Words = 7, kPolyFT4Words = 9, kWindowWords = 2;
constexpr u8 kCodeGlass = 0x22, kCodeFT3 = 0x24;
constexpr u32 kTextureWindowReset = 0xe2000000;
constexpr u32 kChunkWordsNeeded = 38;

// The page word's semi-transparency mode (bits 5-6) in the high half of uv1's word.
constexpr u32 kPageModeBits = 3u << 21, kPageSubtract = 2u << 21;

s32 nclip(u32 a, u32 b, u32 c) {
  using namespace m3d_gte;
  gte_mtc2(SXY0, a);
  gte_mtc2(SXY1, b);
  gte_mtc2(SXY2, c);
  gte_command(kNclip);
  return mac(0);
}

// Four corners projected in order (world positions, or whole units for chunks); false at the
// first out of the depth range. The largest depth out.
bool project_corners(const CVector* const (&corners)[4], bool whole_units, u32 (&screen)[4], s32& deepest) {
  for (u32 k = 0; k < 4; ++k) {
    const Point c = whole_units ? project_units(*corners[k]) : project(*corners[k]);
    if (!in_range(c.depth)) return false;
    screen[k] = c.screen;
    deepest = k ? std::max(deepest, c.depth) : c.depth;
  }
  return true;
}

}  // namespace

// The three corners through RTPT, no depth test; the slot from the third corner.
bool draw_glass(CBit* first) {
  using namespace m3d_gte;
  for (CBit* bit = first; bit; bit = next_bit(bit)) {
    auto* glass = static_cast<CGlassBit*>(bit);
    u32* p = take(1 + kPolyF3Words + 2);
    if (!p) return false;
    for (u32 k = 0; k < 3; ++k) {
      const CVector& c = glass->corners[k];
      set_v(k, (c.x >> 12) - view.camera[0], (c.y >> 12) - view.camera[1], (c.z >> 12) - view.camera[2]);
    }
    gte_command(kRtpt);
    p[0] = tag(kPolyF3Words);
    p[1] = glass->rgb[0] | glass->rgb[1] << 8 | glass->rgb[2] << 16 | static_cast<u32>(kCodeGlass) << 24;
    p[2] = gte_mfc2(SXY0);
    p[3] = gte_mfc2(SXY1);
    p[4] = gte_mfc2(SXY2);
    const u32 slot = slot_of(mac(3));
    u32* page = p + 1 + kPolyF3Words;
    copy_page(page);
    link(slot, p);
    link(slot, page);
  }
  return true;
}

// Four corners projected in order, the first out of range ends the quad; no texture record, no
// quad.
bool draw_quads(CBit* first) {
  for (CBit* bit = first; bit; bit = next_bit(bit)) {
    auto* quad = static_cast<CQuadBit*>(bit);
    const STextureRecord* texture = psx_ptr<STextureRecord>(quad->texture);
    if (!texture) continue;
    u32* p = take(1 + kPolyFT4Words);
    if (!p) return false;
    const CVector* const corners[4] = {&quad->position, &quad->corners[0], &quad->corners[1], &quad->corners[2]};
    u32 screen[4];
    s32 deepest = 0;
    if (!project_corners(corners, false, screen, deepest)) {
      give_back(p);
      continue;
    }
    u32 uv1_page = texture->uv1_page;
    if (quad->flags & QUAD_SUBTRACTIVE) uv1_page = (uv1_page & ~kPageModeBits) | kPageSubtract;
    p[0] = tag(kPolyFT4Words);
    p[1] = quad->colour;
    p[2] = screen[0];
    p[3] = texture->uv0_clut;
    p[4] = screen[1];
    p[5] = uv1_page;
    p[6] = screen[2];
    p[7] = texture->uv2;
    p[8] = screen[3];
    p[9] = texture->uv3;
    link(slot_of(deepest, quad->depth_bias), p);
  }
  return true;
}

// Faces (A, B, C), (A, D, B), (B, D, C), (C, D, A), each drawn when it faces the camera; a
// texture window set around them when the chunk has one.
bool draw_chunks(CBit* first) {
  static constexpr u8 kFaces[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}};
  for (CBit* bit = first; bit; bit = next_bit(bit)) {
    auto* chunk = static_cast<CChunkBit*>(bit);
    if (!room_for(kChunkWordsNeeded)) {
      view.full = true;
      return false;
    }
    const CVector* const corners[4] = {&chunk->world[0], &chunk->world[1], &chunk->world[2], &chunk->world[3]};
    u32 screen[4];
    s32 deepest = 0;
    if (!project_corners(corners, true, screen, deepest)) continue;
    const u32 slot = slot_of(deepest);
    u32* set_window = nullptr;
    if (chunk->window) {
      u32* reset = take(1 + kWindowWords);
      reset[0] = tag(kWindowWords);
      reset[1] = kTextureWindowReset;
      reset[2] = 0;
      link(slot, reset);
      set_window = take(1 + kWindowWords);
      set_window[0] = tag(kWindowWords);
      set_window[1] = chunk->window;
      set_window[2] = 0;
    }
    for (u32 f = 0; f < 4; ++f) {
      const u32 a = screen[kFaces[f][0]], b = screen[kFaces[f][1]], c = screen[kFaces[f][2]];
      if (nclip(a, b, c) > 0) continue;
      u32* p = take(1 + kPolyFT3Words);
      p[0] = tag(kPolyFT3Words);
      p[1] = with_code(chunk->face_colour[f], kCodeFT3);
      p[2] = a;
      p[3] = chunk->uv0_clut;
      p[4] = b;
      p[5] = chunk->uv1_page;
      p[6] = c;
      p[7] = chunk->uv2;
      link(slot, p);
    }
    if (set_window) link(slot, set_window);
  }
  return true;
}

// TILE_1 when the size's low four bits are 1, else TILE with the size.
bool draw_pixels(CBit* first) {
  for (CBit* bit = first; bit; bit = next_bit(bit)) {
    auto* pixel = static_cast<CPixel*>(bit);
    const bool one = (pixel->size & 0xf) == 1;
    u32* p = take(one ? 3 : 4);
    if (!p) return false;
    const Point c = project(pixel->position);
    if (!in_range(c.depth)) {
      give_back(p);
      continue;
    }
    p[0] = pixel->tag_template;
    p[1] = pixel->colour;
    p[2] = c.screen;
    if (!one) p[3] = pixel->size;
    link(slot_of(c.depth, pixel->depth_bias), p);
  }
  return true;
}

}  // namespace bit_display
