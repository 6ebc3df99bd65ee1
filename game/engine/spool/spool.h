// Level streaming: the table of loaded regions (.psx files), the ring of load requests, the
// loader that takes one step per frame, the preparation of a loaded file in place (pointers,
// textures, palettes, video memory, tagged chunks), the two environment slots whose items form
// the world item list, unloading and backups.
//
// A region file (little-endian, offsets from the file's start, loaded whole into one heap block):
//   PsxFileHeader, item_count Items (36 bytes each), u32 model count M and M model offsets,
//   model and chunk data, the chunk list (PsxChunk records ended by the tag 0xffffffff), and
//   behind the end tag: M u32 model checksums; u32 K and K u32 texture checksums; u32 count and
//   PsxPalette16 records; u32 count and PsxPalette256 records; u32 T and T u32 offsets of
//   PsxTextureRecord records (game/engine/texture/texture.h).
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// ---- the region file ------------------------------------------------------------------------

inline constexpr u16 psx_version_dreamcast = 6;  // a file adapted from the Dreamcast edition

struct PsxFileHeader {
  u16 version;
  u16 unused;
  u32 chunk_list;  // offset of the chunk list
  u32 item_count;  // Items follow from +12
};
ZEPT_OFFSET(PsxFileHeader, chunk_list, 4);
ZEPT_OFFSET(PsxFileHeader, item_count, 8);
ZEPT_SIZE(PsxFileHeader, 12);

// A placed instance of a model: the 36-byte item record of a region file, which is also the
// start of every game object's 72 bytes.
struct Item {
  u16 flags;          // 0x01 hidden in view 1, 0x40 hidden in view 2, 0x02 animated, ...
  u16 stamp;          // inquiry stamp of the last line query that ended on it
  s32 pos[3];         // 20.12
  s16 angles[3];      // 4096 per turn
  u16 model;          // model index within its region
  s8 sort_offset_a;
  u8 unused25;
  s8 sort_offset_b;
  u8 region;          // region slot (0..39)
  u32 next;           // Item* of the same list (environment chain, world item list)
  u32 colour;         // 0x00BBGGRR
};
ZEPT_OFFSET(Item, pos, 4);
ZEPT_OFFSET(Item, angles, 16);
ZEPT_OFFSET(Item, model, 22);
ZEPT_OFFSET(Item, region, 27);
ZEPT_OFFSET(Item, next, 28);
ZEPT_OFFSET(Item, colour, 32);
ZEPT_SIZE(Item, 36);

// A model of a region: this header, then vertex_count vertices and normal_count normals of 8
// bytes each, then face_count faces.
struct SModel {
  u16 flags;
  u16 vertex_count;
  u16 normal_count;
  u16 face_count;
  s32 radius;         // bounding sphere, 20.12
  s16 box[3][2];      // x, y, z: maximum then minimum
  s16 lod_distance;   // -1 = the default
  s16 lod_next;       // index of the next coarser model, -1 = none
};
ZEPT_OFFSET(SModel, face_count, 6);
ZEPT_OFFSET(SModel, radius, 8);
ZEPT_OFFSET(SModel, box, 12);
ZEPT_OFFSET(SModel, lod_distance, 24);
ZEPT_SIZE(SModel, 28);

inline constexpr u32 model_vertex_size = 8;  // vertices and normals

// The start of a face record. Faces are a whole number of words (`size`) long; a
// textured one (first word bit 0) holds at +16 an index into its region's texture table, which
// preparation turns into the Texture pointer.
struct SFace {
  u16 flags;
  u16 size;           // in bytes
  u8 vertex[4];
  u32 colour;
  u16 normal;
  u16 collision;
  u32 texture;        // textured faces
};
ZEPT_OFFSET(SFace, colour, 8);
ZEPT_OFFSET(SFace, texture, 16);
ZEPT_SIZE(SFace, 20);

inline constexpr u32 face_textured_bit = 0x1;
// A face record's size in bytes as every walk over a model's faces takes it: a whole number of
// words, at least the 16 bytes of an untextured face. Any other size (a damaged model) is 0 and
// ends the walk there.
inline constexpr u32 smallest_face_bytes = 16;
inline u32 face_record_size(const void* face) {
  const u32 size = static_cast<const SFace*>(face)->size;
  return size >= smallest_face_bytes && size % 4 == 0 ? size : 0;
}

// One tagged chunk: {tag, size, size bytes}; the list ends with the tag chunk_end.
struct PsxChunk {
  u32 tag;
  u32 size;
};
ZEPT_SIZE(PsxChunk, 8);

inline constexpr u32 psx_fourcc(char a, char b, char c, char d) {
  return u32(u8(a)) | u32(u8(b)) << 8 | u32(u8(c)) << 16 | u32(u8(d)) << 24;
}
inline constexpr u32 chunk_wibble = 6;       // wobbling-texture list
inline constexpr u32 chunk_pulse = 7;        // pulsing-colour list
inline constexpr u32 chunk_zone = 10;        // zone grid of an environment
inline constexpr u32 chunk_anims_precomputed = 42;  // animation table of part transforms
inline constexpr u32 chunk_anims = 44;       // compressed animation table
inline constexpr u32 chunk_hierarchy = psx_fourcc('H', 'I', 'E', 'R');
inline constexpr u32 chunk_vertex_colours = psx_fourcc('R', 'G', 'B', 's');
inline constexpr u32 chunk_texture_anims = 69;  // texture animation packet
inline constexpr u32 chunk_end = 0xffffffffu;

