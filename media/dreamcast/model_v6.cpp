// Version-6 models of the Dreamcast edition. Their layout, as far as the conversion reads it
// (little-endian, offsets from the file's start): u16 6 at 0; at 4 the offset of a chunk list
// ({tag, length, bytes}, ended by the tag 0xFFFFFFFF); at 8 a count A of 36-byte records from
// 12, behind which a count X; after the chunk list's end X words, C texture ids, D records of
// 36 bytes, E records of 516 bytes, and at H the texture-record table (T offsets). A PowerVR
// record (kind 0x10000) becomes a 28-byte stub whose pixels go to the texture registry; the
// paletted records are copied.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/dreamcast/dreamcast.h"
#include "media/fileio/dreamcast_assets.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"

namespace {

constexpr u32 kPowerVr = 0x10000;
constexpr u32 kStubSize = 28;
constexpr u32 kPalettedHeader = 20;

u32 le32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }
u16 le16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }

// Reads words at 64-bit offsets; any read past the end marks the walk as failed.
struct Walk {
  const u8* data;
  u64 size;
  bool ok = true;
  u32 word(u64 at) {
    if (!ok || at + 4 > size) {
      ok = false;
      return 0;
    }
    return le32(data + at);
  }
};

u32 paletted_pixel_bytes(u32 kind, const u8* record) {
  const u32 width = le16(record + 16), height = le16(record + 18);
  const u32 row = kind == 256 ? (width + 1) & ~1u : ((width + 3) / 2) & ~1u;
  return row * height;
}

u8* does_not_parse() {
  log_line("dc: version 6 file doesn't parse");
  return nullptr;
}

}  // namespace

bool dc_is_model_v6(const u8* data, u32 size) { return data && size >= 12 && le16(data) == 6; }

u8* dc_convert_model(const u8* data, u32 size, u32* out_size) {
  if (!dc_is_model_v6(data, size)) return does_not_parse();
  Walk w{data, size};
  u64 at = w.word(4);
  const u64 records = w.word(8);
  const u64 words = w.word(12 + 36 * records);
  for (u32 tag; w.ok && (tag = w.word(at)) != 0xFFFFFFFFu;) at += 8 + static_cast<u64>(w.word(at + 4));
  at += 4 + 4 * words;
  const u64 ids = at + 4, id_count = w.word(at);
  at = ids + 4 * id_count;
  at += 4 + 36 * static_cast<u64>(w.word(at));
  at += 4 + 516 * static_cast<u64>(w.word(at));
  const u64 h = at, texture_count = w.word(h);
  const u64 table = h + 4;
  if (!w.ok || table + 4 * texture_count > size) return does_not_parse();

  // The size of the result: the records are checked against the file first.
  u64 total = table + 4 * texture_count;
  std::vector<u32> offsets(static_cast<std::size_t>(texture_count));
  for (u64 i = 0; i < texture_count; ++i) {
    const u32 offset = le32(data + table + 4 * i);
    if (static_cast<u64>(offset) + kStubSize > size) return does_not_parse();
    offsets[static_cast<std::size_t>(i)] = offset;
    const u8* record = data + offset;
    const u32 kind = le32(record + 4);
    if (kind == kPowerVr) {
      total += kStubSize;
    } else {
      const u64 bytes = kPalettedHeader + static_cast<u64>(paletted_pixel_bytes(kind, record));
      if (offset + bytes > size) return does_not_parse();
      total += (bytes + 3) & ~u64{3};
    }
    // Nothing larger than PS1 RAM can be loaded; repeated offsets could ask for more.
    if (total > PSX_RAM_SIZE) return does_not_parse();
  }

  u8* out = static_cast<u8*>(std::calloc(static_cast<std::size_t>(total), 1));
  if (!out) return does_not_parse();
  std::memcpy(out, data, static_cast<std::size_t>(h));
  const u32 count32 = static_cast<u32>(texture_count);
  std::memcpy(out + h, &count32, 4);
  u64 place = table + 4 * texture_count;
  for (u32 i = 0; i < texture_count; ++i) {
    const u32 place32 = static_cast<u32>(place);
    std::memcpy(out + table + 4 * i, &place32, 4);
    const u8* record = data + offsets[i];
    const u32 kind = le32(record + 4);
    if (kind != kPowerVr) {
      const u32 bytes = kPalettedHeader + paletted_pixel_bytes(kind, record);
      std::memcpy(out + place, record, bytes);
      place += (bytes + 3) & ~3u;
      continue;
    }
    std::memcpy(out + place, record, kStubSize);
    const u32 eight = 8;
    std::memcpy(out + place + 24, &eight, 4);
    place += kStubSize;
    const u32 index = le32(record + 12), length = le32(record + 24);
    if (index >= id_count || length < 8 || static_cast<u64>(offsets[i]) + kStubSize + (length - 8) > size) {
      log_line("dc: bad texture record %u", i);
      continue;
    }
    const u32 id = le32(data + ids + 4 * index);
    if (dc_texture_find(id)) continue;
    if (!dc_texture_register(id, le16(record + 16), le16(record + 18), record[20], record[21], record + kStubSize,
                             length - 8))
      log_line("dc: too many textures");
  }
  *out_size = static_cast<u32>(total);
  return out;
}

ZEPT_FILL_HOOK(fileio_dc_is_model_v6, dc_is_model_v6);
ZEPT_FILL_HOOK(fileio_dc_convert_model, dc_convert_model);
