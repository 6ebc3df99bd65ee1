// Palettes and CLUT rows: two CLUT areas reserved in video memory at every restart (16-colour
// rows and 256-colour rows), their free rows, the palettes of region files known by checksum
// and uploaded after the game's transparency key, their usage by textures, and the freeing of
// unused ones. Fonts, bitmap pictures and the front end take and give back rows directly.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct tag_S_Pal {
  u16 clut;       // CLUT word: (y << 6) | ((x >> 4) & 63)
  u8 row;
  u8 flags;       // pal_16 / pal_256
  s16 usage;      // textures in video memory that use it
  u8 in_vram;
  u8 unused7;
  u32 checksum;
  u32 unused12;
  u32 next, prev; // tag_S_Pal*
};
ZEPT_OFFSET(tag_S_Pal, usage, 4);
ZEPT_OFFSET(tag_S_Pal, in_vram, 6);
ZEPT_OFFSET(tag_S_Pal, checksum, 8);
ZEPT_OFFSET(tag_S_Pal, next, 16);
ZEPT_OFFSET(tag_S_Pal, prev, 20);
ZEPT_SIZE(tag_S_Pal, 24);

inline constexpr u8 pal_16 = 1;
inline constexpr u8 pal_256 = 2;
inline constexpr u32 pal16_rows = 256;
inline constexpr u32 pal256_rows = 75;
inline constexpr u16 pal_key_colour = 0x7C1F;  // full red and blue: transparent

PSX_VAR(u32, PalList, 0x800d1a80);  // tag_S_Pal*, newest first
PSX_VAR(s32, Pal16X, 0x800d1a84);
PSX_VAR(s32, Pal16Y, 0x800d1a88);
PSX_VAR(s32, Pal256X, 0x800d1a8c);
PSX_VAR(s32, Pal256Y, 0x800d1a90);
PSX_VAR(u8[pal16_rows], Pal16Free, 0x800d2a10);    // 1 free, 0 taken
PSX_VAR(u8[pal256_rows], Pal256Free, 0x800d2b10);  // 1 free, 0 taken; row 0 reserved

void Pal_Init();
tag_S_Pal* NewPaletteEntry(u32 checksum);
void RemovePaletteEntry(tag_S_Pal* pal);
tag_S_Pal* Pal_FindPaletteEntry(u32 checksum);
void Pal_RemoveUnusedPalettes();
tag_S_Pal* Pal_LoadPalette(u32 checksum, u16* colours, u8 flags);
s32 GetFree16Slot();
s32 GetFree256Slot();
void Free16Slot(u16 clut);
void Free256Slot(u16 clut);
s32 Get256SlotNumber(u16 clut);