// Palette records behind the texture checksums.
struct PsxPalette16 {
  u32 checksum;
  u16 colours[16];
};
ZEPT_SIZE(PsxPalette16, 36);
struct PsxPalette256 {
  u32 checksum;
  u16 colours[256];
};
ZEPT_SIZE(PsxPalette256, 516);

// ---- regions and requests -------------------------------------------------------------------

// A loaded region, read in place by the world renderer and the object code.
struct SpoolRegion {
  char name[9];        // base name, NUL-terminated within 9 bytes (empty = free)
  u8 has_anims;        // a chunk 42 or 44 was found
  u8 processed;
  u8 permanent;        // kept by Spool_ClearAllPSXs
  u32 model_checksums; // u32* behind the chunk list's end tag
  u32 models;          // SModel** (the model count is the word before it)
  u32 data;            // u8* the file's heap block
  u32 anim_table;      // chunk 42 or 44
  u32 hierarchy;       // "HIER"
  u32 hooks;           // written by the world code
  u32 vertex_colours;  // "RGBs"
  u32 wibble_list;     // chunk 6
  u32 pulse_list;      // chunk 7
  u16 part_count;      // written by M3dInit_ParsePSX
  u8 small_parts;      // written by M3dInit_ParsePSX
  u8 texture_data;     // the palettes and texture records are still in memory
  u8 keep;             // keep them after the upload
  u8 unused53[11];
};
ZEPT_OFFSET(SpoolRegion, has_anims, 9);
ZEPT_OFFSET(SpoolRegion, model_checksums, 12);
ZEPT_OFFSET(SpoolRegion, data, 20);
ZEPT_OFFSET(SpoolRegion, anim_table, 24);
ZEPT_OFFSET(SpoolRegion, hooks, 32);
ZEPT_OFFSET(SpoolRegion, pulse_list, 44);
ZEPT_OFFSET(SpoolRegion, part_count, 48);
ZEPT_OFFSET(SpoolRegion, small_parts, 50);
ZEPT_OFFSET(SpoolRegion, texture_data, 51);
ZEPT_OFFSET(SpoolRegion, keep, 52);
ZEPT_SIZE(SpoolRegion, 64);

inline constexpr u32 region_count = 40;
inline constexpr u32 region_name_size = 9;

enum SpoolType : u8 { spool_type_region = 0, spool_type_environment = 1, spool_type_raw = 2 };

struct SpoolRequest {
  char file_name[13];  // base name + ".psx"
  u8 in_use;
  u8 type;             // SpoolType
  u8 region;
  u8 keep;
};
ZEPT_OFFSET(SpoolRequest, in_use, 13);
ZEPT_OFFSET(SpoolRequest, region, 15);
ZEPT_SIZE(SpoolRequest, 17);

inline constexpr u32 request_count = 20;

// Loader states.
enum : s32 { spool_idle = 0, spool_loading = 1, spool_loaded = 2 };

PSX_VAR(SpoolRegion[region_count], SpoolRegions, 0x800bf7a8);
PSX_VAR(SpoolRequest[request_count], SpoolRequests, 0x800bf654);
PSX_VAR(s32, SpoolReadIndex, 0x800d1ef4);
PSX_VAR(s32, SpoolWriteIndex, 0x800d1ef8);
PSX_VAR(s32, SpoolState, 0x800d1f08);
PSX_VAR(s32[2], EnvRegion, 0x800d1ed0);          // region of each environment slot, -1 empty
PSX_VAR(s32, EnvReplaceSlot, 0x800d1ef0);        // slot the next environment replaces when both are full
PSX_VAR(u32[2], EnvModelChecksums, 0x800d1f0c);  // u32* model checksums of each slot's region
PSX_VAR(u32, WorldItemList, 0x800d1eec);         // Item*: environment items, newest first
PSX_VAR(u32[region_count], PSXBackups, 0x800c09a8);  // heap block per region, 0 = none

// ---- the game's functions -------------------------------------------------------------------

void Spool_Init();
s32 Spool_PSX(const char* name, s32 type, s32 keep);
void Spool_Continue();
void Spool_Sync();
s32 Spool_Busy();
void LoadNameExt(const char* name, const char* extension);
s32 Spool_FindRegion(const char* name);
void Spool_ClearPSX(const char* name);
void Spool_ClearAllPSXs();
void ClearRegion(s32 region, s32 remove_unused, s32 keep_record);
void Spool_ClearEnvironmentRegions();
void ProcessNewPSX(s32 region);
void AttachNewEnviro(s32 region);
void DetachOldEnviro(u8 slot);
s32 Spool_GetEnvIndex(s32 region);
u8* Spool_SkipPackets(const u8* file);
s32 Spool_GetModel(u32 checksum, s32 region);
Item* Spool_FindEnviroItem(u32 checksum);
u32 Spool_GetItemModel(const Item* item);
// Whether the item is one of the world item list's (walked no further than its environments'
// item counts).
bool spool_on_world_list(const Item* item);
// Whether the item is one of its region file's 36-byte items (not a game object).
bool spool_region_item(const Item* item);
void PSX_Backup(s32 region);
void PSX_Restore(s32 region);

// The region record of an index, or null for one outside the table (-1, 0xff, ...).
inline SpoolRegion* spool_region(s32 index) {
  return index >= 0 && index < s32(region_count) ? &SpoolRegions[index] : nullptr;
}
// The model of index `index` of a region's table (the count is the word before it), or null
// past its count or for a region without models.
inline SModel* spool_region_model(const SpoolRegion* region, u32 index) {
  const u32* table = region && region->models ? psx_ptr<u32>(region->models) : nullptr;
  if (!table || index >= table[-1]) return nullptr;
  return psx_ptr<SModel>(table[index]);
}
