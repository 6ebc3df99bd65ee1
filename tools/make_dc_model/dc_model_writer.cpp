/*
 * Writes version-6 model files, either from a spec or by copying a region and replacing its
 * PowerVR texture records. Both paths append to an Out, which stores values low byte first.
 * Offsets that are not known yet go in as zeros and are patched with set32 once the position they
 * name is reached. The copying path reads its input through get32, whose range error ends the walk
 * with an empty result.
 */
#include "tools/make_dc_model/dc_model_writer.h"

#include <algorithm>
#include <stdexcept>

namespace {

struct Out {
  std::vector<std::uint8_t> b;
  void u8(std::uint8_t v) { b.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  void fill(std::size_t n, std::uint8_t seed) {
    // Each byte is 3 above the one before and wraps at 256: seed 0x10 gives 0x10, 0x13, 0x16.
    for (std::size_t i = 0; i < n; ++i) u8(static_cast<std::uint8_t>(seed + i * 3));
  }
  // Overwrites four bytes already written and does not grow the buffer, so the placeholder must be
  // there first.
  void set32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::uint32_t size() const { return static_cast<std::uint32_t>(b.size()); }
};

}  // namespace

std::uint32_t dc_paletted_row_bytes(std::uint32_t kind, std::uint32_t width) {
  // Both forms keep rows at an even byte count: width 5 takes 6 bytes for kind 256 and 4 bytes
  // otherwise.
  return kind == 256 ? (width + 1) & ~1u : ((width + 3) / 2) & ~1u;
}

namespace {

// The 64-bit position keeps at + 4 from wrapping when a 32-bit offset read from the file is near
// its maximum.
std::uint32_t get32(const std::string& b, std::uint64_t at) {
  if (at + 4 > b.size()) throw std::out_of_range("region layout");
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(b[at + i])) << (8 * i);
  return v;
}

// Writes a 28-byte header and then the data. A negative length means the real one, data plus 8;
// any other value is written as it stands, even if it disagrees with the data.
void pvr_record(Out& o, std::uint32_t index, const DcTextureRecordSpec& t) {
  o.u32(0);
  o.u32(0x10000);
  o.u32(0);
  o.u32(index);
  o.u16(t.width);
  o.u16(t.height);
  o.u8(t.pixel_format);
  o.u8(t.data_format);
  o.u16(0);
  o.u32(t.length >= 0 ? static_cast<std::uint32_t>(t.length) : static_cast<std::uint32_t>(t.data.size() + 8));
  for (std::uint8_t v : t.data) o.u8(v);
}

}  // namespace

std::vector<std::uint8_t> dc_region_with_textures(const std::string& region,
                                                  const std::vector<std::pair<std::uint32_t, DcTextureRecordSpec>>& pvr) {
  try {
    std::uint64_t at = get32(region, 4);
    // The count of words follows the 36-byte records: with 2 records it is at 12 + 72 = 84.
    const std::uint64_t models = get32(region, 12 + 36 * std::uint64_t{get32(region, 8)});
    while (get32(region, at) != 0xFFFFFFFFu) at += 8 + std::uint64_t{get32(region, at + 4)};
    // The loop stops on the end tag, so this skips the tag and the words; the next three steps
    // each skip a count and its records.
    at += 4 + 4 * models;
    at += 4 + 4 * std::uint64_t{get32(region, at)};
    at += 4 + 36 * std::uint64_t{get32(region, at)};
    at += 4 + 516 * std::uint64_t{get32(region, at)};
    const std::uint64_t table = at, count = get32(region, table);
    Out o;
    // Everything before the texture table keeps its position, so the chunk list offset in the
    // header stays valid.
    o.b.assign(region.begin(), region.begin() + static_cast<std::ptrdiff_t>(table));
    o.u32(static_cast<std::uint32_t>(count));
    const std::uint32_t offsets = o.size();
    for (std::uint64_t i = 0; i < count; ++i) o.u32(0);
    for (std::uint64_t i = 0; i < count; ++i) {
      while (o.size() % 4) o.u8(0);
      o.set32(offsets + 4 * i, o.size());
      const std::uint32_t record = get32(region, table + 4 + 4 * i), kind = get32(region, record + 4);
      const std::uint32_t index = get32(region, record + 12);
      if (kind == 0x10000) {
        const auto given = std::find_if(pvr.begin(), pvr.end(), [&](const auto& p) { return p.first == index; });
        if (given == pvr.end()) return {};
        pvr_record(o, index, given->second);
        continue;
      }
      // Width is the low half and height the high half: 0x00040006 is 6 x 4, which for kind 256
      // makes 20 + 6 * 4 = 44 bytes.
      const std::uint32_t word = get32(region, record + 16);
      const std::uint32_t bytes = 20 + dc_paletted_row_bytes(kind, word & 0xFFFF) * (word >> 16);
      if (record + std::uint64_t{bytes} > region.size()) return {};
      o.b.insert(o.b.end(), region.begin() + record, region.begin() + record + bytes);
    }
    return o.b;
  } catch (const std::out_of_range&) {
    return {};
  }
}

DcModelFile dc_model_build(const DcModelSpec& spec) {
  Out o;
  o.u16(6);
  o.u16(0);
  o.u32(0);  // the chunk list's offset, set below
  o.u32(spec.records36);
  o.fill(36 * std::size_t{spec.records36}, 0x10);
  o.u32(spec.words);
  // The list starts right after the word count just written: with 2 records that is 12 + 72 + 4 =
  // 88.
  o.set32(4, o.size());
  for (std::uint32_t c = 0; c < spec.chunks; ++c) {
    o.u32(0x100 + c);
    o.u32(4 * (c + 1));
    // Chunk lengths grow (4, 8, ...), so a reader has to step by each length word.
    o.fill(4 * (c + 1), static_cast<std::uint8_t>(0x40 + c));
  }
  o.u32(0xFFFFFFFFu);
  o.fill(4 * std::size_t{spec.words}, 0x20);
  o.u32(static_cast<std::uint32_t>(spec.texture_ids.size()));
  for (std::uint32_t id : spec.texture_ids) o.u32(id);
  o.u32(spec.records36b);
  o.fill(36 * std::size_t{spec.records36b}, 0x30);
  o.u32(spec.records516);
  o.fill(516 * std::size_t{spec.records516}, 0x50);

  DcModelFile file;
  file.table = o.size();
  o.u32(static_cast<std::uint32_t>(spec.textures.size()));
  const std::uint32_t offsets_at = o.size();
  for (std::size_t i = 0; i < spec.textures.size(); ++i) o.u32(0);
  for (std::size_t i = 0; i < spec.textures.size(); ++i) {
    const DcTextureRecordSpec& t = spec.textures[i];
    while (o.size() % 4) o.u8(0);
    o.set32(offsets_at + 4 * i, o.size());
    file.record_offsets.push_back(o.size());
    o.u32(i);  // options
    o.u32(t.kind);
    o.u32(0x9A1E7700 + static_cast<std::uint32_t>(i));  // palette checksum
    o.u32(t.id_index);
    o.u16(t.width);
    o.u16(t.height);
    // Only PowerVR records carry the formats and the length word, so their data starts at byte 28
    // and paletted rows at byte 20.
    if (t.kind == 0x10000) {
      o.u8(t.pixel_format);
      o.u8(t.data_format);
      o.u16(0);
      o.u32(t.length >= 0 ? static_cast<std::uint32_t>(t.length) : static_cast<std::uint32_t>(t.data.size() + 8));
    }
    for (std::uint8_t v : t.data) o.u8(v);
  }
  file.bytes = std::move(o.b);
  return file;
}
