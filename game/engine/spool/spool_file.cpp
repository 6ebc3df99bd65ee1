// The region file's tables and the check of a loaded file.
#include "game/engine/spool/spool_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/engine/heap/heap.h"
#include "game/engine/spool/spool_internal.h"
#include "game/engine/texture/texture.h"

namespace {

u32 word_at(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}

// Bounds of a file of `size` bytes; every test in 64 bits.
struct Bounds {
  const u8* file;
  u64 size;
  bool holds(u64 offset, u64 bytes) const { return offset <= size && bytes <= size - offset; }
  u32 word(u64 offset) const { return word_at(file + offset); }
};

// The header, vertices and normals of a model at an aligned offset, within the file; *end is
// where they end (its faces follow).
const char* check_vertices(const Bounds& b, u64 model_offset, u64* end) {
  if (!b.holds(model_offset, sizeof(SModel))) return "a model lies past the file";
  const SModel* m = reinterpret_cast<const SModel*>(b.file + model_offset);
  u64 bytes = u64(model_vertex_size) * (u64(m->vertex_count) + m->normal_count);
  if (!b.holds(model_offset + sizeof(SModel), bytes)) return "a model's vertices run past the file";
  *end = model_offset + sizeof(SModel) + bytes;
  return nullptr;
}

// The faces of a model from `at`, within the file; *end is where they end.
const char* check_faces(const Bounds& b, const SModel* m, u64 at, u32 texture_count, u64* end) {
  for (u32 f = 0; f < m->face_count; ++f) {
    if (!b.holds(at, 4)) return "a model's faces run past the file";
    // The size every walk over the faces steps by: a file that holds one the walks would stop
    // at (shorter than an untextured face, or not whole words) is refused here.
    u32 first = b.word(at);
    u64 bytes = face_record_size(b.file + at);
    if (bytes == 0)
      return (first >> 16) == 0 ? "a face has size 0" : "a face is not a whole number of words of at least 16 bytes";
    if (!b.holds(at, bytes)) return "a model's faces run past the file";
    if (first & face_textured_bit) {
      if (bytes < sizeof(SFace)) return "a textured face is too short for its texture index";
      if (b.word(at + offsetof(SFace, texture)) >= texture_count) return "a face names a texture past the texture table";
    }
    at += bytes;
  }
  *end = at;
  return nullptr;
}

// A texture animation packet within its chunk.
const char* check_texture_anims(const u8* data, u64 size) {
  if (size < 4) return "a texture animation packet is cut short";
  u32 count = word_at(data);
  u64 at = 4;
  for (u32 a = 0; a < count; ++a) {
    if (size - at < sizeof(TextureAnimHeader)) return "a texture animation packet is cut short";
    u64 frames = word_at(data + at + offsetof(TextureAnimHeader, frame_count));
    at += sizeof(TextureAnimHeader);
    if (frames * sizeof(TextureAnimFrame) > size - at) return "a texture animation packet is cut short";
    at += frames * sizeof(TextureAnimFrame);
  }
  return nullptr;
}

// A texture record at an aligned offset; *end is where its pixels end.
const char* check_record(const Bounds& b, u64 offset, u64* end) {
  if (!b.holds(offset, sizeof(PsxTextureRecord))) return "a texture record lies past the file";
  const PsxTextureRecord* r = reinterpret_cast<const PsxTextureRecord*>(b.file + offset);
  *end = offset + sizeof(PsxTextureRecord);
  if (r->kind != texture_kind_4bit && r->kind != texture_kind_8bit) return nullptr;
  u64 pixels = u64(texture_row_bytes(r->kind, r->width)) * r->height;
  if (!b.holds(offset + sizeof(PsxTextureRecord), pixels)) return "a texture's pixels run past the file";
  *end += pixels;
  return nullptr;
}

// One structure of the file, [start, end), for the test that no two share a byte: preparation
// rewrites most of them in place (offsets and indices become pointers, vertices and faces are
// fixed up, items linked), so one lying over another would be read after it was rewritten.
struct Extent {
  u64 start, end;
  const char* what;  // "model" with an index, or a whole name ("the items")
  u64 index;
};

constexpr const char* kModel = "model";

const char* extent_name(const Extent& e, char* out, std::size_t size) {
  if (e.index == ~u64{0}) return e.what;
  std::snprintf(out, size, "%s %llu", e.what, static_cast<unsigned long long>(e.index));
  return out;
}

const char* unaligned(const char* what, u64 index, u64 offset) {
  static char text[96];
  std::snprintf(text, sizeof text, "%s %llu lies at the unaligned offset %llu", what, static_cast<unsigned long long>(index),
                static_cast<unsigned long long>(offset));
  return text;
}

// The first two extents that overlap, named; null when none do.
const char* overlap(std::vector<Extent>& extents) {
  std::stable_sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.start < b.start; });
  const Extent* reach = nullptr;  // the extent that reaches furthest so far
  for (const Extent& e : extents) {
    if (e.end == e.start) continue;
    if (reach && e.start < reach->end) {
      static char text[128];
      char a[48], b[48];
      std::snprintf(text, sizeof text, "%s overlaps %s", extent_name(e, a, sizeof a), extent_name(*reach, b, sizeof b));
      return text;
    }
    if (!reach || e.end > reach->end) reach = &e;
  }
  return nullptr;
}

}  // namespace

