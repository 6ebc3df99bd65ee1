#include "tools/make_dc_model/dc_model_writer.h"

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
    for (std::size_t i = 0; i < n; ++i) u8(static_cast<std::uint8_t>(seed + i * 3));
  }
  void set32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::uint32_t size() const { return static_cast<std::uint32_t>(b.size()); }
};

}  // namespace

std::uint32_t dc_paletted_row_bytes(std::uint32_t kind, std::uint32_t width) {
  return kind == 256 ? (width + 1) & ~1u : ((width + 3) / 2) & ~1u;
}

DcModelFile dc_model_build(const DcModelSpec& spec) {
  Out o;
  o.u16(6);
  o.u16(0);
  o.u32(0);  // the chunk list's offset, set below
  o.u32(spec.records36);
  o.fill(36 * std::size_t{spec.records36}, 0x10);
  o.u32(spec.words);
  o.set32(4, o.size());
  for (std::uint32_t c = 0; c < spec.chunks; ++c) {
    o.u32(0x100 + c);
    o.u32(4 * (c + 1));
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
