// The .fnt fonts: loading one into video memory (its glyphs packed as 4-bit textures, its
// palette in a CLUT row), unloading, the slot table, the current font and the text state.
#include <cstring>

#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"
#include "game/engine/palette/palette.h"
#include "game/engine/text/text.h"
#include "game/engine/text/text_internal.h"
#include "gpu/libgpu/libgpu.h"
#include "media/fileio/file_module.h"
#include "runtime/log/log.h"

namespace {

constexpr u32 GLYPH_WIDTH_MAX = 64;    // halfwords: 256 pixels, a texture page
constexpr u32 GLYPH_HEIGHT_MAX = 256;

// Compares as many characters as a slot stores, so a longer name still finds its font; two names
// with the same first 15 characters count as one font.
bool same_name(const char* a, const char* b) { return std::strncmp(a, b, FONT_NAME_CHARS) == 0; }

// The image's glyph headers and bitmaps against its size; a text naming the fault, or null.
const char* image_fault(const u8* image, u32 size) {
  if (size < 4) return "no glyph count";
  const u32 n = psx_ref<u32>(psx_addr(image));
  if (n == 0) return "no glyphs";
  // The first test keeps the subtraction from wrapping, and dividing instead of multiplying n
  // avoids overflow. A 100-byte image, for example, has room for at most (100 - 36) / 16 = 4
  // headers.
  if (size < 4 + FNT_PALETTE_BYTES || n > (size - 4 - FNT_PALETTE_BYTES) / sizeof(FntGlyphHeader))
    return "more glyphs than the file holds";
  const FntGlyphHeader* g = reinterpret_cast<const FntGlyphHeader*>(image + 4);
  u32 at = 4 + n * sizeof(FntGlyphHeader) + FNT_PALETTE_BYTES;
  for (u32 i = 0; i < n; ++i) {
    if (g[i].width == 0 || g[i].width > GLYPH_WIDTH_MAX || g[i].height == 0 || g[i].height > GLYPH_HEIGHT_MAX)
      return "a glyph of no size or larger than a texture page";
    // Bitmap bytes rounded up to a multiple of 4: 3 halfwords by 5 rows is 30 bytes, stored as 32.
    // Mess_LoadFont steps through the bitmaps with the same formula, and the two must stay alike.
    // The size limits above and the check each round keep the sum from overflowing.
    at += (g[i].width * g[i].height * 2 + 3) & ~3u;
    if (at > size) return "bitmaps past the end of the file";
  }
  return nullptr;
}

// The palette in a free 16-colour CLUT row; its CLUT id.
u16 upload_palette(const u8* colours) {
  const s32 x = Pal16X, y = GetFree16Slot() + Pal16Y;
  u8* copy = static_cast<u8*>(at::Mem_NewX(FNT_PALETTE_BYTES, 1, 1));
  std::memcpy(copy, colours, FNT_PALETTE_BYTES);
  const RECT rect{static_cast<s16>(x), static_cast<s16>(y), 16, 1};
  at::LoadImage(&rect, reinterpret_cast<const u32*>(copy));
  at::Mem_Delete(copy);
  return at::GetClut(x, y);
}

// Fills everything in the glyph but its advance, which the loader sets. Widths change unit here:
// the packer is asked for pixels (4 x width), while the upload rectangle and x count video-memory
// halfwords.
void place_glyph(FontGlyph* glyph, const FntGlyphHeader& h, const u8* bitmap, u16 clut) {
  glyph->width = static_cast<s32>(h.width);
  glyph->height = static_cast<s32>(h.height);
  glyph->ascent = static_cast<s32>(h.ascent);
  s32 x = -1, y = -1;
  // A glyph without room does not fail the font. Its x of -1 makes Mess_DrawText move the pen
  // without drawing, and Mess_UnloadFont skip the unpacking.
  if (!Pack_Pack(0, 4 * glyph->width, glyph->height, &x, &y, 4, 0, 0)) {
    log_line("text: no room in video memory for a %dx%d glyph; it is not drawn", 4 * glyph->width, glyph->height);
    glyph->x = glyph->y = -1;
    glyph->block = TextureBlock{};
    glyph->block.clut = clut;  // glyph 0's names the palette row that unloading gives back
    return;
  }
  const RECT rect{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(glyph->width), static_cast<s16>(glyph->height)};
  at::LoadImage(&rect, reinterpret_cast<const u32*>(bitmap));
  // Waits for the transfer, since the bitmap lies inside the file image that Mess_LoadFont frees
  // after the last glyph.
  at::DrawSync(0);
  glyph->x = x;
  glyph->y = y;
  TextureBlock& b = glyph->block;
  // The cast leaves the texel column within the 256-texel page: x = 330 halfwords is 1320 texels,
  // which becomes 40.
  b.u0 = static_cast<u8>(x * 4);
  b.v0 = static_cast<u8>(y);
  b.u1 = static_cast<u8>(b.u0 + 4 * glyph->width);
  b.v1 = b.v0;
  b.u2 = b.u0;
  b.v2 = static_cast<u8>(b.v0 + glyph->height);
  b.u3 = b.u1;
  b.v3 = b.v2;
  b.clut = clut;
  // 4-bit colour with blend mode 0; the drawing code replaces the blend bits where it needs adding
  // or subtracting.
  b.tpage = at::GetTPage(0, 0, x, y);
}

}  // namespace

