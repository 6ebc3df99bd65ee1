// Drawing a text in the current font: characters from the last to the first, colour spans and
// scale toggles from control characters, falling characters, three quadrilaterals per glyph.
#include <cstring>
#include <initializer_list>

#include "game/engine/display/display.h"
#include "game/engine/text/text.h"
#include "game/engine/text/text_internal.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/debug/drawn_text.h"

namespace {

constexpr u16 TPAGE_BLEND_MASK = 0x60;
constexpr u16 TPAGE_BLEND_ADD = 0x20;       // semi-transparency mode 1
constexpr u16 TPAGE_BLEND_SUBTRACT = 0x40;  // mode 2
constexpr u8 SHADOW_GREY = 0x80;

struct Quad {
  s16 left, top, right, bottom;
};

struct GlyphPrims {
  POLY_GT4 glyph;    // A: the coloured glyph
  POLY_FT4 shadow;   // B: the darkening copy shifted down and right
  POLY_FT4 shade;    // C: the darkening copy at the glyph's own place
};
static_assert(sizeof(GlyphPrims) == TEXT_GLYPH_PRIM_BYTES);

template <class P>
void set_corners(P& p, const Quad& q, const TextureBlock& t) {
  p.x0 = q.left, p.y0 = q.top;
  p.x1 = q.right, p.y1 = q.top;
  p.x2 = q.left, p.y2 = q.bottom;
  p.x3 = q.right, p.y3 = q.bottom;
  p.u0 = t.u0, p.v0 = t.v0, p.clut = t.clut;
  p.u1 = t.u1, p.v1 = t.v1;
  p.u2 = t.u2, p.v2 = t.v2;
  p.u3 = t.u3, p.v3 = t.v3;
}

void darkening(POLY_FT4& p, const Quad& q, const TextureBlock& t) {
  std::memset(&p, 0, sizeof p);
  set_packet_words(&p, 9);
  p.r0 = p.g0 = p.b0 = SHADOW_GREY;
  p.code = 0x2E;
  set_corners(p, q, t);
  p.tpage = static_cast<u16>((t.tpage & ~TPAGE_BLEND_MASK) | TPAGE_BLEND_SUBTRACT);
}

// Returns the packet of the letter (drawn last of the three).
const void* emit_glyph(const Quad& q, s32 d, const TextureBlock& t, bool opaque, bool panel) {
  GlyphPrims* p = psx_ptr<GlyphPrims>(PrimPtr);
  PrimPtr += sizeof(GlyphPrims);
  POLY_GT4& a = p->glyph;
  std::memset(&a, 0, sizeof a);
  set_packet_words(&a, 12);
  const u32 colour = TextColour & 0xFFFFFF;
  for (u8* rgb : {&a.r0, &a.r1, &a.r2, &a.r3}) {
    rgb[0] = static_cast<u8>(colour), rgb[1] = static_cast<u8>(colour >> 8), rgb[2] = static_cast<u8>(colour >> 16);
  }
  a.code = opaque ? 0x3C : 0x3E;
  set_corners(a, q, t);
  a.tpage = opaque ? t.tpage : static_cast<u16>((t.tpage & ~TPAGE_BLEND_MASK) | TPAGE_BLEND_ADD);
  const Quad shifted{static_cast<s16>(q.left + d), static_cast<s16>(q.top + d), static_cast<s16>(q.right + d),
                     static_cast<s16>(q.bottom + d)};
  darkening(p->shadow, shifted, t);
  darkening(p->shade, q, t);
  // Linked A, C, B at the head, so that the GPU draws B, then C, then A.
  void* order[3] = {&p->glyph, &p->shade, &p->shadow};
  for (void* prim : order) {
    if (panel)
      Panel_addPrim(prim);
    else if (TextOTLayer < DB_OT_ENTRIES)
      at::AddPrim(&CurDispBuf->ot[TextOTLayer], prim);
  }
  return &p->glyph;
}

bool prim_room(u32 bytes) { return static_cast<s32>(PrimLimit - PrimPtr) >= static_cast<s32>(bytes); }

// For the test of a screen check: a draw area linked where the text's glyphs are, so that the
// GPU draws it before (`corner`: one pixel in the corner of the buffer) or after them (the
// buffer's whole area again).
void link_draw_area(bool corner, bool panel) {
  if (!prim_room(sizeof(DR_AREA))) return;
  DR_AREA* area = psx_ptr<DR_AREA>(PrimPtr);
  PrimPtr += sizeof(DR_AREA);
  const RECT& whole = CurDispBuf->area;
  const RECT pixel{whole.x, whole.y, 1, 1};
  at::SetDrawArea(area, corner ? &pixel : &whole);
  if (panel)
    Panel_addPrim(area);
  else if (TextOTLayer < DB_OT_ENTRIES)
    at::AddPrim(&CurDispBuf->ot[TextOTLayer], area);
}

}  // namespace

