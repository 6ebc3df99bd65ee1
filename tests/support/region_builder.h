// A loaded region laid out in PS1 memory as level streaming leaves it just before the world
// renderer's fix-up: the region file's header, its 36-byte items, the model count word and the
// table of model pointers, the models (header, vertices, normals, faces) with every textured
// face pointing at its Texture entry, the model checksums, and the region record in
// SpoolRegions. Tests of the renderer and the line queries build their regions with it:
//
//   RegionBuilder r(3);                       // region slot 3
//   ModelSpec& box = r.add_model(0x1234);     // model checksum
//   box.vertices = {...};
//   box.faces.push_back(face_bytes(...));
//   r.add_item(item);
//   r.build();                                // writes it all, fills SpoolRegions[3]
//   at::M3dInit_ParsePSX(3);
//
// The layout is the one of a region file after preparation (offsets turned into pointers); it
// is built in memory, not read from a file.
#pragma once

#include <string>
#include <vector>

#include "game/engine/spool/spool.h"
#include "game/engine/texture/texture.h"
#include "game/world/render/render.h"

struct ModelSpec {
  u32 checksum = 0;
  u16 flags = 0;
  s32 radius = 0;
  s16 box[3][2] = {};
  s16 lod_distance = -1;
  s16 lod_next = -1;
  std::vector<SVertex> vertices;
  std::vector<SVertex> normals;
  std::vector<std::vector<u8>> faces;  // whole face records (see face_bytes)
};

// A face record: flags, size (bytes, at least 16 and a multiple of 4 for a sound face; any value
// for a damaged one), corner indices, colour, normal index, collision word; `extra` words follow
// from +16 (for a textured face: the Texture pointer, the corners' coordinates, the window word).
std::vector<u8> face_bytes(u16 flags, u16 size, const u8 (&corners)[4], u32 colour, u16 normal, u16 collision,
                           const std::vector<u32>& extra = {});
// A textured face of 28 bytes (32 with FACE_WINDOW): flags should include FACE_TEXTURED.
// Coordinates are u + (v << 8) per corner.
std::vector<u8> textured_face_bytes(u16 flags, const u8 (&corners)[4], u32 colour, const Texture* texture,
                                    const u16 (&coords)[4], u16 collision = 0);

class RegionBuilder {
 public:
  // The region's data goes at `data_address` (PS1 RAM the test owns; cleared by build).
  explicit RegionBuilder(s32 slot, u32 data_address = 0x80180000u, const char* name = "testreg");

  RegionBuilder& version(u16 v);
  ModelSpec& add_model(u32 checksum);
  RegionBuilder& add_item(const Item& item);
  // An item of model `model` at a position in whole units.
  RegionBuilder& add_item(u16 model, s32 x, s32 y, s32 z, u16 flags = 0);

  // Writes everything and fills the region record (processed, pointers); returns the record.
  SpoolRegion* build();

  // After build: a chunk's data placed behind the region's data with its byte length in the word
  // before it, as the loader leaves the lists it points at (wibble, pulse and colour lists); the
  // data's address.
  u32 append_chunk(const std::string& data);

  // After build: where things are.
  PsxFileHeader* file() const { return psx_ptr<PsxFileHeader>(data_); }
  SModel* model(u32 index) const;
  Item* item(u32 index) const { return region_items(file()) + index; }
  u8* face(u32 model_index, u32 face_index) const;
  u32 end_address() const { return end_; }

 private:
  s32 slot_;
  u32 data_;
  u32 end_ = 0;
  std::string name_;
  u16 version_ = 1;
  std::vector<ModelSpec> models_;
  std::vector<Item> items_;
  std::vector<u32> model_addresses_;
  std::vector<std::vector<u32>> face_addresses_;
};

// A texture entry in PS1 memory the test owns (not in the texture hash).
Texture* make_texture(u32 address, u32 checksum, u8 u0, u8 v0, u16 clut, u16 tpage, u32 window = 0);
