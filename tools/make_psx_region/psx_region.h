// Writers of the level formats the streaming code reads: region files (.psx) with their items,
// models and faces, textures, palettes and tagged chunks (zone grids, hierarchies, vertex
// colours, texture animation packets, compressed and precomputed animations), and 8-bit BMP
// pictures. A level is described in code and written in the game's layout:
//
//   psx_region::Region r;
//   r.textures.push_back(psx_region::checker_texture(psx_region::checksum_of("brick"), 256, 32, 32, pal));
//   r.palettes.push_back(psx_region::gradient_palette(pal, 256));
//   r.models.push_back(psx_region::box_model(psx_region::checksum_of("floor"), 100, 10, 100, 0));
//   r.items.push_back({.model = 0});
//   std::string file = psx_region::write_region(r);
//
// The same writers build the tests' fixtures and the synthetic game's level, and tell what the
// loader must make of them (the colours a texture shows once uploaded).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "runtime/core/types.h"

namespace psx_region {

using Bytes = std::string;

// A made-up checksum for a name (the game's own names are checksums of its art's names).
u32 checksum_of(const char* name);

// ---- models ---------------------------------------------------------------------------------

struct Vertex {
  s16 x = 0, y = 0, z = 0;  // whole units, y down
  u16 flags = 0;
};

struct Face {
  u16 flags = 0;                // face flags as the file stores them (a textured face gets 0x3 as
                                // well): 0x80 is stored inverted while 0x40 is clear, so 0 is an
                                // opaque face once the renderer has fixed the region up
  std::array<u8, 4> corners{0, 1, 2, 2};
  u32 colour = 0x00808080;
  u16 normal = 0;
  u16 collision = 0;
  s32 texture = -1;             // index into Region::textures: a textured face
  std::array<u16, 4> uv{};      // u + (v << 8) of each corner
  u32 window = 0;               // with face flag 0x20
  u32 words = 0;                // record size in words; 0 = 4, 7 textured, 8 with face flag 0x20
};

struct Model {
  u32 checksum = 0;
  u16 flags = 0;
  std::vector<Vertex> vertices;
  std::vector<Vertex> normals;
  std::vector<Face> faces;
  s16 lod_distance = -1;
  s16 lod_next = -1;            // -1: a part of its own (the renderer counts these as parts)
  // Vertex units per whole unit: part_precision for an animated object's parts. The bounding
  // box and radius are written in whole units either way (they hold the drawn vertices).
  s16 precision = 1;
};

// A box of the given half sizes around (0, -half_y, 0) (standing on y = 0), its six sides as
// four-cornered faces facing outwards, textured with texture index `texture` (or flat with -1).
Model box_model(u32 checksum, s16 half_x, s16 half_y, s16 half_z, s32 texture);

// The same box with its top side cut into tiles x tiles faces (1 to 14 a side): a floor whose
// faces are small enough that those near the camera do not reach behind it.
Model tiled_box_model(u32 checksum, s16 half_x, s16 half_y, s16 half_z, s32 texture, s32 tiles);

// A flat face given by its outline: 3 or 4 corners in order around it (a quad's in one plane),
// facing the side `front` points to (any vector on that side; y down). It is seen from there
// and collides from there: its corners run clockwise on the screen and its normal points there.
struct Polygon {
  std::vector<std::array<s16, 3>> outline;
  std::array<s32, 3> front{0, -1, 0};
  u16 collision = 0;            // 0x2: a trigger face
  u32 colour = 0x00808080;
};
// A model of flat faces, each with corners and a normal of its own.
Model polygon_model(u32 checksum, const std::vector<Polygon>& polygons);

struct Item {
  u16 flags = 0;
  s32 pos[3] = {0, 0, 0};  // 20.12
  s16 angles[3] = {0, 0, 0};
  u16 model = 0;
  u32 colour = 0x00808080;
};

// ---- textures and palettes ------------------------------------------------------------------

struct Palette {
  u32 checksum = 0;
  std::vector<u16> colours;  // 16 or 256 PS1 colours (0x7C1F is the transparency key)
};

// A 16- or 256-colour palette of distinct colours; entry `key` (when >= 0) is the key 0x7C1F.
Palette gradient_palette(u32 checksum, u32 colours, s32 key = -1);

inline constexpr u32 kind_4bit = 16, kind_8bit = 256, kind_dreamcast = 0x10000;

struct Texture {
  u32 checksum = 0;
  u32 kind = kind_8bit;
  u32 palette = 0;            // palette checksum
  u16 width = 0, height = 0;
  std::vector<u8> pixels;     // one palette index per pixel, row by row
  u32 options = 0;            // bit 0: the packer's option 2
  bool record = true;         // false: only the checksum is listed (another region uploads it)
};

// A texture whose pixel (x, y) is index (x / 4 + y / 4 + seed) % colours.
Texture checker_texture(u32 checksum, u32 kind, u16 width, u16 height, u32 palette, u32 seed = 0);

// The colours a palette holds in video memory once the game's transparency key is applied.
std::vector<u16> keyed_colours(const std::vector<u16>& colours);

// The 16-bit video-memory words of a texture's rectangle, row by row: (width + 1) / 2 words a
// row for 8-bit textures (first pixel in the low byte), (width + 3) / 4 for 4-bit ones (first
// pixel in the low nibble), the padding pixels 0.
std::vector<u16> vram_words(const Texture& t);

// ---- chunks ---------------------------------------------------------------------------------

struct Chunk {
  u32 tag = 0;
  Bytes data;
};

inline constexpr u32 tag_wibble = 6, tag_pulse = 7, tag_zone = 10, tag_precomputed = 42, tag_anims = 44,
                     tag_texture_anims = 69;
u32 fourcc(const char* four);  // "HIER", "RGBs"

// Chunk 10: a zone grid over [min, max) in x and z with columns x rows cells; cells[r * columns +
// c] lists the item indices of the cell in column c, row r.
Chunk zone_chunk(s32 min_x, s32 min_z, s32 max_x, s32 max_z, s16 columns, s16 rows,
                 const std::vector<std::vector<u32>>& cells);
Chunk hierarchy_chunk(const std::vector<u16>& parents);  // "HIER": a u16 parent per part
Chunk vertex_colours_chunk(const std::vector<u32>& colours);  // "RGBs"

// Chunk 6: wibbling textures. Each entry names an item of the region (by index) and the first
// faces of its model, four corners a face: base u, v and the two wibble bytes (high nibble the
// amplitude row, low nibble a phase offset; below 16 still).
struct WibbleCorner {
  u8 u = 0, v = 0, u_wibble = 0, v_wibble = 0;
};
struct WibbleEntry {
  u32 item = 0;
  s16 u_rate = 0, v_rate = 0;  // drift, 1/16 of 8.8 texels per tick
  s32 rate = 0;                // wibble phase, 1/1024 of a column per tick
  std::vector<std::array<WibbleCorner, 4>> faces;
};
Chunk wibble_chunk(const std::vector<WibbleEntry>& entries);

// Chunk 7: pulsing colours. Each record cycles entry `colour` of the region's colour table
// ("RGBs") through its keys, starting at key `key` with `time` ticks spent.
struct PulseKey {
  u8 r = 0, g = 0, b = 0, duration = 0;  // game-clock ticks
};
struct PulseRecord {
  u8 colour = 0;
  std::vector<PulseKey> keys;
  u8 key = 0, time = 0;
};
Chunk pulse_chunk(const std::vector<PulseRecord>& records);

struct TextureAnim {
  std::string name;                      // up to 8 characters
  std::vector<std::pair<u32, u32>> frames;  // {first word, texture index}
};
Chunk texture_anims_chunk(const std::vector<TextureAnim>& anims);  // chunk 69

// Compressed animations (chunk 44). A channel holds a key every n + 1 frames, plus one for the
// last frame when the frames end inside an interval; the decoder makes the frames between.
struct Channel {
  u8 n = 0;
  std::vector<s16> keys;
};
// The keys a channel of `frames` frames needs: 1 + intervals (+ 1 for a partial one).
u32 channel_key_count(u8 n, u32 frames);
// One channel: mode 15 when every key is 0, 14 when all are equal, else the narrowest
// bit-packed differences that hold them (1-13) or raw keys (0); `mode` >= 0 forces a mode.
Bytes encode_channel(const Channel& c, u32 frames, s32 mode = -1);
struct Animation {
  u32 frames = 1;
  std::vector<std::array<Channel, 6>> parts;  // x, y, z angle, x, y, z translation
};
Chunk animations_chunk(const std::vector<Animation>& anims);

// Precomputed part transforms (chunk 42): per animation frames x parts transforms.
struct PartTransform {
  s16 m[3][3];
  s16 t[3];
};
struct PrecomputedAnimation {
  u16 frames = 1;
  s16 in_between = 0;
  // Key-major, a key every in_between + 1 frames: key k, part p at k * parts + p.
  std::vector<PartTransform> transforms;
};
Chunk precomputed_chunk(const std::vector<PrecomputedAnimation>& anims);

// ---- the region file ------------------------------------------------------------------------

struct Region {
  u16 version = 1;
  std::vector<Item> items;
  std::vector<Model> models;
  std::vector<Texture> textures;  // the region's texture table: index = position
  std::vector<Palette> palettes;
  std::vector<Chunk> chunks;
};

// Damage the loader must refuse.
enum class Fault {
  none,
  face_size_zero,            // the first face's size is 0
  face_size_short,           // the first face says it is 12 bytes long (three words)
  face_size_unaligned,       // the first face's size is 2 bytes more than its whole words
  texture_index_past_table,  // the first textured face names the texture past the table
  no_end_tag,                // the file ends with its chunks
  offset_past_file,          // the first model's offset lies far past the file
  two_models_one_offset,     // the second model's offset is the first's
  vertices_over_chunk_list,  // the last model's vertex count runs its vertices over the chunk list
  model_in_texture_records,  // the first model's offset is the first texture record's
  chunk_list_over_items,     // the chunk list and the tables behind it lie over the items from item 1
                             // (the first item repeated until they hold them)
  unaligned_model_offset,    // the first model's offset is 2 more than it should be
  unaligned_chunk,           // a chunk of 2 bytes in front of the others
  model_in_padding,          // the first model's offset is the file's end (in its last sector's zeros)
};
Fault fault_named(const std::string& name);  // "face-size-0", ...; none for an unknown name
const char* fault_names();                   // for usage lines

Bytes write_region(const Region& region, Fault fault = Fault::none);

// ---- 8-bit BMP pictures ---------------------------------------------------------------------

struct Bmp {
  u16 width = 0, height = 0;
  std::vector<std::array<u8, 3>> palette;  // blue, green, red
  std::vector<u8> pixels;                  // top row first
  u32 colours_used = 0;                    // written at 0x2E; 0 = the palette's size
};
Bytes write_bmp8(const Bmp& bmp);

// ---- the synthetic game's level ---------------------------------------------------------------

// Two regions (the level's shared one and an animated model's), three environments with
// textures shared between them, the two regions every level start loads (the effects' "BITS"
// and the pick-ups' "ITEMS"), the competitions' medals ("SKMEDALS") and the cars' (the taxi's
// "C_TAXI" and the van's "C_VAN"): the files' base names and their contents.
struct LevelFile {
  std::string name;  // base name, e.g. "ZLEVEL"
  Region region;
};
std::vector<LevelFile> demo_level();
// The file of one of them (empty when the level has no region of that name).
Bytes demo_level_file(const std::string& name);
// The skater's animations in its model region: skater_anims of skater_anim_frames frames each.
inline constexpr u32 skater_anims = 72;
u32 skater_anim_frames(u32 anim);
// An animated object's part vertices and part translations: 16 times whole units.
inline constexpr s16 part_precision = 16;
// A skater's model region: the animated model's three parts (at part precision) and the skater's
// animations, and 8-bit textures of 256 colours with the checksums of its board (64 x 32) and its
// two wheels (16 x 16), over which the game shows the chosen board's and wheels' pictures.
struct SkaterEquipment {
  u32 board = 0, wheels[2] = {};
};
Bytes demo_skater_file(const SkaterEquipment& equipment, Fault fault = Fault::none);
// A plain 8-bit picture of 256 colours (a board's or wheel's): diagonal stripes.
Bytes demo_picture(u16 width, u16 height, u32 seed);

}  // namespace psx_region