// Null for an index outside the table and for a slot whose font was unloaded, so callers have one
// test for "no font".
FontSlot* current_font_slot() {
  if (CurrentFont < 0 || CurrentFont >= static_cast<s32>(FONT_SLOTS)) return nullptr;
  FontSlot* s = &FontSlots[CurrentFont];
  return s->glyphs ? s : nullptr;
}

// Reads the file into a heap block and hands that block to the overload below, which frees it.
s32 Mess_LoadFont(char* file_name, s32 gap, s32 shadow, s32 advance) {
  const s32 size = at::FileIO_Open(file_name);
  char* image = static_cast<char*>(at::Mem_NewX(static_cast<u32>(size), 1, 1));
  at::FileIO_Load(image);
  at::FileIO_Sync();
  return Mess_LoadFont(file_name, image, gap, shadow, advance);
}

// Returns the slot now current, or -1 if the image is null or damaged. The image must be the start
// of a heap block, since its size is read from the heap, and it is freed whether the font is
// loaded, damaged or already resident; the caller must not touch it again. For a resident font the
// gap, shadow and advance arguments are ignored.
s32 Mess_LoadFont(char* name, char* image, s32 gap, s32 shadow, s32 advance) {
  UseFntFonts = 1;
  // A font of that name already resident is used again.
  s32 free_slot = -1;
  const s32 used = FontSlotsUsed < static_cast<s32>(FONT_SLOTS) ? FontSlotsUsed : static_cast<s32>(FONT_SLOTS);
  for (s32 i = 0; i < used; ++i) {
    if (!FontSlots[i].glyphs) {
      // The search goes on, as the name may still turn up in a later slot; of several free slots
      // the highest is taken.
      free_slot = i;
      continue;
    }
    if (same_name(FontSlots[i].name, name)) {
      at::Mem_Delete(image);
      CurrentFont = i;
      return i;
    }
  }
  if (!image) {
    // A file set that no longer holds the font hands over nothing.
    log_line("text: font %s has no image; it is not loaded", name);
    return -1;
  }
  const u8* file = reinterpret_cast<const u8*>(image);
  if (const char* fault = image_fault(file, block_size(block_of(image)))) {
    log_line("text: font %s is damaged (%s); it is not loaded", name, fault);
    at::Mem_Delete(image);
    return -1;
  }
  s32 index = free_slot;
  if (index < 0) {
    if (used >= static_cast<s32>(FONT_SLOTS))
      fatal_error("text: all %u font slots are in use, so %s cannot be loaded", FONT_SLOTS, name);
    index = used;
    FontSlotsUsed = used + 1;
  }
  // Both options are set around the packing of the glyphs and cleared once the font is complete.
  PackOptionA = PackOptionB = 1;

  FontSlot& slot = FontSlots[index];
  const u32 n = psx_ref<u32>(psx_addr(file));
  slot.count = static_cast<s32>(n);
  std::memset(slot.name, 0, sizeof slot.name);
  // At most 15 characters go into the 16 cleared bytes, so the name stays zero-terminated.
  std::strncpy(slot.name, name, FONT_NAME_CHARS);
  const FntGlyphHeader* headers = reinterpret_cast<const FntGlyphHeader*>(file + 4);
  const u8* palette = file + 4 + n * sizeof(FntGlyphHeader);
  const u16 clut = upload_palette(palette);

  FontGlyph* glyphs = static_cast<FontGlyph*>(at::Mem_NewX(n * sizeof(FontGlyph), 0, 1));
  slot.glyphs = psx_addr(glyphs);
  slot.scale = 256;
  const u8* bitmap = palette + FNT_PALETTE_BYTES;
  for (u32 i = 0; i < n; ++i) {
    place_glyph(&glyphs[i], headers[i], bitmap, clut);
    bitmap += (headers[i].width * headers[i].height * 2 + 3) & ~3u;
    // The header's advance with -1; with 0 every glyph takes glyph 0's.
    if (advance == -1 || (advance == 0 && i == 0))
      glyphs[i].advance = static_cast<s32>(headers[i].advance);
    else if (advance == 0)
      glyphs[i].advance = glyphs[0].advance;
    else
      glyphs[i].advance = advance;
  }
  at::Mem_Delete(image);
  // With -1 the spacing follows glyph 0, whose width is in halfwords. For a width of 8 (32 pixels)
  // the shadow is 4 pixels and the gap 2; the space is 8 * 28 / 10 = 22, about 0.7 of the glyph.
  slot.shadow = static_cast<u8>(shadow == -1 ? glyphs[0].width >> 1 : shadow);
  slot.gap = gap == -1 ? glyphs[0].width >> 2 : gap;
  slot.space = glyphs[0].width * 28 / 10;

  PackOptionA = PackOptionB = 0;
  CurrentFont = index;
  return index;
}

