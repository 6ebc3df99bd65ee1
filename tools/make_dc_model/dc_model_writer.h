// Writer of Dreamcast version-6 model files, as far as the asset adaptation reads them (all
// little-endian): u16 6; the offset of a chunk list; a count A of 36-byte records and the
// records; a count X; the chunk list ({tag, length, bytes} ended by 0xFFFFFFFF); X words; C
// texture ids; D 36-byte records; E 516-byte records; T offsets of texture records; the
// records. The record contents other than textures are filler patterns.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A texture record: a PowerVR texture (kind 0x10000) or a paletted one (16 or 256).
struct DcTextureRecordSpec {
  std::uint32_t kind = 0x10000;
  std::uint32_t id_index = 0;        // into the texture ids (PowerVR)
  std::uint16_t width = 8, height = 8;
  std::uint8_t pixel_format = 0;     // PowerVR: 0 ARGB1555, 1 RGB565, 2 ARGB4444
  std::uint8_t data_format = 9;      // PowerVR data format
  std::vector<std::uint8_t> data;    // PowerVR data, or the paletted pixel rows
  std::int64_t length = -1;          // PowerVR: the record's length word (-1: data + 8)
};

struct DcModelSpec {
  std::uint32_t records36 = 2;       // A
  std::uint32_t words = 3;           // X
  std::uint32_t chunks = 2;
  std::uint32_t records36b = 1;      // D
  std::uint32_t records516 = 1;      // E
  std::vector<std::uint32_t> texture_ids;
  std::vector<DcTextureRecordSpec> textures;
};

struct DcModelFile {
  std::vector<std::uint8_t> bytes;
  std::uint32_t table;               // offset H of the texture-record count
  std::vector<std::uint32_t> record_offsets;
};
DcModelFile dc_model_build(const DcModelSpec& spec);

// The Dreamcast edition's file of a version-6 region written with converted texture records
// (28-byte PowerVR stubs, as tools/make_psx_region writes kind 0x10000): each stub becomes the
// whole PowerVR record given for its texture index (`pvr[i]`, its id index set to i); the other
// records are kept. Empty when the region's layout cannot be walked.
std::vector<std::uint8_t> dc_region_with_textures(const std::string& region,
                                                  const std::vector<std::pair<std::uint32_t, DcTextureRecordSpec>>& pvr);

// Pixel rows of a paletted record: (width + 1) rounded down to even bytes a row for kind 256,
// ((width + 3) / 2) rounded down to even otherwise.
std::uint32_t dc_paletted_row_bytes(std::uint32_t kind, std::uint32_t width);

// ---- PowerVR texture data from pixels in rows (16-bit pixels) ---------------------------------
std::uint16_t pvr_argb1555(int r, int g, int b, bool opaque);
// Twiddled square blocks along the longer side; with mipmaps the smaller levels (of the first
// block's pixels, subsampled) come first, as the PowerVR stores them.
std::vector<std::uint8_t> pvr_twiddled(std::uint32_t width, std::uint32_t height, const std::vector<std::uint16_t>& pixels,
                                       bool mipmaps);
std::vector<std::uint8_t> pvr_rectangle(const std::vector<std::uint16_t>& pixels);
// VQ of a square texture: a codebook of its distinct 2 x 2 blocks (the first 256; later ones
// take the nearest entry), twiddled indices; with mipmaps, index bytes of the smaller levels.
std::vector<std::uint8_t> pvr_vq(std::uint32_t side, const std::vector<std::uint16_t>& pixels, bool mipmaps);
