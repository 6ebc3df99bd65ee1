// Textured ribbons: self-drawing bands through a line of points, four gouraud textured quads
// across the width per segment (black outer edges, the edge colour, the centre colour in the
// middle), the texture scrolling inside a 64 x 64 window; the smoke and flame jets are these.
#include "game/engine/display/display.h"
#include "game/engine/heap/heap.h"
#include "game/engine/texture/texture.h"
#include "game/world/effects/effects.h"
#include "game/world/render/render.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/log/log.h"

namespace {

// Turns a line of world points into a flat band that faces the screen. The owner fills in
// positions, widths and colours and picks the texture; Display then projects each point into a
// scratchpad record, gives it a screen normal, widens it into edge corners and links one group of
// packets per segment for drawing. The records serve a single Display call, while the point array
// belongs to the ribbon and is freed with it.
constexpr s32 kVStep = 8;
constexpr s32 kHalfWidthScale = 400;
constexpr s32 kMinNormalLength = 4;
// Two words for the page, three for the window, four quads of 13 and three for the reset: 2 + 3 +
// 52 + 3 = 60. The offsets in Display follow this layout.
constexpr u32 kSegmentWords = 60;
constexpr u32 kQuadCode = 0x3e;  // gouraud, textured, semi-transparent
constexpr u32 kWindowBase = 0xe2000318;  // 64 x 64 texels
constexpr u32 kWindowReset = 0xe2000000;
// The points' records lie in the scratchpad from its start, where the drawing keeps its work, as
// many as fit below the emitters' parameter words (0x1f800284 on).
constexpr u32 kCalcRecordsMax = 0x284 / sizeof(SCalcBuffer);

SRibbonPoint* points(CTexturedRibbon* self) { return psx_ptr<SRibbonPoint>(self->points); }

s32 sx(u32 word) { return static_cast<s16>(word); }
s32 sy(u32 word) { return static_cast<s16>(word >> 16); }
u32 xy(s32 x, s32 y) { return static_cast<u16>(x) | static_cast<u32>(static_cast<u16>(y)) << 16; }

struct Edges {
  u32 inner_plus, inner_minus, outer_plus, outer_minus;
};
// Normals carry six fraction bits, so 64 stands for one: ny = -64 with inner 8 puts the plus edge
// 8 pixels up and the minus edge 8 down.
Edges edges_of(const SCalcBuffer& p) {
  const s32 x = sx(static_cast<u32>(p.screen)), y = sy(static_cast<u32>(p.screen));
  const s32 ix = (p.nx * p.inner) >> 6, iy = (p.ny * p.inner) >> 6;
  const s32 ox = (p.nx * p.outer) >> 6, oy = (p.ny * p.outer) >> 6;
  return {xy(x + ix, y + iy), xy(x - ix, y - iy), xy(x + ox, y + oy), xy(x - ox, y - oy)};
}

// One POLY_GT4: vertices 0 and 2 at B (v), 1 and 3 at A (v + step).
struct Vertex {
  u32 colour, xy;
  u8 u;
};
// Writes 13 words: a tag with the length 12 in its top byte, then colour, position and uv for each
// vertex. The GPU takes the command from the first colour, the clut from the first uv and the page
// from the second.
void write_quad(u32* q, const Vertex (&v)[4], u8 vb, u8 va, u16 clut, u16 page) {
  q[0] = 12u << 24;
  for (int i = 0; i < 4; ++i) {
    const u8 tv = (i & 1) ? va : vb;
    q[1 + 3 * i] = (v[i].colour & 0xffffffu) | (i == 0 ? kQuadCode << 24 : 0);
    q[2 + 3 * i] = v[i].xy;
    const u32 uv = v[i].u | static_cast<u32>(tv) << 8;
    q[3 + 3 * i] = uv | (i == 0 ? static_cast<u32>(clut) << 16 : i == 1 ? static_cast<u32>(page) << 16 : 0);
  }
}

}  // namespace

void CSpecialDisplay_CSpecialDisplay(CBit* self) {
  CBit_CBit(self);
  self->vtable = psx_owned_table("CSpecialDisplay");
  CBit_AttachTo(self, &SpecialDisplayBitList);
}