RegionTail region_tail(const u8* file) {
  RegionTail t{};
  u32 item_count = reinterpret_cast<const PsxFileHeader*>(file)->item_count;
  t.model_count = word_at(file + sizeof(PsxFileHeader) + sizeof(Item) * item_count);
  const u8* at = Spool_SkipPackets(file);
  t.model_checksums = reinterpret_cast<u32*>(const_cast<u8*>(at));
  at += 4 * t.model_count;
  t.texture_count = word_at(at);
  t.textures = reinterpret_cast<u32*>(const_cast<u8*>(at + 4));
  at += 4 + 4 * t.texture_count;
  t.pal16_count = word_at(at);
  t.pal16 = reinterpret_cast<PsxPalette16*>(const_cast<u8*>(at + 4));
  at += 4 + sizeof(PsxPalette16) * t.pal16_count;
  t.pal256_count = word_at(at);
  t.pal256 = reinterpret_cast<PsxPalette256*>(const_cast<u8*>(at + 4));
  at += 4 + sizeof(PsxPalette256) * t.pal256_count;
  t.record_count = word_at(at);
  t.records = reinterpret_cast<u32*>(const_cast<u8*>(at + 4));
  return t;
}

RegionTables region_tables(const SpoolRegion& region) {
  RegionTables t{};
  t.model_checksums = psx_ptr<u32>(region.model_checksums);
  t.model_count = psx_ref<u32>(region.models - 4);
  const u32* table = t.model_checksums + t.model_count;
  t.texture_count = table[0];
  t.textures = const_cast<u32*>(table + 1);
  return t;
}

u32 region_block_size(const void* data) { return block_size(block_of(const_cast<void*>(data))); }

u32 region_file_size(s32 region) {
  const SpoolRegion* r = spool_region(region);
  if (!r || !r->data) return 0;
  u32 block = region_block_size(psx_ptr<void>(r->data)), noted = spool_noted_file_size(region);
  return noted && noted < block ? noted : block;
}

