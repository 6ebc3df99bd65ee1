/*
 * Lays out a loaded region in PS1 memory from models and items collected beforehand. The add calls
 * only fill vectors; build computes the total size, clears that much, writes everything front to
 * back through a cursor and then fills the slot in SpoolRegions. On the way it notes where each
 * model and face landed, and the accessors and append_chunk rely on those notes, so they come
 * after build. The free functions make the face records and texture entries that the models refer
 * to.
 */
#include "tests/support/region_builder.h"

#include <algorithm>
#include <cstring>

#include "tests/support/psx_test_memory.h"

namespace {

void put_u16(std::vector<u8>& b, u32 at, u16 v) { std::memcpy(&b[at], &v, 2); }
void put_u32(std::vector<u8>& b, u32 at, u32 v) { std::memcpy(&b[at], &v, 4); }

// A writer that appends little-endian words at a PS1 address.
struct Cursor {
  u32 at;
  void u32w(u32 v) {
    psx_ref<u32>(at) = v;
    at += 4;
  }
  void bytes(const void* p, u32 n) {
    std::memcpy(psx_ptr(at), p, n);
    at += n;
  }
  void align4() { at = (at + 3) & ~3u; }
};

// Must agree with what build writes for a model, or the cleared area and the written one differ.
// Faces count rounded up to 4 bytes, as align4 pads them: a 17-byte record takes 20.
u32 model_bytes(const ModelSpec& m) {
  u32 n = sizeof(SModel) + sizeof(SVertex) * static_cast<u32>(m.vertices.size() + m.normals.size());
  for (const auto& f : m.faces) n += static_cast<u32>((f.size() + 3) & ~std::size_t{3});
  return n;
}

}  // namespace

std::vector<u8> face_bytes(u16 flags, u16 size, const u8 (&corners)[4], u32 colour, u16 normal, u16 collision,
                           const std::vector<u32>& extra) {
  // The size field is stored as given, even a damaged one, while the buffer holds the longer of
  // the fixed part with its extra words and the size rounded up. Size 5 without extras gives 16
  // bytes; size 30 with three extras gives 32.
  const u32 length = std::max<u32>(16 + 4 * static_cast<u32>(extra.size()), (size + 3u) & ~3u);
  std::vector<u8> b(length);
  put_u16(b, 0, flags);
  put_u16(b, 2, size);
  std::memcpy(&b[4], corners, 4);
  put_u32(b, 8, colour);
  put_u16(b, 12, normal);
  put_u16(b, 14, collision);
  for (std::size_t i = 0; i < extra.size(); ++i) put_u32(b, 16 + 4 * static_cast<u32>(i), extra[i]);
  return b;
}

std::vector<u8> textured_face_bytes(u16 flags, const u8 (&corners)[4], u32 colour, const Texture* texture,
                                    const u16 (&coords)[4], u16 collision) {
  const bool window = flags & FACE_WINDOW;
  // Two corners share a word, the lower-numbered one in the low half: 0x0201 and 0x0403 become
  // 0x04030201.
  std::vector<u32> extra = {psx_addr(texture), u32{coords[0]} | u32{coords[1]} << 16,
                            u32{coords[2]} | u32{coords[3]} << 16};
  // The window word makes four extras, 16 + 4 * 4 = 32 bytes, against 28 with three.
  if (window) extra.push_back(0);
  return face_bytes(flags, static_cast<u16>(window ? 32 : 28), corners, colour, 0, collision, extra);
}

RegionBuilder::RegionBuilder(s32 slot, u32 data_address, const char* name)
    : slot_(slot), data_(data_address), name_(name) {}

RegionBuilder& RegionBuilder::version(u16 v) {
  version_ = v;
  return *this;
}

// The reference points into a vector that the next add_model may move, so finish one model before
// adding another.
ModelSpec& RegionBuilder::add_model(u32 checksum) {
  models_.emplace_back();
  models_.back().checksum = checksum;
  return models_.back();
}

RegionBuilder& RegionBuilder::add_item(const Item& item) {
  items_.push_back(item);
  return *this;
}

RegionBuilder& RegionBuilder::add_item(u16 model, s32 x, s32 y, s32 z, u16 flags) {
  Item item{};
  item.flags = flags;
  // Positions carry 12 fraction bits: 3 units are stored as 12288.
  item.pos[0] = x << 12;
  item.pos[1] = y << 12;
  item.pos[2] = z << 12;
  item.model = model;
  return add_item(item);
}

