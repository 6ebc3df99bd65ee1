// The 2D ordering depth, flat boxes, the clipping box, palette rows made opaque and the quad
// that draws one video-memory rectangle at once.
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/heap/heap.h"
#include "game/frontend/widgets/widgets.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bios/libc_replacements.h"
#include "runtime/debug/drawn_text.h"
#include "runtime/log/log.h"

// Hands out packet memory and ordering-table entries for 2D drawing, and builds flat boxes and
// clipping changes on top of them. A drawing call takes bytes from the shared PrimPtr, fills the
// packet, links it at the current depth and lowers the depth by one, so later calls land over
// earlier ones. The depth has to be reset for each new frame. SetClutSTP and DrawIt stand apart:
// they work on video memory at once and wait for the result, without the table.
u32* gfx2d_entry(bool fixed) {
  if (fixed) return &CurDispBuf->ot[0];
  const s32 depth = Gfx2DDepth;
  if (depth >= GFX2D_DEPTH_WARN && LOG_SITE_SPEAKS(8)) psx::printf("\nOT_entry is %d", depth);
  // Depth 0 maps to entry 2, which leaves entry 0 to the fixed drawing for depths of 0 and up.
  s32 entry = depth + 2;
  if (entry < 0 || entry >= s32(DB_OT_ENTRIES)) {
    LOG_ONCE("frontend: 2D depth %d is outside the ordering table; drawing at its nearest entry", depth);
    // An entry outside the table would write over other memory, so it is moved to the nearest end.
    entry = entry < 0 ? 0 : s32(DB_OT_ENTRIES) - 1;
  }
  return &CurDispBuf->ot[entry];
}

