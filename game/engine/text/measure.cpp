// Characters to glyphs and control codes, and the widths and heights of texts in the current
// font or the built-in sprite font.
#include "game/engine/text/text.h"
#include "game/engine/text/text_internal.h"

namespace {

// Table values from here up are control codes, not frames, and each counts 10 units before
// scaling.
constexpr s32 RAW_CONTROL_FIRST = 250;
constexpr s32 RAW_CONTROL_ADVANCE = 10;
constexpr s32 RAW_GLYPH_GAP = 3;

// Glyph order of a full font: 26 letters shared by both cases, ten digits, then punctuation from
// 36. '7' gives 26 + 7 = 33.
s32 full_font_index(u8 c, s32 n) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= '0' && c <= '9') return 26 + (c - '0');
  switch (c) {
    // Index 44 exists only with 45 glyphs or more; smaller fonts use 36, which also stands in for
    // unknown characters.
    case '\'': return n < 45 ? 36 : 44;
    case '!': return 37;
    case ':': return 38;
    case '.': return 39;
    case ',': return 40;
    case '-':
    case '_': return 41;
    case '%': return 42;
    case '+': return 43;
    case '#': return 45;
    case '"': return 46;
    case '&': return 47;
    case '@': return 48;
    case ' ': return CHAR_SPACE;
    case '^': return CHAR_SCALE;
    case '>': return CHAR_GREY;
    case '}': return CHAR_ORANGE;
    case ']': return CHAR_BLUE;
    case '<':
    case '[':
    case '{': return CHAR_RESTORE;
    default: return 36;
  }
}

template <class Fn>
void for_each_glyph(const FontSlot* slot, const char* text, Fn fn) {
  for (const char* p = text; *p; ++p)
    if (const FontGlyph* g = font_glyph(slot, GetCharIndex(*p))) fn(*g);
}

}  // namespace

s32 GetCharIndex(char c) {
  const u8 ch = static_cast<u8>(c);
  const s32 n = CurrentFont >= 0 && CurrentFont < static_cast<s32>(FONT_SLOTS) ? FontSlots[CurrentFont].count : 0;
  if (n > static_cast<s32>(FONT_DIGIT_GLYPHS)) return full_font_index(ch, n);
  // A digit font has no control codes or spaces: whatever is neither a digit nor a colon becomes
  // glyph 0.
  if (ch >= '0' && ch <= '9') return ch - '0';
  return ch == ':' ? 10 : 0;
}

// Each character is scaled and truncated separately, as Mess_DrawText does when it steps the pen
// back from the right end. Three characters of 17 units at scale 300 measure 3 x 19 = 57, where
// scaling their sum would give 59.
s32 Mess_TextWidth(const char* text) {
  if (!UseFntFonts) return Mess_TextWidthRaw(text);
  const FontSlot* slot = current_font_slot();
  if (!slot) return 0;
  s32 width = 0;
  for (const char* p = text; *p; ++p) {
    const s32 index = GetCharIndex(*p);
    // The colour and scale codes take no width. CHAR_SPACE lies just above them and falls through
    // to the space width.
    if (index >= CHAR_SCALE && index < CHAR_SPACE) continue;
    const FontGlyph* g = font_glyph(slot, index);
    width += ((g ? slot->gap + g->advance : slot->space + slot->gap) * slot->scale) >> 8;
  }
  return width;
}

s32 Mess_TextHeightAboveBaseline(const char* text) {
  const FontSlot* slot = current_font_slot();
  if (!slot) return 0;
  s32 most = 0;
  for_each_glyph(slot, text, [&](const FontGlyph& g) {
    const s32 h = (g.ascent * slot->scale) >> 8;
    if (h > most) most = h;
  });
  return most;
}

// Starting from 0 means glyphs that end above the baseline add nothing.
s32 Mess_TextHeightBelowBaseline(const char* text) {
  if (!UseFntFonts) return Mess_TextHeightBelowBaselineRaw(text);
  const FontSlot* slot = current_font_slot();
  if (!slot) return 0;
  s32 most = 0;
  for_each_glyph(slot, text, [&](const FontGlyph& g) {
    const s32 h = ((g.height - g.ascent) * slot->scale) >> 8;
    if (h > most) most = h;
  });
  return most;
}

s32 Mess_TextHeight(const char* text) {
  if (!UseFntFonts) return Mess_TextHeight2(text);
  // The two maxima may come from different glyphs, so the result can exceed the height of the
  // tallest single glyph.
  return Mess_TextHeightAboveBaseline(text) + Mess_TextHeightBelowBaseline(text);
}

s32 Mess_TextWidthRaw(const char* text) {
  s32 sum = 0, glyphs = 0;
  for (const char* p = text; *p; ++p) {
    const s32 frame = FontCharTable[static_cast<u8>(*p)];
    if (frame >= RAW_CONTROL_FIRST) {
      sum += RAW_CONTROL_ADVANCE;
      continue;
    }
    ++glyphs;
    if (const SpriteFontFrame* f = sprite_frame(FontFrames, static_cast<u32>(frame))) sum += f->width + f->x_offset;
  }
  // Only the frame widths and control advances are scaled, not the gaps: two glyphs summing to 20
  // at scale 512 give 6 + 40 = 46.
  return RAW_GLYPH_GAP * glyphs + ((sum * TextScale) >> 8);
}

s32 Mess_TextHeight2(const char* text) {
  s32 most = 0;
  for (const char* p = text; *p; ++p) {
    const s32 frame = FontCharTable[static_cast<u8>(*p)];
    if (frame >= RAW_CONTROL_FIRST) continue;
    const SpriteFontFrame* f = sprite_frame(FontFrames, static_cast<u32>(frame));
    if (f && f->height > most) most = f->height;
  }
  return (most * TextScale) >> 8;
}

s32 Mess_TextHeightBelowBaselineRaw(const char*) { return 0; }