// Gives back the video memory, the palette row and the glyph array, in that order because the
// first two are read from the array. CurrentFont keeps its value, so no font is current until
// another is chosen or loaded into this slot.
void Mess_UnloadFont() {
  FontSlot* slot = current_font_slot();
  if (!slot) return;
  FontGlyph* glyphs = psx_ptr<FontGlyph>(slot->glyphs);
  for (s32 i = 0; i < slot->count; ++i)
    if (glyphs[i].x >= 0) Pack_Unpack(static_cast<s16>(glyphs[i].x), static_cast<s16>(glyphs[i].y));
  // The glyphs share one palette row, so it is released once.
  Free16Slot(glyphs[0].block.clut);
  at::Mem_Delete(glyphs);
  slot->glyphs = 0;
  // Unloading the top slot also drops free slots below it: with slots 0 and 2 occupied, unloading
  // 2 lowers the count from 3 to 1. Unloading a lower one leaves a hole that Mess_LoadFont can
  // fill.
  if (CurrentFont == FontSlotsUsed - 1) {
    s32 used = 0;
    for (s32 i = 0; i < static_cast<s32>(FONT_SLOTS); ++i)
      if (FontSlots[i].glyphs) used = i + 1;
    FontSlotsUsed = used;
  }
}

void Mess_UnloadAllFonts() {
  // Covers the whole table because FontSlotsUsed can shrink while fonts are being unloaded.
  for (s32 i = 0; i < static_cast<s32>(FONT_SLOTS); ++i) {
    if (!FontSlots[i].glyphs) continue;
    CurrentFont = i;
    Mess_UnloadFont();
  }
}

void Mess_SetCurrentFont(char* name) {
  const s32 used = FontSlotsUsed < static_cast<s32>(FONT_SLOTS) ? FontSlotsUsed : static_cast<s32>(FONT_SLOTS);
  for (s32 i = 0; i < used; ++i)
    if (same_name(FontSlots[i].name, name)) {
      CurrentFont = i;
      return;
    }
  CurrentFont = FontSlotsUsed;  // a slot without a font: nothing is drawn with it
}

void Mess_SetCurrentFontSlot(s32 slot) { CurrentFont = slot; }

void Mess_SetFontOffset(u8 offset) {
  if (FontSlot* s = current_font_slot()) s->shadow = offset;
}

// This and Mess_SetScale call each other, but both test UseFntFonts, so a call is passed on at
// most once: to the current slot's scale, or to TextScale. With .fnt fonts in use and none
// current, the scale is dropped.
void Mess_SetFontScale(u32 scale) {
  if (!UseFntFonts) {
    Mess_SetScale(static_cast<s32>(scale));
    return;
  }
  if (FontSlot* s = current_font_slot()) s->scale = static_cast<u16>(scale);
}

u32 Mess_GetFontScale() {
  const FontSlot* s = current_font_slot();
  return UseFntFonts && s ? s->scale : 0;
}

void Mess_SetScale(s32 scale) {
  if (UseFntFonts)
    Mess_SetFontScale(static_cast<u32>(scale));
  else
    TextScale = static_cast<u16>(scale);
}

s32 Mess_GetScale() { return UseFntFonts ? static_cast<s32>(Mess_GetFontScale()) : TextScale; }

void Mess_SetNewFont(u8 on) { UseFntFonts = on; }
void Mess_SetTextJustify(u8 justify) { TextJustify = justify; }
// Red is in the lowest byte: (255, 128, 0) opaque gives 0x2C0080FF. Mess_DrawText uses the colour
// bytes only and picks its own primitive code.
void Mess_SetRGB(u8 r, u8 g, u8 b, s32 semi_transparent) {
  TextColour = static_cast<u32>(b) << 16 | static_cast<u32>(g) << 8 | r | (semi_transparent ? 0x2Eu : 0x2Cu) << 24;
}
void Mess_SetOTLayer(u16 layer) { TextOTLayer = layer; }