bool gfx2d_room(u32 bytes) {
  // The sum is made in 64 bits, so a large size cannot wrap round and seem to fit. Ending exactly
  // at the limit is allowed.
  if (u64(PrimPtr) + bytes <= u64(PrimLimit)) return true;
  static ReportedSites<16> reported;
  // Reports are keyed by return address, so a place that runs out of room every frame does not
  // fill the log.
  const u32 site = u32(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
  if (!reported.contains(site) && reported.add(site))
    log_line("frontend: no room for %u bytes of primitives (at %08x, limit %08x); not drawn", bytes, PrimPtr, PrimLimit);
  return false;
}

// The memory counts as used as soon as it is taken. Null means no room, and nothing was taken.
void* gfx2d_take(u32 bytes) {
  if (!gfx2d_room(bytes)) return nullptr;
  void* p = psx_ptr<void>(PrimPtr);
  PrimPtr += bytes;
  return p;
}

namespace {

// Links a packet at the 2D depth and steps the depth.
void link_2d(void* packet) {
  at::AddPrim(gfx2d_entry(false), packet);
  Gfx2DDepth = Gfx2DDepth - 1;
}

}  // namespace

void Gfx2D_ResetDepth() {
  // Cleared along with the depth: otherwise the next SwitchDepth(0) would take off a half step the
  // new depth does not contain.
  Gfx2DHalf = 0;
  Gfx2DDepth = GFX2D_DEPTH_START;
}
PSX_C(0x80061ea0, "Gfx2D_ResetDepth(void)", Gfx2D_ResetDepth);

// Shifts the depth instead of setting it, so the steps already made by earlier packets are kept.
// Pass 0 or 1: going from one nonzero value to another would add the half step again.
void Gfx2D_SwitchDepth(s32 half) {
  if (half == Gfx2DHalf) return;
  Gfx2DDepth = Gfx2DDepth + (half ? GFX2D_HALF_STEP : -GFX2D_HALF_STEP);
  Gfx2DHalf = half;
}

void DrawColoredBox(s32 x, s32 y, s32 w, s32 h, u8 r, u8 g, u8 b) {
  POLY_F4* p = static_cast<POLY_F4*>(gfx2d_take(sizeof(POLY_F4)));
  if (!p) return;
  set_packet_words(p, 5);
  p->r0 = r, p->g0 = g, p->b0 = b;
  p->code = 0x28;
  // Corners go top left, top right, bottom left, bottom right, the order the GPU expects for a
  // quad; going round the edge would draw a bow tie.
  p->x0 = s16(x), p->y0 = s16(y);
  p->x1 = s16(x + w), p->y1 = s16(y);
  p->x2 = s16(x), p->y2 = s16(y + h);
  p->x3 = s16(x + w), p->y3 = s16(y + h);
  link_2d(p);
}
PSX_C(0x80061d44, "DrawColoredBox(int, int, int, int, unsigned char, unsigned char, unsigned char)", DrawColoredBox);

// The area change is itself a packet in the table, so it applies to what is linked after it and
// lasts until another area packet is drawn.
void SetClippingBox(s32 x, s32 y, s32 w, s32 h) {
  DR_AREA* p = static_cast<DR_AREA*>(gfx2d_take(sizeof(DR_AREA)));
  if (!p) return;
  const RECT area{s16(x), s16(y), s16(w), s16(h)};
  at::SetDrawArea(p, &area);
  link_2d(p);
}
PSX_C(0x80061e00, "SetClippingBox(int, int, int, int)", SetClippingBox);

void SetClutSTP(s32 x, s32 y) {
  const RECT row{s16(x), s16(y), 256, 1};
  u16* colours = static_cast<u16*>(at::Mem_NewX(256 * 2, 1, 1));
  at::StoreImage(&row, reinterpret_cast<u32*>(colours));
  // StoreImage just queues the transfer, so the colours must not be read before this wait.
  at::DrawSync(0);
  // Colour 0 is left alone, since it is the fully transparent one and bit 15 would turn it into
  // black.
  for (u32 i = 0; i < 256; ++i)
    if (colours[i]) colours[i] = u16(colours[i] | 0x8000);
  at::LoadImage(&row, reinterpret_cast<const u32*>(colours));
  // The buffer is still being read until this wait ends, so it cannot be freed earlier.
  at::DrawSync(0);
  at::Mem_Delete(colours);
}

void DrawIt(const RECT* vram, s32 x, s32 y, s32 depth, u16 clut, u32 image) {
  const bool eight = depth == 8;
  // The rectangle's width is in 16-bit words, and a word holds two 8-bit pixels.
  const s32 w = eight ? 2 * vram->w : vram->w, h = vram->h;
  // The offset inside the texture page, which starts every 64 words. For x = 70 that is 140 % 128
  // = 12 at 8 bits and 70 % 64 = 6 at 16.
  const u8 u = u8(eight ? (vram->x * 2) % 128 : vram->x % 64), v = u8(vram->y % 256);
  POLY_FT4 p;
  std::memset(&p, 0, sizeof p);
  set_packet_words(&p, 9);
  p.r0 = p.g0 = p.b0 = 128;
  p.code = 0x2d;
  p.x0 = s16(x), p.y0 = s16(y);
  p.x1 = s16(x + w), p.y1 = s16(y);
  p.x2 = s16(x), p.y2 = s16(y + h);
  p.x3 = s16(x + w), p.y3 = s16(y + h);
  p.u0 = u, p.v0 = v;
  p.u1 = u8(u + w), p.v1 = v;
  p.u2 = u, p.v2 = u8(v + h);
  p.u3 = u8(u + w), p.v3 = u8(v + h);
  p.clut = eight ? clut : 0;
  p.tpage = at::GetTPage(eight ? 1 : 2, 0, vram->x, vram->y);
  if (drawn_text_recording) {
    drawn_sprite_note(psx_addr(CurDispBuf), PrimPtr, image,
                      {0, {}, p.x0, p.y0, p.x3, p.y3, p.tpage, p.clut, u, v, u16(w), u16(h), 128, 128, 128, true,
                       false, drawn_packet(&p)});
    // A picture hidden for the screen check's test is noted and left off the screen.
    if (drawn_sprite_hides(image)) return;
  }
  at::DrawPrim(&p);
  // Waits for the quad to finish, so that the caller may overwrite the same video memory straight
  // away, as SlicedImage_rotateDraw does.
  at::DrawSync(0);
}