s32 Mess_DrawText(s32 x, s32 y, const char* text, s32 opaque, u32, s32, bool panel) {
  const s32 width = Mess_TextWidth(text);
  const s32 scale_at_start = Mess_GetScale();
  const s32 justify = TextJustify == TEXT_CENTRE ? -width / 2 : TextJustify == TEXT_RIGHT ? -width : 0;
  const s32 n = static_cast<s32>(std::strlen(text));
  FallingTextEffect* effect = CurrentFallingText ? psx_ptr<FallingTextEffect>(CurrentFallingText) : nullptr;
  if (effect) effect->falling = static_cast<s16>(n);
  FontSlot* slot = current_font_slot();
  if (n == 0 || !slot || !CurDispBuf) return width;
  bool hidden = false, clipped = false;
  if (drawn_text_recording) {
    DrawnTextStyle style{{}, slot->count, TextColour & 0xFFFFFF, slot->scale, effect != nullptr, panel,
                         static_cast<s16>((slot->shadow * slot->scale) >> 8), opaque == 0};
    std::memcpy(style.font, slot->name, sizeof style.font - 1);
    drawn_text_note(psx_addr(CurDispBuf), PrimPtr, text, style);
    hidden = drawn_text_hides(text);
    clipped = drawn_text_clips(text);
    if (clipped) link_draw_area(false, panel);  // linked first at the head: drawn after the glyphs
  }

  const s32 d = (slot->shadow * slot->scale) >> 8;
  s32 pen = x + justify + width;
  bool toggle = true;
  for (s32 i = n; i >= 1; --i) {
    s32 baseline = y;
    if (effect) {
      const s32 delay = effect->delay[i & 31];
      if (delay < 0) {
        baseline = y + delay * delay;
        if (baseline >= effect->bottom) {
          baseline = effect->bottom;
          --effect->falling;
        }
      }
    }
    const s32 index = GetCharIndex(text[i - 1]);
    switch (index) {
      case CHAR_SCALE:
        Mess_SetScale(toggle ? 256 : scale_at_start);
        toggle = !toggle;
        continue;
      case CHAR_GREY:
      case CHAR_ORANGE:
      case CHAR_BLUE:
        if (!effect) {
          SavedTextColour = TextColour;
          if (index == CHAR_GREY) Mess_SetRGB(64, 64, 64, 0);
          if (index == CHAR_ORANGE) Mess_SetRGB(255, 128, 0, 0);
          if (index == CHAR_BLUE) Mess_SetRGB(0, 128, 255, 0);
        }
        continue;
      case CHAR_RESTORE:
        if (!effect) TextColour = SavedTextColour;
        continue;
      default:
        break;
    }
    const FontGlyph* g = font_glyph(slot, index);
    if (!g) {  // a space, or a glyph the font does not have
      pen -= ((slot->space + slot->gap) * slot->scale) >> 8;
      continue;
    }
    if (!prim_room(TEXT_GLYPH_PRIM_BYTES)) break;
    pen -= ((slot->gap + g->advance) * slot->scale) >> 8;
    if (g->x < 0) continue;  // no room in video memory for this glyph
    Quad q;
    q.left = static_cast<s16>(pen);
    q.right = static_cast<s16>(pen + ((4 * g->width * slot->scale) >> 8));
    q.top = static_cast<s16>(baseline - ((g->ascent * slot->scale) >> 8));
    q.bottom = static_cast<s16>(q.top + ((g->height * slot->scale) >> 8));
    TextureBlock t = g->block;
    if (slot->scale > 256) {
      --t.u1, --t.u3;
      --t.v2, --t.v3;
    }
    if (effect) {
      if (q.top > effect->clip)
        q.bottom = q.top;
      else if (q.bottom > effect->clip)
        q.bottom = static_cast<s16>(effect->clip);
    }
    const void* packet = hidden ? nullptr : emit_glyph(q, d, t, opaque != 0, panel);
    drawn_text_glyph({q.left, q.top, q.right, q.bottom, index, drawn_packet(packet)});
  }
  if (clipped) link_draw_area(true, panel);
  return width;
}

s32 Mess_DrawPanelText(s32 x, s32 y, const char* text, s32 opaque, u32 unused1, s32 unused2) {
  return Mess_DrawText(x, y, text, opaque, unused1, unused2, true);
}
