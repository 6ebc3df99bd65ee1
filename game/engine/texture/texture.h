// Level textures: the entries of every loaded region's textures in a 512-bucket hash by
// checksum, their usage counts, their placement and upload into video memory (through the
// packer and the palettes), what a polygon needs of them (corners, CLUT, page, window), the
// freeing of unused ones, and the texture animation packets (named frame lists) of regions.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct tag_S_Pal;

// A texture entry, read in place by the renderer, effects and movies.
struct Texture {
  u8 u0, v0;
  u16 clut;         // CLUT word (a Dreamcast texture: its registry number)
  u8 u1, v1;
  u16 tpage;        // texture-page word; colour mode 3 (0x180) marks a Dreamcast texture
  u8 u2, v2;
  u8 u3, v3;
  u32 window;       // GPU command 0xE2 with its mask and offset
  s16 usage;        // loaded regions that list it
  u8 state;         // bits 0-3: 0 not in video memory, 1 in video memory
  u8 unused19;
  u32 checksum;
  u32 palette;      // tag_S_Pal* (null for Dreamcast textures)
  s16 x, y;         // video-memory rectangle, x in 16-bit words
  u32 next, prev;   // Texture* of its hash bucket
};
ZEPT_OFFSET(Texture, clut, 2);
ZEPT_OFFSET(Texture, tpage, 6);
ZEPT_OFFSET(Texture, u3, 10);
ZEPT_OFFSET(Texture, window, 12);
ZEPT_OFFSET(Texture, usage, 16);
ZEPT_OFFSET(Texture, state, 18);
ZEPT_OFFSET(Texture, checksum, 20);
ZEPT_OFFSET(Texture, palette, 24);
ZEPT_OFFSET(Texture, x, 28);
ZEPT_OFFSET(Texture, next, 32);
ZEPT_SIZE(Texture, 40);

inline constexpr u8 texture_state_mask = 0x0f;
inline constexpr u8 texture_in_vram = 1;
inline constexpr u16 tpage_mode_mask = 0x180;  // both colour-mode bits: a Dreamcast texture
inline bool texture_is_dreamcast(const Texture* t) { return (t->tpage & tpage_mode_mask) == tpage_mode_mask; }

// A texture record of a region file; its pixels follow, row by row.
struct PsxTextureRecord {
  u32 options;           // bit 0: the packer's option 2
  u32 kind;              // texture_kind_*
  u32 palette_checksum;
  u32 index;             // into the region's texture table
  u16 width, height;     // pixels
};
ZEPT_OFFSET(PsxTextureRecord, index, 12);
ZEPT_SIZE(PsxTextureRecord, 20);

inline constexpr u32 texture_kind_4bit = 16;
inline constexpr u32 texture_kind_8bit = 256;
inline constexpr u32 texture_kind_dreamcast = 0x10000;  // nothing else of the record is read

// Bytes of one row of pixels in a texture record: the 8-bit rows are (W + 1) & ~1 bytes, the
// 4-bit ones ((W + 3) / 2) & ~1.
inline u32 texture_row_bytes(u32 kind, u32 width) {
  return kind == texture_kind_8bit ? (width + 1) & ~1u : ((width + 3) / 2) & ~1u;
}

// Textures that are packed with option 2 whatever their record says.
inline constexpr u32 texture_checksum_reflection = 0xCCE0187C;
inline constexpr u32 texture_checksum_option2 = 0x68B7B136;

// A texture animation packet (chunk 69): u32 count, then per animation {char name[8], u32 frame
// count F, F frames of {u32 first word, u32 texture}}.
struct TextureAnimFrame {
  u32 word;
  u32 texture;  // an index in the file; a Texture* once registered
};
ZEPT_SIZE(TextureAnimFrame, 8);
struct TextureAnimHeader {
  char name[8];
  u32 frame_count;
};
ZEPT_SIZE(TextureAnimHeader, 12);

// A node of the list of registered packets.
struct AnimPacketNode {
  u32 packet;  // u32* the packet
  u32 next;    // AnimPacketNode*
};
ZEPT_SIZE(AnimPacketNode, 8);

inline constexpr u32 texture_bucket_count = 512;

PSX_VAR(u32[texture_bucket_count], TextureBuckets, 0x800c01a8);  // Texture* heads
PSX_VAR(s32, TextureWalkBucket, 0x800d23c4);
PSX_VAR(u32, TextureWalkNext, 0x800d23c8);   // Texture*
PSX_VAR(u32, AnimPacketList, 0x800d1efc);    // AnimPacketNode*

// ---- the game's functions -------------------------------------------------------------------

Texture* NewTextureEntry(u32 checksum);
void RemoveTextureEntry(Texture* t);
Texture* Spool_FindTextureEntry(u32 checksum);
void GotoStartOfTextureList();
Texture* NextTexture();
void DecrementTextureUsage(s32 region);
void Spool_RemoveUnusedTextures();
void Spool_LoadTexturesToVRAM(s32 region, s32 defragment);
void PreProcessAnimPacket(const u8* file, u32* packet);
TextureAnimFrame* Spool_FindAnim(const char* name);

inline tag_S_Pal* texture_palette(const Texture* t) { return psx_ptr<tag_S_Pal>(t->palette); }