SpoolRegion* RegionBuilder::build() {
  const u32 count = static_cast<u32>(models_.size());
  u32 size = sizeof(PsxFileHeader) + sizeof(Item) * static_cast<u32>(items_.size()) + 4 + 4 * count;
  for (const ModelSpec& m : models_) size += model_bytes(m);
  size += sizeof(u32) + 4 * count + 4 * 4;  // end tag, checksums, four empty counts
  // Clearing the whole extent first also leaves the padding after odd-sized faces zero.
  psx_test_clear(data_, size);

  Cursor c{data_};
  PsxFileHeader header{version_, 0, 0, static_cast<u32>(items_.size())};
  c.bytes(&header, sizeof header);
  for (const Item& item : items_) c.bytes(&item, sizeof item);
  c.u32w(count);
  const u32 table = c.at;
  // Room for the pointer table is skipped here and filled in the loop, since a model's address is
  // known only once those before it are written.
  c.at += 4 * count;
  model_addresses_.clear();
  face_addresses_.assign(count, {});
  for (u32 i = 0; i < count; ++i) {
    const ModelSpec& m = models_[i];
    psx_ref<u32>(table + 4 * i) = c.at;
    model_addresses_.push_back(c.at);
    SModel h{};
    h.flags = m.flags;
    h.vertex_count = static_cast<u16>(m.vertices.size());
    h.normal_count = static_cast<u16>(m.normals.size());
    h.face_count = static_cast<u16>(m.faces.size());
    h.radius = m.radius;
    std::memcpy(h.box, m.box, sizeof h.box);
    h.lod_distance = m.lod_distance;
    h.lod_next = m.lod_next;
    c.bytes(&h, sizeof h);
    if (!m.vertices.empty()) c.bytes(m.vertices.data(), static_cast<u32>(sizeof(SVertex) * m.vertices.size()));
    if (!m.normals.empty()) c.bytes(m.normals.data(), static_cast<u32>(sizeof(SVertex) * m.normals.size()));
    for (const auto& f : m.faces) {
      face_addresses_[i].push_back(c.at);
      c.bytes(f.data(), static_cast<u32>(f.size()));
      c.align4();
    }
  }
  const u32 chunk_list = c.at;
  c.u32w(chunk_end);
  const u32 checksums = c.at;
  for (const ModelSpec& m : models_) c.u32w(m.checksum);
  for (int i = 0; i < 4; ++i) c.u32w(0);  // textures, 16- and 256-colour palettes, texture records
  end_ = c.at;
  // The header went out first with 0 here, because the list's place depends on the size of the
  // models. It is an offset from the start of the data, unlike the pointers in the table.
  file()->chunk_list = chunk_list - data_;

  SpoolRegion* r = &SpoolRegions[slot_];
  std::memset(r, 0, sizeof *r);
  // Copies one byte less than region_name_size, so a long name is cut and the zero from the memset
  // still ends it.
  std::strncpy(r->name, name_.c_str(), region_name_size - 1);
  r->processed = 1;
  r->model_checksums = checksums;
  r->models = table;
  r->data = data_;
  return r;
}

// The length word keeps the exact byte count while the end moves on by whole words: 5 bytes of
// data store 5 and advance the end by 4 + 8 = 12. The next chunk therefore starts aligned behind
// this one.
u32 RegionBuilder::append_chunk(const std::string& data) {
  const u32 bytes = static_cast<u32>(data.size());
  psx_test_clear(end_, 4 + ((bytes + 3) & ~3u));
  psx_ref<u32>(end_) = bytes;
  std::memcpy(psx_ptr(end_ + 4), data.data(), bytes);
  const u32 at = end_ + 4;
  end_ = at + ((bytes + 3) & ~3u);
  return at;
}

// The checked at() throws for an index out of range, and for any index before build has run.
SModel* RegionBuilder::model(u32 index) const { return psx_ptr<SModel>(model_addresses_.at(index)); }

u8* RegionBuilder::face(u32 model_index, u32 face_index) const {
  return psx_ptr<u8>(face_addresses_.at(model_index).at(face_index));
}

Texture* make_texture(u32 address, u32 checksum, u8 u0, u8 v0, u16 clut, u16 tpage, u32 window) {
  psx_test_clear(address, sizeof(Texture));
  Texture* t = psx_ptr<Texture>(address);
  t->u0 = u0;
  t->v0 = v0;
  t->clut = clut;
  t->tpage = tpage;
  t->window = window;
  t->checksum = checksum;
  t->state = texture_in_vram;
  return t;
}
