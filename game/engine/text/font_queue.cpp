// The sprite-font text queue: texts and numbers queued during a logic step and drawn in one
// pass with the small sprite font (frame-rate read-out, camera labels, debug texts).
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/text/text.h"
#include "game/engine/text/text_internal.h"
#include "game/engine/texture/texture.h"
#include "gpu/gte/gte.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/debug/drawn_text.h"
#include "runtime/log/log.h"

namespace {

constexpr u32 QUEUE_TEXT_SLOTS = FONT_QUEUE_SLOTS - 1;  // the last slot holds the end marker only
constexpr u8 FRAME_DASH = 30;                           // '-', and '_' drawn lower
constexpr s32 SPACE_ADVANCE = 5;
constexpr u32 QUAD_BYTES = sizeof(POLY_FT4);

// Holds the sites already logged, so a queue or number buffer that overflows every step gives one
// log line and not one per step.
ReportedSites<4> reported;
void report_once(u32 site, const char* text) {
  if (!reported.contains(site) && reported.add(site)) log_line("text: %s", text);
}

FontQueueSlot* end_slot() { return psx_ptr<FontQueueSlot>(FontQueueEnd); }

// The next queue slot for a text, or null when the queue is full.
FontQueueSlot* take_slot() {
  // FontQueueEnd is the address of the slot holding the end marker, so its distance from the
  // array's start is the number of texts queued. Index 98 is the last accepted: queue() then
  // writes the marker into slot 99.
  const u32 index = (FontQueueEnd - psx_addr(&FontQueue[0])) / sizeof(FontQueueSlot);
  if (index >= QUEUE_TEXT_SLOTS) {
    report_once(1, "the text queue holds 99 texts a step; more are not drawn");
    return nullptr;
  }
  return end_slot();
}

// Overwrites the old end marker and puts a new one in the slot after it, without a bounds check,
// so the slot must come from take_slot(). Just the address of the text is stored: the characters
// must stay valid until Font_Display has run.
void queue(FontQueueSlot* slot, u16 x, u16 y, const char* text, u8 r, u8 g, u8 b, u8 enlarged) {
  slot->end = 0;
  slot->x = static_cast<s16>(x);
  slot->y = static_cast<s16>(y);
  slot->text = psx_addr(text);
  slot->colour = r | static_cast<u32>(g) << 8 | static_cast<u32>(b) << 16 | FontColourCode;
  slot->zero = 0;
  slot->enlarged = enlarged;
  FontQueueSlot* next = slot + 1;
  next->end = 1;
  FontQueueEnd = psx_addr(next);
}

// Walks the pen from left to right, one quadrilateral per visible character. It relies on
// Font_Display having checked CurDispBuf.
void draw_string(const FontQueueSlot& slot) {
  s32 pen = slot.x;
  for (const u8* p = psx_ptr<const u8>(slot.text); *p; ++p) {
    const u8 c = *p;
    // The mask keeps the index inside the 128-entry table, so codes from 128 up share the entries
    // of the lower ones.
    const u8 frame = c == '_' ? FRAME_DASH : FontSmallCharTable[c & 0x7F];
    if (frame == SPRITE_SPACE) {
      pen += SPACE_ADVANCE;
      continue;
    }
    const SpriteFontFrame* f = sprite_frame(FontSmallFrames, frame);
    const TextureBlock* t = f ? sprite_block(f) : nullptr;
    if (!t) continue;
    if (f->width < 4) ++pen;
    // The signed difference also catches a PrimPtr already past the limit; the rest of the string
    // is then dropped.
    if (static_cast<s32>(PrimLimit - PrimPtr) < static_cast<s32>(QUAD_BYTES)) return;
    s32 w = t->u1 - t->u0, h = t->v2 - t->v0;
    u8 u1 = t->u1, u3 = t->u3, v2 = t->v2, v3 = t->v3;
    if (slot.enlarged) {
      // 55/32 is about 1.72: a glyph 16 texels wide becomes 880 >> 5 = 27 pixels. The size is
      // taken before the texture edges are pulled in by one, which keeps the stretched quad off
      // the texels next to the glyph.
      w = (w * 55) >> 5;
      h = (h * 55) >> 5;
      --u1, --u3, --v2, --v3;
    }
    const s32 top = slot.y + (c == '_' ? 5 : frame == FRAME_DASH ? 2 : 0);
    POLY_FT4* q = psx_ptr<POLY_FT4>(PrimPtr);
    PrimPtr += QUAD_BYTES;
    std::memset(q, 0, sizeof *q);
    set_packet_words(q, 9);
    std::memcpy(&q->r0, &slot.colour, 4);
    // Must follow the four-byte colour copy, which also writes this code byte.
    q->code = 0x2C;
    q->x0 = static_cast<s16>(pen), q->y0 = static_cast<s16>(top);
    q->x1 = static_cast<s16>(pen + w), q->y1 = static_cast<s16>(top);
    q->x2 = static_cast<s16>(pen), q->y2 = static_cast<s16>(top + h);
    q->x3 = static_cast<s16>(pen + w), q->y3 = static_cast<s16>(top + h);
    q->u0 = t->u0, q->v0 = t->v0, q->clut = t->clut;
    q->u1 = u1, q->v1 = t->v1, q->tpage = t->tpage;
    q->u2 = t->u2, q->v2 = v2;
    q->u3 = u3, q->v3 = v3;
    at::AddPrim(&CurDispBuf->ot[0], q);
    drawn_text_glyph({q->x0, q->y0, q->x3, q->y3, frame, drawn_packet(q)});
    // Three pixels separate glyphs. The extra one here depends on the drawn width, the one before
    // the glyph on the frame's own width.
    pen += w + 3 + (w < 4 ? 1 : 0);
  }
}

}  // namespace

