// The CLUT areas and their rows, palette records by checksum and their upload.
#include "game/engine/palette/palette.h"

#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/log/log.h"

namespace {

tag_S_Pal* pal(u32 address) { return psx_ptr<tag_S_Pal>(address); }

// The x position counts in steps of 16 words in the low 6 bits, with y above them: x 512, y 10
// gives 640 + 32 = 672.
u16 clut_word(s32 x, s32 y) { return u16((y << 6) | ((x >> 4) & 63)); }

// Takes the lowest free row and marks it used at once; running out is a fatal error, so callers do
// not check the result.
s32 take_row(u8* free_rows, u32 first, u32 rows, u32 colours) {
  for (u32 r = first; r < rows; ++r) {
    if (free_rows[r]) {
      free_rows[r] = 0;
      return s32(r);
    }
  }
  fatal_error("palettes: all %u rows of %u-colour palettes are taken; the level holds more palettes than there is room for",
              rows - first, colours);
}

// Finds the row by rebuilding each row's CLUT word; a word that matches none changes nothing.
void free_row(u8* free_rows, u32 rows, s32 x, s32 y, u16 clut) {
  for (u32 r = 0; r < rows; ++r) {
    if (clut_word(x, y + s32(r)) == clut) {
      free_rows[r] = 1;
      return;
    }
  }
}

}  // namespace

void Pal_Init() {
  PalList = 0;
  s32 x, y;
  // The packer must be set up before this. Owner -1 is stored as 0xff, reserved, and at depth 16 a
  // colour takes one word, so each line holds one palette.
  Pack_Pack(-1, 256, 75, &x, &y, 16, 0, 0);
  Pal256X = x;
  Pal256Y = y;
  Pack_Pack(-1, 16, 256, &x, &y, 16, 0, 0);
  Pal16X = x;
  Pal16Y = y;
  for (u32 r = 0; r < pal16_rows; ++r) Pal16Free[r] = 1;
  // Row 0 starts out taken, in step with GetFree256Slot, which searches from row 1.
  for (u32 r = 0; r < pal256_rows; ++r) Pal256Free[r] = r != 0;
}

tag_S_Pal* NewPaletteEntry(u32 checksum) {
  tag_S_Pal* p = static_cast<tag_S_Pal*>(at::Mem_NewX(sizeof(tag_S_Pal), 0, 1));
  *p = tag_S_Pal{};
  p->checksum = checksum;
  p->next = PalList;
  if (PalList) pal(PalList)->prev = psx_addr(p);
  PalList = psx_addr(p);
  return p;
}

void RemovePaletteEntry(tag_S_Pal* p) {
  if (p->prev)
    pal(p->prev)->next = p->next;
  else
    PalList = p->next;
  if (p->next) pal(p->next)->prev = p->prev;
  at::Mem_Delete(p);
}

// New entries go in at the head, so of two with the same checksum the newer is found.
tag_S_Pal* Pal_FindPaletteEntry(u32 checksum) {
  for (u32 at = PalList; at; at = pal(at)->next)
    if (pal(at)->checksum == checksum) return pal(at);
  return nullptr;
}

void Pal_RemoveUnusedPalettes() {
  for (u32 at = PalList; at;) {
    tag_S_Pal* p = pal(at);
    // Read before the record is freed below.
    at = p->next;
    if (p->usage != 0) continue;
    // The row is given back first, because the CLUT word that identifies it is lost with the
    // record.
    if (p->flags & pal_16) Free16Slot(p->clut);
    if (p->flags & pal_256) Free256Slot(p->clut);
    RemovePaletteEntry(p);
  }
}

// Rewrites the caller's colours in place and does not look for an existing entry with this
// checksum. Usage is not raised here, and Pal_RemoveUnusedPalettes drops entries whose usage is 0.
tag_S_Pal* Pal_LoadPalette(u32 checksum, u16* colours, u8 flags) {
  tag_S_Pal* p = NewPaletteEntry(checksum);
  p->flags = flags;
  bool small = flags & pal_16;
  u32 n = small ? 16 : 256;
  // The transparency key: 0x7C1F becomes transparent; behind the first key every other colour
  // is opaque; before it only black is made opaque. Without a key every colour is opaque.
  bool keyed = false;
  for (u32 i = 0; i < n; ++i) {
    // The top bit is ignored in the comparison. As an example, 0, 0x7C1F, 0x1234 become 0x8000, 0,
    // 0x9234.
    if ((colours[i] & 0x7fff) == pal_key_colour) {
      colours[i] = 0;
      keyed = true;
    } else if (keyed) {
      colours[i] |= 0x8000;
    } else if (colours[i] == 0) {
      colours[i] = 0x8000;
    }
  }
  // Whether a key exists is known only after the whole palette has been read, hence the second
  // pass.
  if (!keyed)
    for (u32 i = 0; i < n; ++i) colours[i] |= 0x8000;
  s32 row = small ? GetFree16Slot() : GetFree256Slot();
  s32 x = small ? Pal16X : Pal256X;
  s32 y = (small ? Pal16Y : Pal256Y) + row;
  p->row = u8(row);
  p->clut = clut_word(x, y);
  RECT rect{s16(x), s16(y), s16(n), 1};
  at::LoadImage(&rect, reinterpret_cast<const u32*>(colours));
  p->in_vram = 1;
  return p;
}

s32 GetFree16Slot() { return take_row(Pal16Free, 0, pal16_rows, 16); }
s32 GetFree256Slot() { return take_row(Pal256Free, 1, pal256_rows, 256); }

void Free16Slot(u16 clut) { free_row(Pal16Free, pal16_rows, Pal16X, Pal16Y, clut); }
void Free256Slot(u16 clut) { free_row(Pal256Free, pal256_rows, Pal256X, Pal256Y, clut); }

// Returns pal256_rows, one past the last row, when no row matches, so check the result before
// using it as an index.
s32 Get256SlotNumber(u16 clut) {
  for (u32 r = 0; r < pal256_rows; ++r)
    if (clut_word(Pal256X, Pal256Y + s32(r)) == clut) return s32(r);
  return s32(pal256_rows);
}
