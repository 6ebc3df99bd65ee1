// The heads-up display's 2D drawing: primitives linked over everything (entry 0) or at a given
// entry of the current display buffer's table, flat and Gouraud rectangles, and textured quads
// of animation frames authored for 320 columns, stretched to the 512-column screen.
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/texture/texture.h"
#include "game/play/panel/panel_internal.h"
#include "game/world/render/render.h"
#include "gpu/libgpu/drawn_quad.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/debug/drawn_text.h"

namespace {

// `bytes` of primitive memory from the current buffer's area for a primitive linked at
// `entry`; null when there is no room, no buffer or no such entry.
template <class Prim>
Prim* take_prim(s32 entry) {
  if (!CurDispBuf || entry < 0 || static_cast<u32>(entry) >= DB_OT_ENTRIES) return nullptr;
  if (static_cast<s32>(PrimLimit - PrimPtr) < static_cast<s32>(sizeof(Prim))) return nullptr;
  Prim* p = psx_ptr<Prim>(PrimPtr);
  PrimPtr += sizeof(Prim);
  std::memset(p, 0, sizeof(Prim));
  set_packet_words(p, sizeof(Prim) / 4 - 1);
  return p;
}

void link(s32 entry, void* prim) {
  if (entry == 0)
    Panel_addPrim(prim);
  else
    at::AddPrim(&CurDispBuf->ot[entry], prim);
}

template <class Prim>
void set_rectangle(Prim* p, s32 x, s32 y, s32 w, s32 h) {
  p->x0 = static_cast<s16>(x), p->y0 = static_cast<s16>(y);
  p->x1 = static_cast<s16>(x + w), p->y1 = static_cast<s16>(y);
  p->x2 = static_cast<s16>(x), p->y2 = static_cast<s16>(y + h);
  p->x3 = static_cast<s16>(x + w), p->y3 = static_cast<s16>(y + h);
}

// An animation frame's first word: s8 x offset, s8 y offset, u8 width, u8 height.
struct FrameBox {
  s8 x, y;
  u8 w, h;
};

}  // namespace

void Panel_DrawFlatShadedPoly(s32 x, s32 y, s32 w, s32 h, u8 r, u8 g, u8 b, s32 entry) {
  POLY_F4* p = take_prim<POLY_F4>(entry);
  if (!p) return;
  p->r0 = r, p->g0 = g, p->b0 = b;
  p->code = 0x28;
  set_rectangle(p, x, y, w, h);
  link(entry, p);
}
PSX_C(0x8006c610, "Panel_DrawFlatShadedPoly", Panel_DrawFlatShadedPoly);

void DrawGouraudPoly(s32 x, s32 y, s32 w, s32 h, u8 r1, u8 g1, u8 b1, u8 r0, u8 g0, u8 b0, s32 entry) {
  POLY_G4* p = take_prim<POLY_G4>(entry);
  if (!p) return;
  p->code = 0x38;
  p->r0 = p->r2 = r0, p->g0 = p->g2 = g0, p->b0 = p->b2 = b0;
  p->r1 = p->r3 = r1, p->g1 = p->g3 = g1, p->b1 = p->b3 = b1;
  set_rectangle(p, x, y, w, h);
  link(entry, p);
}

void Panel_SetStretchedScreenCoords(s32 x, s32 y, POLY_FT4* quad, const TextureAnimFrame* frame) {
  FrameBox box;
  std::memcpy(&box, &frame->word, sizeof box);
  const s32 left = x + box.x * 512 / 320;
  const s32 right = left + box.w * 512 / 320;
  const s32 top = y + box.y;
  const s32 bottom = top + box.h;
  set_rectangle(quad, left, top, right - left, bottom - top);
}

void Panel_DrawTexturedPoly(const POLY_FT4* quad, const TextureAnimFrame* frame) {
  const Texture* t = psx_ptr<const Texture>(frame->texture);
  if (!t) return;
  POLY_FT4* p = take_prim<POLY_FT4>(0);
  if (!p) return;
  p->r0 = p->g0 = p->b0 = panel::kGrey;
  p->code = 0x2C;
  p->x0 = quad->x0, p->y0 = quad->y0, p->x1 = quad->x1, p->y1 = quad->y1;
  p->x2 = quad->x2, p->y2 = quad->y2, p->x3 = quad->x3, p->y3 = quad->y3;
  p->u0 = t->u0, p->v0 = t->v0, p->clut = t->clut;
  p->u1 = t->u1, p->v1 = t->v1, p->tpage = t->tpage;
  p->u2 = t->u2, p->v2 = t->v2;
  p->u3 = t->u3, p->v3 = t->v3;
  if (drawn_text_recording) {
    // Noted as a sprite of the animation frame's picture: its texels' block stretched over the quad.
    const u32 frame_addr = psx_addr(frame);
    drawn_sprite_note(psx_addr(CurDispBuf), psx_addr(p), frame_addr, drawn_sprite_of(*p));
    if (drawn_sprite_hides(frame_addr)) return;
  }
  Panel_addPrim(p);
}

void panel_draw_whole_screen(s32 entry) {
  DR_AREA* p = take_prim<DR_AREA>(entry);
  if (!p) return;
  const RECT screen{0, CurDispBuf->draw.clip.y, static_cast<s16>(M3d_ScreenWidth), static_cast<s16>(M3d_ScreenHeight)};
  at::SetDrawArea(p, &screen);
  at::AddPrim(&CurDispBuf->ot[entry], p);
}

void Panel_FindFontAnim() { PanelFontAnim = psx_addr(Spool_FindAnim("Font")); }