// The bit leaves the list first, or the list would still point at it. The base destructor gets
// flags 0 so that only the outermost one frees the memory.
void CSpecialDisplay_Destructor(CBit* self, s32 flags) {
  self->vtable = psx_owned_table("CSpecialDisplay");
  CBit_DeleteFrom(self, &SpecialDisplayBitList);
  at::CBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_C(0x80027f04, "CSpecialDisplay::~CSpecialDisplay", CSpecialDisplay_Destructor);
PSX_OWN_VROW("CSpecialDisplay", 1, at::CSpecialDisplay_Destructor.address);
PSX_OWN_VSLOT("CSpecialDisplay", 2, "CBit::Move", CBit_Move);
void CSpecialDisplay_Display(CBit*) {}
PSX_OWN_VSLOT("CSpecialDisplay", 3, "CSpecialDisplay::Display", CSpecialDisplay_Display);

void CTexturedRibbon_CTexturedRibbon(CTexturedRibbon* self, s32 count, s32) {
  CSpecialDisplay_CSpecialDisplay(self);
  self->vtable = psx_owned_table("CTexturedRibbon");
  const u32 n = count > 0 ? static_cast<u32>(count) : 0;
  self->count = static_cast<s32>(n);
  auto* p = static_cast<SRibbonPoint*>(at::Mem_NewX(n * sizeof(SRibbonPoint), 0, 1));
  // Only the widths are set here; positions and colours are the owner's to fill before the first
  // display. A failed allocation leaves count unchanged, so test points instead.
  for (u32 i = 0; p && i < n; ++i) p[i].inner = p[i].outer = 0;
  self->points = psx_addr(p);
  self->v_step = kVStep;
}

void CTexturedRibbon_Destructor(CTexturedRibbon* self, s32 flags) {
  self->vtable = psx_owned_table("CTexturedRibbon");
  if (self->points) at::Mem_Delete(points(self));
  at::CSpecialDisplay_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_C(0x8002e290, "CTexturedRibbon::~CTexturedRibbon", CTexturedRibbon_Destructor);
PSX_OWN_VROW("CTexturedRibbon", 1, at::CTexturedRibbon_Destructor.address);
PSX_OWN_VSLOT("CTexturedRibbon", 2, "CBit::Move", CBit_Move);

void CTexturedRibbon_SetTexture(CTexturedRibbon* self, u32 checksum) {
  self->texture = psx_addr(Spool_FindTextureEntry(checksum));
}

// Screen pixels are narrower than tall: x is taken at 320/512 for the length and given back
// after. Too short a segment, or an invalid end, has no normal.
void CalcScreenNormal(const SCalcBuffer* record, s32& nx, s32& ny, s32 minimum) {
  nx = ny = 0;
  const SCalcBuffer& a = record[0];
  const SCalcBuffer& b = record[1];
  if (a.invalid || b.invalid) return;
  const s32 dy = sy(static_cast<u32>(b.screen)) - sy(static_cast<u32>(a.screen));
  const s32 dx = (sx(static_cast<u32>(b.screen)) - sx(static_cast<u32>(a.screen))) * 320 / 512;
  const s32 ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  // Estimates the length without a square root, as the longer side plus half the shorter: 30 by 40
  // gives 55, not 50. It divides below, so minimum must be at least 1.
  const s32 len = (ax > ay ? ax : ay) + (ax < ay ? ax : ay) / 2;
  if (len < minimum) return;
  // A vertical segment of 100 gives nx = 64 * 512 / 320 = 102, more in x to make up for the narrow
  // pixels; a level one running right gives ny = -64.
  nx = dy * 64 / len * 512 / 320;
  ny = -dx * 64 / len;
}

// Without a texture (its checksum not loaded) nothing is drawn.
void CTexturedRibbon_Display(CTexturedRibbon* self) {
  const Texture* texture = psx_ptr<Texture>(self->texture);
  const SViewport* viewport = M3d_CurrentViewport;
  if (self->hidden || !texture || !viewport || !self->points || self->count < 2) return;
  const s32 n = self->count;
  if (static_cast<u32>(n) > kCalcRecordsMax) {
    LOG_ONCE("bits: a textured ribbon of %d points has more than the %u the scratchpad holds: not drawn", n,
             kCalcRecordsMax);
    return;
  }
  SCalcBuffer* calc = psx_ptr<SCalcBuffer>(PSX_SCRATCHPAD);
  for (s32 i = 0; i < n; ++i) {
    SCalcBuffer& c = calc[i];
    // The scratchpad may hold leftovers, so this clear is what leaves an out-of-range point with
    // zero widths; its edges then fall on its centre and the band tapers to it.
    c = SCalcBuffer{};
    const SRibbonPoint& p = points(self)[i];
    c.depth = Transform(p.position, c.screen);
    if (c.depth < viewport->near_z || c.depth > viewport->far_z) {
      c.invalid = 1;  // projected, but of no width
      continue;
    }
    // Perspective for the widths: 20 at depth 1000 gives 20 * 400 / 1000 = 8 pixels.
    c.inner = p.inner * kHalfWidthScale / c.depth;
    c.outer = p.outer * kHalfWidthScale / c.depth;
  }
  s32 nx = 0, ny = 0;
  for (s32 i = 0; i + 1 < n; ++i) {
    s32 x, y;
    CalcScreenNormal(&calc[i], x, y, kMinNormalLength);
    // A segment without a normal takes over the last good one. Points before the first good one
    // keep zero, and the drawing loop skips their segments.
    if (x || y) nx = x, ny = y;
    calc[i].nx = nx;
    calc[i].ny = ny;
  }
  calc[n - 1].nx = calc[n - 2].nx;
  calc[n - 1].ny = calc[n - 2].ny;

  const u8 ru = texture->u0, rv = texture->v0;
  // The window offset counts in units of 8 texels, u from bit 10 and v from bit 15: u0 = 64 gives
  // 8 << 10, the same as 64 << 7.
  const u32 window = kWindowBase | (ru & 0xf8u) << 7 | (rv & 0xf8u) << 12;
  const u8 u = static_cast<u8>(ru + (self->u_offset & 63));
  s32 running_v = self->v_offset;
  Edges a_edges = edges_of(calc[0]);
  for (s32 i = 1; i < n; ++i) {
    const SCalcBuffer& a = calc[i - 1];
    const SCalcBuffer& b = calc[i];
    if (!(a.nx || a.ny) || !(b.nx || b.ny)) continue;
    u32* w = Bit_TakePrimWords(kSegmentWords);
    if (!w) return;
    // The whole segment sorts by its nearer end: depths 1000 and 1200 give slot 250.
    const u32 slot = static_cast<u32>((a.depth < b.depth ? a.depth : b.depth) >> 2) & 0xfff;
    const u8 vb = static_cast<u8>(rv + (running_v & 63));
    const u8 va = static_cast<u8>(vb + self->v_step);
    const Edges b_edges = edges_of(b);
    const SRibbonPoint& pa = points(self)[i - 1];
    const SRibbonPoint& pb = points(self)[i];
    const u32 black = 0;
    u32* page = w;
    u32* set_window = w + 2;
    u32* quads = w + 5;  // outer-, inner-, outer+, inner+ (drawn in that order)
    u32* reset = w + 57;
    Bit_CopySemiTransPage(page);
    set_window[0] = 2u << 24, set_window[1] = window, set_window[2] = 0;
    // Without this reset, textured primitives drawn later would go on repeating inside the small
    // window.
    reset[0] = 2u << 24, reset[1] = kWindowReset, reset[2] = 0;
    const auto u8of = [&](s32 add) { return static_cast<u8>(u + add); };
    // From the minus edge to the plus edge u runs 64, 48, 32, 16, 0; neighbouring quads share
    // corners, colours and u, so the strips meet without a seam.
    write_quad(quads, {{black, b_edges.outer_minus, u8of(64)}, {black, a_edges.outer_minus, u8of(64)},
                       {pb.edge_colour, b_edges.inner_minus, u8of(48)}, {pa.edge_colour, a_edges.inner_minus, u8of(48)}},
               vb, va, texture->clut, texture->tpage);
    write_quad(quads + 13, {{pb.edge_colour, b_edges.inner_minus, u8of(48)}, {pa.edge_colour, a_edges.inner_minus, u8of(48)},
                            {pb.centre_colour, static_cast<u32>(b.screen), u8of(32)},
                            {pa.centre_colour, static_cast<u32>(a.screen), u8of(32)}},
               vb, va, texture->clut, texture->tpage);
    write_quad(quads + 26, {{black, b_edges.outer_plus, u8of(0)}, {black, a_edges.outer_plus, u8of(0)},
                            {pb.edge_colour, b_edges.inner_plus, u8of(16)}, {pa.edge_colour, a_edges.inner_plus, u8of(16)}},
               vb, va, texture->clut, texture->tpage);
    write_quad(quads + 39, {{pb.edge_colour, b_edges.inner_plus, u8of(16)}, {pa.edge_colour, a_edges.inner_plus, u8of(16)},
                            {pb.centre_colour, static_cast<u32>(b.screen), u8of(32)},
                            {pa.centre_colour, static_cast<u32>(a.screen), u8of(32)}},
               vb, va, texture->clut, texture->tpage);
    // A packet linked later is drawn earlier.
    Bit_LinkPrim(slot, reset);
    Bit_LinkPrim(slot, quads + 39);
    Bit_LinkPrim(slot, quads + 26);
    Bit_LinkPrim(slot, quads + 13);
    Bit_LinkPrim(slot, quads);
    Bit_LinkPrim(slot, set_window);
    Bit_LinkPrim(slot, page);
    // Stepping back makes the texture meet at the shared point: with v_offset 16 and a step of 8,
    // the first segment runs from 24 to 16 and the next from 16 to 8.
    running_v -= self->v_step;
    a_edges = b_edges;
  }
}
PSX_OWN_VSLOT("CTexturedRibbon", 3, "CTexturedRibbon::Display", CTexturedRibbon_Display);