// "Fontsmll" serves the queue in this file, while "Font" is what the raw measuring functions read.
void Font_Init() {
  FontSmallFrames = psx_addr(Spool_FindAnim("Fontsmll"));
  FontFrames = psx_addr(Spool_FindAnim("Font"));
}

// Needed before anything is queued, and again for each new set of texts: Font_Display leaves the
// queue as it is, so without a reset the old texts would be drawn again and the new ones added
// behind them.
void Font_Reset() {
  FontQueue[0].end = 1;
  FontQueueEnd = psx_addr(&FontQueue[0]);
  FontNumberNext = psx_addr(&FontNumbers[0]);
}

void Font_String(u16 x, u16 y, char* text, u8 r, u8 g, u8 b, u8 enlarged) {
  if (FontQueueSlot* slot = take_slot()) queue(slot, x, y, text, r, g, b, enlarged);
}

// Appends decimal digits and a zero byte at FontNumberNext without checking for room. Leading
// zeros are skipped, but the last digit is written regardless, so 0 gives "0" and -405 gives
// "-405".
void WriteNumber(s32 number) {
  char* out = psx_ptr<char>(FontNumberNext);
  u32 n = static_cast<u32>(number);
  if (number < 0) {
    *out++ = '-';
    // Unsigned negation yields the right magnitude even for -2147483648, which has no positive s32
    // counterpart.
    n = 0u - n;
  }
  bool started = false;
  for (u32 divisor = 1000000000; divisor >= 1; divisor /= 10) {
    const u32 digit = n / divisor;
    n %= divisor;
    if (digit != 0 || started || divisor == 1) {
      *out++ = static_cast<char>('0' + digit);
      started = true;
    }
  }
  *out++ = 0;
  FontNumberNext = psx_addr(out);
}

void Font_Number(u16 x, u16 y, s32 number, u8 r, u8 g, u8 b, u8 enlarged) {
  FontQueueSlot* slot = take_slot();
  if (!slot) return;
  const u32 end = psx_addr(&FontNumbers[0]) + FONT_NUMBER_BYTES;
  // Room for the longest number is required up front because WriteNumber does not check. Returning
  // here leaves the queue unchanged, as the slot is claimed only by queue().
  if (FontNumberNext < psx_addr(&FontNumbers[0]) || end - FontNumberNext < FONT_NUMBER_TEXT_MAX) {
    report_once(2, "the number buffer is full; more numbers are not drawn this step");
    return;
  }
  // Taken before WriteNumber moves the pointer past the new text.
  const u32 text = FontNumberNext;
  WriteNumber(number);
  queue(slot, x, y, psx_ptr<char>(text), r, g, b, enlarged);
}

void Font_Display() {
  if (!CurDispBuf) return;
  const SCamera& camera = SCameras[CurViewport == 1 ? 1 : 0];
  const u32* rotation = reinterpret_cast<const u32*>(&camera.gte_rotation);
  // GTE control registers 0 to 4 hold the rotation matrix and 5 to 7 the translation, which is
  // zeroed here. The quads below are already in screen coordinates and do not go through it.
  for (u32 i = 0; i < 5; ++i) gte_ctc2(i, rotation[i]);
  for (u32 i = 5; i < 8; ++i) gte_ctc2(i, 0);
  for (const FontQueueSlot* slot = &FontQueue[0]; psx_addr(slot) < FontQueueEnd && slot->end != 1; ++slot) {
    if (static_cast<s32>(PrimLimit - PrimPtr) < static_cast<s32>(QUAD_BYTES)) return;
    if (!slot->text) continue;
    // 440/256 is the same ratio as the 55/32 that draw_string applies to enlarged text.
    drawn_text_note(psx_addr(CurDispBuf), PrimPtr, psx_ptr<const char>(slot->text),
                    {"Fontsmll", 0, slot->colour & 0xFFFFFF, static_cast<u16>(slot->enlarged ? 440 : 256), false, false});
    draw_string(*slot);
  }
}