const char* psx_file_problem(const u8* file, u32 size) {
  constexpr u64 none = ~u64{0};
  Bounds b{file, size};
  if (!b.holds(0, sizeof(PsxFileHeader))) return "the file is shorter than its header";
  const PsxFileHeader* h = reinterpret_cast<const PsxFileHeader*>(file);
  u64 models_at = sizeof(PsxFileHeader) + u64(sizeof(Item)) * h->item_count;
  if (!b.holds(models_at, 4)) return "the item count runs past the file";
  u64 model_count = b.word(models_at);
  if (!b.holds(models_at + 4, 4 * model_count)) return "the model count runs past the file";
  std::vector<Extent> extents = {{0, sizeof(PsxFileHeader), "the header", none},
                                 {sizeof(PsxFileHeader), models_at, "the items", none},
                                 {models_at, models_at + 4 + 4 * model_count, "the model table", none}};

  // The chunk list and what lies behind its end tag. Every chunk header is read as words.
  u64 at = h->chunk_list;
  if (at % 4) return "the chunk list lies at an unaligned offset";
  for (u64 n = 0;; ++n) {
    if (!b.holds(at, 4)) return "the chunk list has no end tag";
    u32 tag = b.word(at);
    if (tag == chunk_end) break;
    if (!b.holds(at, sizeof(PsxChunk))) return "the chunk list has no end tag";
    u64 chunk_size = b.word(at + 4);
    if (!b.holds(at + sizeof(PsxChunk), chunk_size)) return "a chunk runs past the file";
    if (chunk_size % 4) {
      static char text[96];
      std::snprintf(text, sizeof text, "chunk %llu (tag %u) is %llu bytes long, not a whole number of words",
                    static_cast<unsigned long long>(n), tag, static_cast<unsigned long long>(chunk_size));
      return text;
    }
    if (tag == chunk_texture_anims)
      if (const char* p = check_texture_anims(file + at + sizeof(PsxChunk), chunk_size)) return p;
    at += sizeof(PsxChunk) + chunk_size;
  }
  at += 4;
  extents.push_back({h->chunk_list, at, "the chunk list", none});
  if (!b.holds(at, 4 * model_count + 4)) return "the model checksums run past the file";
  extents.push_back({at, at + 4 * model_count, "the model checksums", none});
  at += 4 * model_count;
  u64 texture_count = b.word(at);
  if (!b.holds(at + 4, 4 * texture_count + 4)) return "the texture checksums run past the file";
  extents.push_back({at, at + 4 + 4 * texture_count, "the texture table", none});
  at += 4 + 4 * texture_count;
  // From here on the file is dropped once its textures are uploaded (unless the region keeps it).
  const u64 dropped_from = at;
  u64 pal16 = b.word(at);
  if (!b.holds(at + 4, sizeof(PsxPalette16) * pal16 + 4)) return "the 16-colour palettes run past the file";
  extents.push_back({at, at + 4 + sizeof(PsxPalette16) * pal16, "the 16-colour palettes", none});
  at += 4 + sizeof(PsxPalette16) * pal16;
  u64 pal256 = b.word(at);
  if (!b.holds(at + 4, sizeof(PsxPalette256) * pal256 + 4)) return "the 256-colour palettes run past the file";
  extents.push_back({at, at + 4 + sizeof(PsxPalette256) * pal256, "the 256-colour palettes", none});
  at += 4 + sizeof(PsxPalette256) * pal256;
  u64 records = b.word(at);
  if (!b.holds(at + 4, 4 * records)) return "the texture record table runs past the file";
  extents.push_back({at, at + 4 + 4 * records, "the texture record table", none});
  for (u64 i = 0; i < records; ++i) {
    u64 offset = b.word(at + 4 + 4 * i), end = 0;
    if (offset % 4) return unaligned("texture record", i, offset);
    if (const char* p = check_record(b, offset, &end)) return p;
    extents.push_back({offset, end, "texture record", i});
  }

  // The models: their vertices first (a vertex count can run them over what follows), then
  // their faces.
  for (u64 i = 0; i < model_count; ++i) {
    u64 offset = b.word(models_at + 4 + 4 * i), end = 0;
    if (offset % 4) return unaligned("model", i, offset);
    if (const char* p = check_vertices(b, offset, &end)) return p;
    extents.push_back({offset, end, kModel, i});
  }
  if (const char* p = overlap(extents)) return p;
  for (Extent& model : extents) {
    if (model.what != kModel) continue;
    const SModel* m = reinterpret_cast<const SModel*>(file + model.start);
    if (const char* p = check_faces(b, m, model.end, u32(texture_count), &model.end)) return p;
    if (model.end > dropped_from) {
      static char text[112];
      std::snprintf(text, sizeof text, "model %llu lies among the palettes and texture records",
                    static_cast<unsigned long long>(model.index));
      return text;
    }
  }
  return overlap(extents);
}
