// Region files and BMP pictures in the game's layouts, written field by field.
#include "tools/make_psx_region/psx_region.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace psx_region {

namespace {

// Every inconsistency in a description ends here with abort, so the writers below carry on after a
// check without an error path, and no bytes reach main.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "make_psx_region: %s\n", what);
  std::abort();
}

void put8(Bytes& b, u8 v) { b.push_back(char(v)); }
// Copies the value's bytes as the host holds them, so the layouts come out low byte first only on
// a little-endian host. put32 and set32 depend on the same thing.
void put16(Bytes& b, u16 v) { b.append(reinterpret_cast<const char*>(&v), 2); }
void put32(Bytes& b, u32 v) { b.append(reinterpret_cast<const char*>(&v), 4); }
// Overwrites four bytes that must already exist. The writers put a zero word first and fill it in
// here once the position it names is known.
void set32(Bytes& b, std::size_t at, u32 v) { std::memcpy(&b[at], &v, 4); }
void align4(Bytes& b) {
  while (b.size() % 4) b.push_back('\0');
}

// An explicit length wins. Otherwise the plain part is 16 bytes (4 words), texture index and
// corner coordinates make it 28 (7 words), and flag 0x20 adds the window word for 8.
u32 face_words(const Face& f) {
  if (f.words) return f.words;
  if (f.texture < 0) return 4;
  return (f.flags & 0x20) ? 8 : 7;
}

// A textured face has all its fields written, the window too, and the final resize settles the
// length: with 7 words the window is cut off again. The size field is always words * 4, whatever
// was appended.
void write_face(Bytes& b, const Face& f, u32 words, s32 texture_index) {
  std::size_t start = b.size();
  u16 flags = f.flags;
  if (f.texture >= 0) flags |= 0x3;
  put16(b, flags);
  put16(b, u16(words * 4));
  for (u8 c : f.corners) put8(b, c);
  put32(b, f.colour);
  put16(b, f.normal);
  put16(b, f.collision);
  if (f.texture >= 0) {
    put32(b, u32(texture_index));
    put32(b, u32(f.uv[0]) | u32(f.uv[1]) << 16);
    put32(b, u32(f.uv[2]) | u32(f.uv[3]) << 16);
    put32(b, f.window);
  }
  // The record is as long as it says: shorter ones are cut, longer ones padded.
  b.resize(start + words * 4, '\0');
}

// fault_done belongs to the caller and is shared by all models of a region, so a face fault
// damages one face in the file and leaves the others whole.
void write_model(Bytes& b, const Model& m, Fault fault, bool& fault_done, u32 texture_count) {
  if (m.precision < 1) fail("a model's vertex precision is at least 1");
  // The box in whole units around the vertices (rounded outwards), the radius in 20.12.
  const s32 p = m.precision;
  // Integer division truncates towards zero, so each sign needs its own formula to round outwards.
  // With p = 16, 17 gives down 1 and up 2, while -17 gives down -2 and up -1.
  auto down = [p](s32 c) { return s16(c >= 0 ? c / p : -((-c + p - 1) / p)); };
  auto up = [p](s32 c) { return s16(c >= 0 ? (c + p - 1) / p : -(-c / p)); };
  // Each axis holds its maximum first and its minimum second. The i == 0 tests below replace the
  // zeros with the first vertex; a model without vertices keeps a box of zeros.
  s16 box[3][2] = {{0, 0}, {0, 0}, {0, 0}};
  s32 radius2 = 0;
  for (std::size_t i = 0; i < m.vertices.size(); ++i) {
    const Vertex& v = m.vertices[i];
    const s32 c[3] = {v.x, v.y, v.z};
    for (int a = 0; a < 3; ++a) {
      if (i == 0 || up(c[a]) > box[a][0]) box[a][0] = up(c[a]);
      if (i == 0 || down(c[a]) < box[a][1]) box[a][1] = down(c[a]);
    }
    radius2 = std::max(radius2, s32(v.x) * v.x + s32(v.y) * v.y + s32(v.z) * v.z);
  }
  // Counts up to the whole square root, rounded down, then scales it. A distance of 32 at
  // precision 16 becomes (32 << 12) / 16 = 8192, which is 2.0 in 20.12.
  s32 radius = 0;
  while (s64(radius + 1) * (radius + 1) <= radius2) ++radius;
  radius = (radius << 12) / p;
  // The header up to lod_next is 28 bytes, with the vertex count at byte 2. write_region patches
  // models by these positions, so a change here has to be made there too.
  put16(b, m.flags);
  put16(b, u16(m.vertices.size()));
  put16(b, u16(m.normals.size()));
  put16(b, u16(m.faces.size()));
  put32(b, u32(radius));
  for (auto& axis : box) {
    put16(b, u16(axis[0]));
    put16(b, u16(axis[1]));
  }
  put16(b, u16(m.lod_distance));
  put16(b, u16(m.lod_next));
  for (const Vertex& v : m.vertices) put16(b, u16(v.x)), put16(b, u16(v.y)), put16(b, u16(v.z)), put16(b, v.flags);
  for (const Vertex& v : m.normals) put16(b, u16(v.x)), put16(b, u16(v.y)), put16(b, u16(v.z)), put16(b, v.flags);
  for (const Face& f : m.faces) {
    u32 words = face_words(f);
    s32 index = f.texture;
    if (!fault_done && (fault == Fault::face_size_zero || fault == Fault::face_size_short ||
                        fault == Fault::face_size_unaligned)) {
      fault_done = true;
      // The face is written at its full length and only its size field, at byte 2, is overwritten.
      // Later faces stay where they were, and the stated size alone disagrees: 0, 12, or 30 for a
      // 28-byte face.
      std::size_t start = b.size();
      write_face(b, f, words, index);
      const u16 size = fault == Fault::face_size_zero ? 0 : fault == Fault::face_size_short ? 12 : u16(words * 4 + 2);
      std::memcpy(&b[start + 2], &size, 2);
      continue;
    }
    if (!fault_done && fault == Fault::texture_index_past_table && f.texture >= 0) {
      // The count is the first index past the table. Untextured faces are passed over, so the
      // fault waits for the first textured one.
      index = s32(texture_count);
      fault_done = true;
    }
    write_face(b, f, words, index);
  }
}

// index is the texture's place in the region's checksum list, not its place among the records; the
// two differ once a texture without a record comes before it.
void write_texture_record(Bytes& b, const Texture& t, u32 index) {
  put32(b, t.options);
  put32(b, t.kind);
  put32(b, t.palette);
  put32(b, index);
  put16(b, t.width);
  put16(b, t.height);
  if (t.kind == kind_dreamcast) {
    // The stub a converted Dreamcast record leaves: formats and an empty pixel block.
    put8(b, 1), put8(b, 1), put16(b, 0);
    put32(b, 8);
    return;
  }
  // The row pointers below index the pixels by width and height, so the sizes must agree. The
  // Dreamcast stub has returned by now and needs no pixels.
  if (t.pixels.size() != std::size_t(t.width) * t.height) fail("a texture's pixels do not match its size");
  for (u16 y = 0; y < t.height; ++y) {
    const u8* row = &t.pixels[std::size_t(y) * t.width];
    if (t.kind == kind_8bit) {
      // Rows are filled up to whole 16-bit words: a width of 5 takes 6 bytes.
      u32 bytes = (t.width + 1u) & ~1u;
      for (u32 x = 0; x < bytes; ++x) put8(b, x < t.width ? row[x] : 0);
    } else {
      // Two pixels share a byte and rows again end on a 16-bit word: a width of 5 gives (8 / 2) &
      // ~1 = 4 bytes, a width of 4 gives 2. The left pixel goes into the low four bits.
      u32 bytes = ((t.width + 3u) / 2) & ~1u;
      for (u32 x = 0; x < bytes; ++x) {
        u8 lo = 2 * x < t.width ? row[2 * x] & 15 : 0, hi = 2 * x + 1 < t.width ? row[2 * x + 1] & 15 : 0;
        put8(b, u8(lo | hi << 4));
      }
    }
  }
  align4(b);
}

}  // namespace

// 32-bit FNV-1a over the name with a to z folded to capitals, so names that differ only in letter
// case share a checksum.
u32 checksum_of(const char* name) {
  u32 h = 2166136261u;
  for (const char* c = name; *c; ++c) h = (h ^ u8(*c >= 'a' && *c <= 'z' ? *c - 32 : *c)) * 16777619u;
  return h;
}

// The first character lands in the lowest byte, so put32 on a little-endian host writes the four
// in reading order. The string must have at least four characters.
u32 fourcc(const char* four) {
  return u32(u8(four[0])) | u32(u8(four[1])) << 8 | u32(u8(four[2])) << 16 | u32(u8(four[3])) << 24;
}

// The bits of a vertex number choose its corner: bit 0 for +x, bit 1 for the top at y = -2 hy, bit
// 2 for +z. Vertex 5 is (hx, 0, hz). The box stands on y = 0 because y points down.
Model box_model(u32 checksum, s16 hx, s16 hy, s16 hz, s32 texture) {
  Model m;
  m.checksum = checksum;
  for (int i = 0; i < 8; ++i)
    m.vertices.push_back({s16(i & 1 ? hx : -hx), s16(i & 2 ? -2 * hy : 0), s16(i & 4 ? hz : -hz), 0});
  static const u8 sides[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
  static const s16 normals[6][3] = {{0, 0, -4096}, {0, 0, 4096}, {0, 4096, 0}, {0, -4096, 0}, {-4096, 0, 0}, {4096, 0, 0}};
  for (int s = 0; s < 6; ++s) {
    m.normals.push_back({normals[s][0], normals[s][1], normals[s][2], 0});
    Face f;
    f.corners = {sides[s][0], sides[s][1], sides[s][2], sides[s][3]};
    // Each side faces outwards: seen from outside its corners 0, 1, 3, 2 run clockwise (y down).
    const Vertex &a = m.vertices[f.corners[0]], &b = m.vertices[f.corners[1]], &c = m.vertices[f.corners[2]];
    const s32 u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, w[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    // The dot product of the turn of corners 0, 1, 2 with the side's normal. For side 0 the turn
    // is -4 hx hy along z and the normal is -4096, so the result is positive and corners 1 and 2
    // change places. Corner 3 lies opposite corner 0 and can stay.
    const s64 turn = s64(u[1] * w[2] - u[2] * w[1]) * normals[s][0] + s64(u[2] * w[0] - u[0] * w[2]) * normals[s][1] +
                     s64(u[0] * w[1] - u[1] * w[0]) * normals[s][2];
    if (turn > 0) std::swap(f.corners[1], f.corners[2]);
    f.normal = u16(s);
    // Gives the sides separate greys, from 0x404040 for side 0 to 0x909090 for side 5, with no
    // carry between the bytes.
    f.colour = 0x00404040u + 0x00101010u * u32(s);
    f.texture = texture;
    f.uv = {0x0000, 0x001f, 0x1f00, 0x1f1f};
    m.faces.push_back(f);
  }
  return m;
}

Model tiled_box_model(u32 checksum, s16 hx, s16 hy, s16 hz, s32 texture, s32 tiles) {
  // Corner numbers are bytes. 14 tiles need 15 * 15 + 8 = 233 vertices, while 15 would need 264.
  if (tiles < 1 || (tiles + 1) * (tiles + 1) + 8 > 255) fail("a tiled box has 1 to 14 tiles a side");
  Model m = box_model(checksum, hx, hy, hz, texture);
  // Side 3 is the top (y = -2 hy, normal up): its corners 2, 3, 6, 7 give the winding of the tiles.
  const Face top = m.faces[3];
  // The face was copied first because erasing moves the ones behind it. Its normal and the eight
  // box vertices stay: the tiles still use normal 3, and the other sides still use the corners.
  m.faces.erase(m.faces.begin() + 3);
  const u8 first = u8(m.vertices.size());
  // Vertices go row by row, so grid point (i, k) has number first + k * (tiles + 1) + i.
  // Multiplying before dividing puts the last point exactly on the far edge.
  for (s32 k = 0; k <= tiles; ++k)
    for (s32 i = 0; i <= tiles; ++i)
      m.vertices.push_back({s16(-hx + 2 * hx * i / tiles), s16(-2 * hy), s16(-hz + 2 * hz * k / tiles), 0});
  // A corner of the top side by its place in x (i) and z (k) on the tile grid.
  auto grid = [&](u8 corner) {
    // The sign tells the two ends of an axis apart, so hx and hz must be positive.
    const Vertex& v = m.vertices[corner];
    return std::array<s32, 2>{v.x > 0 ? 1 : 0, v.z > 0 ? 1 : 0};
  };
  for (s32 k = 0; k < tiles; ++k)
    for (s32 i = 0; i < tiles; ++i) {
      Face f = top;
      for (int c = 0; c < 4; ++c) {
        const auto g = grid(top.corners[size_t(c)]);
        // Each tile takes the top's corners in the same order and so keeps its winding. With 2
        // tiles a side, the far corner (1, 1) of tile i = 0, k = 1 is 8 + 2 * 3 + 0 + 1 = 15.
        f.corners[size_t(c)] = u8(first + (k + g[1]) * (tiles + 1) + i + g[0]);
      }
      m.faces.push_back(f);
    }
  return m;
}

// Each polygon brings its own vertices and one normal, with nothing shared between neighbours.
// This keeps the face's normal number equal to the polygon's place in the list.
Model polygon_model(u32 checksum, const std::vector<Polygon>& polygons) {
  Model m;
  m.checksum = checksum;
  for (const Polygon& p : polygons) {
    const std::size_t n = p.outline.size();
    if (n != 3 && n != 4) fail("a polygon has 3 or 4 corners");
    if (m.vertices.size() + n > 255) fail("a polygon model holds at most 255 corners");
    std::vector<std::array<s16, 3>> o = p.outline;
    auto diff = [&](std::size_t i) {
      return std::array<double, 3>{double(o[i][0] - o[0][0]), double(o[i][1] - o[0][1]), double(o[i][2] - o[0][2])};
    };
    const auto u = diff(1), w = diff(2);
    // Cross product of the first three corners, in doubles so products of large differences do not
    // overflow. A fourth corner is not consulted, so three corners in a line fail even in a quad
    // with area.
    const double r[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (len == 0) fail("a polygon has no area");
    // The front looks along `front`: there the outline runs the other way round than the
    // right-hand turn of its corners.
    double sign = r[0] * p.front[0] + r[1] * p.front[1] + r[2] * p.front[2] > 0 ? 1 : -1;
    // Reversing changes only the winding. The normal uses r from the original outline times sign,
    // so it points to the front either way: r = (0, 100, 0) with front (0, -1, 0) gives sign -1,
    // no reversal and the normal (0, -4096, 0).
    if (sign > 0) std::reverse(o.begin(), o.end());
    const u8 base = u8(m.vertices.size());
    for (const auto& c : o) m.vertices.push_back({c[0], c[1], c[2], 0});
    m.normals.push_back({s16(std::lround(4096 * sign * r[0] / len)), s16(std::lround(4096 * sign * r[1] / len)),
                         s16(std::lround(4096 * sign * r[2] / len)), 0});
    Face f;
    if (n == 3) {
      // A triangle still fills four corner slots, so its last corner is repeated and flag 0x10
      // marks it.
      f.flags = 0x10;
      f.corners = {base, u8(base + 1), u8(base + 2), u8(base + 2)};
    } else {
      f.corners = {base, u8(base + 1), u8(base + 3), u8(base + 2)};  // the outline runs 0, 1, 3, 2
    }
    f.normal = u16(m.normals.size() - 1);
    f.collision = p.collision;
    f.colour = p.colour;
    m.faces.push_back(f);
  }
  return m;
}

Palette gradient_palette(u32 checksum, u32 colours, s32 key) {
  Palette p{checksum, {}};
  for (u32 i = 0; i < colours; ++i) {
    u16 c = u16((i * 7 % 32) | (i * 3 % 32) << 5 | (31 - i % 32) << 10);
    // 0x7C1F is the transparent key, so an ordinary entry may not hold it; only the entry chosen
    // by key does. A negative key, or one past the end, leaves the palette without any.
    if (c == 0x7C1F) c = 0x7C1E;
    p.colours.push_back(c);
  }
  if (key >= 0 && u32(key) < colours) p.colours[u32(key)] = 0x7C1F;
  return p;
}

Texture checker_texture(u32 checksum, u32 kind, u16 width, u16 height, u32 palette, u32 seed) {
  Texture t{checksum, kind, palette, width, height, {}, 0, true};
  u32 colours = kind == kind_4bit ? 16 : 256;
  // Blocks of 4 x 4 pixels step one colour at a time to the right and downwards: with seed 0,
  // pixel (9, 4) gets 2 + 1 = 3. The remainder keeps indexes within the 16 or 256 colours.
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) t.pixels.push_back(u8((x / 4 + y / 4 + seed) % colours));
  return t;
}

std::vector<u16> keyed_colours(const std::vector<u16>& colours) {
  // The first key makes itself transparent and every colour after it opaque; before it only
  // black becomes opaque black. Without a key all are opaque.
  auto first_key = std::find_if(colours.begin(), colours.end(), [](u16 c) { return (c & 0x7fff) == 0x7C1F; });
  std::vector<u16> out;
  // The key test ignores the top bit. For example 0, 0x7C1F, 0, 0x7C1F becomes 0x8000, 0, 0x8000,
  // 0: later keys are transparent as well, and black on either side of the first key ends up
  // opaque.
  for (auto it = colours.begin(); it != colours.end(); ++it) {
    bool key = (*it & 0x7fff) == 0x7C1F;
    if (first_key == colours.end())
      out.push_back(u16(*it | 0x8000));
    else if (key)
      out.push_back(0);
    else if (it > first_key)
      out.push_back(u16(*it | 0x8000));
    else
      out.push_back(*it == 0 ? 0x8000 : *it);
  }
  return out;
}

// Packs pixels as write_texture_record lays them out, leftmost in the lowest bits: 4-bit pixels 1,
// 2, 3, 4 make 0x4321. Places past the width are zero, so a width of 5 takes two words.
std::vector<u16> vram_words(const Texture& t) {
  std::vector<u16> words;
  u32 per_word = t.kind == kind_8bit ? 2 : 4, row_words = (t.width + per_word - 1) / per_word;
  for (u32 y = 0; y < t.height; ++y)
    for (u32 w = 0; w < row_words; ++w) {
      u16 v = 0;
      for (u32 k = 0; k < per_word; ++k) {
        u32 x = w * per_word + k;
        u32 p = x < t.width ? t.pixels[y * t.width + x] : 0;
        v = u16(v | (per_word == 2 ? (p & 255) << (8 * k) : (p & 15) << (4 * k)));
      }
      words.push_back(v);
    }
  return words;
}

Chunk zone_chunk(s32 min_x, s32 min_z, s32 max_x, s32 max_z, s16 columns, s16 rows,
                 const std::vector<std::vector<u32>>& cells) {
  if (cells.size() != std::size_t(columns) * rows) fail("a zone grid needs columns x rows cells");
  Chunk c{tag_zone, {}};
  put32(c.data, u32(min_x)), put32(c.data, u32(min_z)), put32(c.data, u32(max_x)), put32(c.data, u32(max_z));
  put16(c.data, u16(columns)), put16(c.data, u16(rows));
  // Cells differ in length, 16 bytes plus 4 for each index, and no offsets are stored, so a cell
  // is found by walking from the first. An empty cell still takes its 16 bytes.
  for (const auto& cell : cells) {
    put32(c.data, 0), put32(c.data, 0);
    put32(c.data, u32(cell.size()));
    for (u32 i : cell) put32(c.data, i);
    put32(c.data, 0);
  }
  return c;
}

Chunk hierarchy_chunk(const std::vector<u16>& parents) {
  Chunk c{fourcc("HIER"), {}};
  for (u16 p : parents) put16(c.data, p);
  // write_region adds no padding between chunks, so each builder keeps its own length a multiple
  // of 4. Three parents take 8 bytes, and the size alone does not tell them from four.
  align4(c.data);
  return c;
}

Chunk vertex_colours_chunk(const std::vector<u32>& colours) {
  Chunk c{fourcc("RGBs"), {}};
  for (u32 v : colours) put32(c.data, v);
  return c;
}

Chunk wibble_chunk(const std::vector<WibbleEntry>& entries) {
  constexpr u32 header_bytes = 12, item_bytes = 36;
  Chunk c{tag_wibble, {}};
  for (const WibbleEntry& e : entries) {
    // The item is named by its byte offset in the region file: item 2 is at 12 + 2 * 36 = 84. Both
    // constants must match the header and item layout of write_region. No offset can be 0, which
    // lets the zero word at the end close the list.
    put32(c.data, header_bytes + item_bytes * e.item);
    put16(c.data, u16(e.u_rate)), put16(c.data, u16(e.v_rate));
    put32(c.data, u32(e.rate));
    put32(c.data, u32(e.faces.size()));
    for (const auto& face : e.faces)
      for (const WibbleCorner& k : face) c.data += {char(k.u), char(k.v), char(k.u_wibble), char(k.v_wibble)};
  }
  put32(c.data, 0);
  return c;
}

Chunk pulse_chunk(const std::vector<PulseRecord>& records) {
  Chunk c{tag_pulse, {}};
  for (const PulseRecord& p : records) {
    // The key count is stored in one byte. Records are neither counted nor terminated; the chunk's
    // size bounds them.
    if (p.keys.size() > 255) fail("a pulsing colour has at most 255 keys");
    c.data += {char(p.colour), char(p.keys.size()), char(p.key), char(p.time)};
    for (const PulseKey& k : p.keys) c.data += {char(k.r), char(k.g), char(k.b), char(k.duration)};
  }
  return c;
}

Chunk texture_anims_chunk(const std::vector<TextureAnim>& anims) {
  Chunk c{tag_texture_anims, {}};
  put32(c.data, u32(anims.size()));
  for (const TextureAnim& a : anims) {
    char name[8] = {};
    // Longer names are cut at 8 bytes and shorter ones filled with zeros; a name of 8 or more has
    // no terminator.
    std::memcpy(name, a.name.data(), std::min<std::size_t>(8, a.name.size()));
    c.data.append(name, 8);
    put32(c.data, u32(a.frames.size()));
    for (auto [word, texture] : a.frames) put32(c.data, word), put32(c.data, texture);
  }
  return c;
}

// n is the number of frames between keys. The first and last frame always have a key, so a
// remainder adds one: n = 3 over 10 frames gives 9 / 4 = 2 remainder 1, hence 4 keys, at frames 0,
// 4, 8 and 9.
u32 channel_key_count(u8 n, u32 frames) {
  if (frames == 0) return 0;
  u32 c = frames - 1, e = 0;
  if (n > 0) e = c % (n + 1u), c /= n + 1u;
  return 1 + c + (e ? 1 : 0);
}

// A negative mode picks the encoding from the keys: 15 stores nothing more, 14 a single value, 0
// whole 16-bit keys, and 1 to 13 differences of mode + 1 bits. An empty key list counts as all
// zero.
Bytes encode_channel(const Channel& ch, u32 frames, s32 mode) {
  if (ch.n > 15) fail("a channel has at most 15 frames between keys");
  bool all_zero = std::all_of(ch.keys.begin(), ch.keys.end(), [](s16 k) { return k == 0; });
  bool constant = !ch.keys.empty() && std::all_of(ch.keys.begin(), ch.keys.end(), [&](s16 k) { return k == ch.keys[0]; });
  if (mode < 0) {
    if (all_zero) {
      mode = 15;
    } else if (constant) {
      mode = 14;
    } else {
      s32 widest = 0;
      for (std::size_t i = 1; i < ch.keys.size(); ++i) widest = std::max(widest, std::abs(s32(ch.keys[i]) - ch.keys[i - 1]));
      // Finds the smallest signed width whose positive limit holds the widest step. A step of 5
      // needs 4 bits (limit 7), so mode 3; steps over 8191 fall back to mode 0. A step of -8 takes
      // 5 bits here, though 4 would hold it.
      s32 bits = 2;
      while (bits <= 14 && widest > (1 << (bits - 1)) - 1) ++bits;
      mode = bits <= 14 ? bits - 1 : 0;
    }
  }
  Bytes out;
  put8(out, u8(ch.n << 4 | mode));
  if (mode == 15) return out;
  if (ch.keys.empty()) fail("a channel needs its keys");
  put16(out, u16(ch.keys[0]));
  if (mode == 14) return out;
  // Modes 15 and 14 have returned already, so a constant channel may come with any number of keys.
  // From here on the reader has to derive the count from n and the frames.
  if (ch.keys.size() != channel_key_count(ch.n, frames)) fail("a channel has the wrong number of keys for its frames");
  if (mode == 0) {
    for (std::size_t i = 1; i < ch.keys.size(); ++i) put16(out, u16(ch.keys[i]));
    return out;
  }
  u32 bits = u32(mode) + 1, acc = 0, filled = 0;
  for (std::size_t i = 1; i < ch.keys.size(); ++i) {
    s32 d = s32(ch.keys[i]) - ch.keys[i - 1];
    if (d > (1 << (bits - 1)) - 1 || d < -(1 << (bits - 1))) fail("a key difference does not fit the channel's mode");
    // Differences go out highest bit first and run across byte borders: 5 and then -2 in 4 bits
    // make 0101 1110, or 0x5E.
    for (s32 b = s32(bits) - 1; b >= 0; --b) {
      acc = acc << 1 | ((u32(d) >> b) & 1);
      if (++filled == 8) put8(out, u8(acc)), acc = 0, filled = 0;
    }
  }
  // Leftover bits move to the top of a last byte, so the next channel starts on a whole byte. A
  // single 4-bit 5 ends as 0x50.
  if (filled) put8(out, u8(acc << (8 - filled)));
  return out;
}

Chunk animations_chunk(const std::vector<Animation>& anims) {
  Chunk c{tag_anims, {}};
  put32(c.data, u32(anims.size()));
  std::size_t table = c.data.size();
  for (std::size_t i = 0; i < anims.size(); ++i) put32(c.data, 0), put32(c.data, anims[i].frames);
  for (std::size_t i = 0; i < anims.size(); ++i) {
    // Offsets count from the start of the chunk's data, not of the file: with two animations the
    // first is 4 + 2 * 8 = 20. Channels follow unpadded, so an animation may start at an odd
    // offset.
    set32(c.data, table + 8 * i, u32(c.data.size()));
    for (const auto& part : anims[i].parts)
      for (const Channel& ch : part) c.data += encode_channel(ch, anims[i].frames);
  }
  align4(c.data);
  return c;
}

Chunk precomputed_chunk(const std::vector<PrecomputedAnimation>& anims) {
  Chunk c{tag_precomputed, {}};
  put32(c.data, u32(anims.size()));
  std::size_t table = c.data.size();
  // The table entry is 8 bytes as in animations_chunk, but the second word is split between the
  // frame count and in_between. The step of 8 below depends on it.
  for (const PrecomputedAnimation& a : anims) put32(c.data, 0), put16(c.data, a.frames), put16(c.data, u16(a.in_between));
  for (std::size_t i = 0; i < anims.size(); ++i) {
    set32(c.data, table + 8 * i, u32(c.data.size()));
    for (const PartTransform& t : anims[i].transforms) {
      for (auto& row : t.m)
        for (s16 v : row) put16(c.data, u16(v));
      for (s16 v : t.t) put16(c.data, u16(v));
    }
  }
  return c;
}

namespace {

// Both the lookup and the usage line read this table, so a new fault needs a row here to be
// reachable from the command line.
constexpr std::pair<const char*, Fault> kFaults[] = {
    {"face-size-0", Fault::face_size_zero},
    {"face-size-12", Fault::face_size_short},
    {"face-size-unaligned", Fault::face_size_unaligned},
    {"index-past-table", Fault::texture_index_past_table},
    {"no-end-tag", Fault::no_end_tag},
    {"offset-past-file", Fault::offset_past_file},
    {"two-models-one-offset", Fault::two_models_one_offset},
    {"vertices-over-chunk-list", Fault::vertices_over_chunk_list},
    {"model-in-texture-records", Fault::model_in_texture_records},
    {"chunk-list-over-items", Fault::chunk_list_over_items},
    {"unaligned-model-offset", Fault::unaligned_model_offset},
    {"unaligned-chunk", Fault::unaligned_chunk},
    {"model-in-padding", Fault::model_in_padding},
};

}  // namespace

Fault fault_named(const std::string& name) {
  for (const auto& [n, fault] : kFaults)
    if (name == n) return fault;
  // An unknown name and an empty one give the same answer; main tells them apart by checking
  // whether a name was given.
  return Fault::none;
}

const char* fault_names() {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid.
  static const std::string names = [] {
    std::string all;
    for (const auto& [n, fault] : kFaults) all += (all.empty() ? "" : "|") + std::string(n);
    return all;
  }();
  return names.c_str();
}

// Writes header, items, models, chunks and then the tables in one pass, filling in offsets as
// positions become known. Each fault is applied where the bytes it changes exist and before later
// steps need them. The caller's region is not changed.
Bytes write_region(const Region& r, Fault fault) {
  if (fault == Fault::chunk_list_over_items) {
    // Enough items (more of the first) to hold the chunk list and the tables behind it.
    const Bytes plain = write_region(r);
    u32 chunks;
    std::memcpy(&chunks, &plain[4], 4);
    // One extra item covers the division's remainder and one is item 0, which stays: 1000 bytes
    // need 27 + 2 = 29 items, and the last 28 span 1008. More items leave the part behind them
    // equally long, so the second call passes this test.
    const std::size_t needed = (plain.size() - chunks) / 36 + 2;
    if (r.items.size() < needed) {
      if (r.items.empty()) fail("a chunk list over the items needs an item");
      Region more = r;
      more.items.resize(needed, r.items[0]);
      return write_region(more, fault);
    }
  }
  Bytes b;
  put16(b, r.version);
  put16(b, 0);
  put32(b, 0);  // the chunk list's offset, set below
  put32(b, u32(r.items.size()));
  for (const Item& it : r.items) {
    // An item is 36 bytes from here to its colour, a size also used by the wibble offsets and the
    // chunk list fault.
    if (it.model >= r.models.size()) fail("an item names a model the region does not have");
    put16(b, it.flags);
    put16(b, 0);
    for (s32 p : it.pos) put32(b, u32(p));
    for (s16 a : it.angles) put16(b, u16(a));
    put16(b, it.model);
    put8(b, 0), put8(b, 0), put8(b, 0), put8(b, 0);  // sort offsets and the region slot
    put32(b, 0);                                      // next
    put32(b, it.colour);
  }
  put32(b, u32(r.models.size()));
  std::size_t offsets = b.size();
  for (std::size_t i = 0; i < r.models.size(); ++i) put32(b, 0);
  bool fault_done = false;
  for (std::size_t i = 0; i < r.models.size(); ++i) {
    set32(b, offsets + 4 * i, u32(b.size()));
    write_model(b, r.models[i], fault, fault_done, u32(r.textures.size()));
  }
  // The offset is 1 MiB, past the end of any smaller file. The model itself is still written.
  if (fault == Fault::offset_past_file && !r.models.empty()) set32(b, offsets, 0x00100000);
  if (fault == Fault::two_models_one_offset) {
    if (r.models.size() < 2) fail("two models at one offset need two models");
    std::memcpy(&b[offsets + 4], &b[offsets], 4);
  }
  if (fault == Fault::vertices_over_chunk_list) {
    // The last model's vertices end 8 bytes into the chunk list (its faces behind them).
    if (r.models.empty()) fail("a vertex count needs a model");
    u32 last;
    std::memcpy(&last, &b[offsets + 4 * (r.models.size() - 1)], 4);
    u16 vertices;
    std::memcpy(&vertices, &b[last + 2], 2);
    // This has to run while the buffer still ends where the chunk list will begin. Six 28-byte
    // faces behind the normals are 168 bytes, so the count grows by 168 / 8 + 1 = 22 and the
    // arrays reach 8 bytes further than the faces.
    const u32 normals_end = last + 28 + 8 * (vertices + u32(r.models.back().normals.size()));
    vertices = u16(vertices + (b.size() - normals_end) / 8 + 1);
    std::memcpy(&b[last + 2], &vertices, 2);
  }
  if (fault == Fault::unaligned_model_offset) {
    if (r.models.empty()) fail("an unaligned model offset needs a model");
    u32 first;
    std::memcpy(&first, &b[offsets], 4);
    // Models start on multiples of 4, so adding 2 breaks the alignment while staying inside the
    // file.
    set32(b, offsets, first + 2);
  }

  set32(b, 4, u32(b.size()));
  // An extra chunk with 2 bytes of data pushes every chunk after it off the 4-byte grid, though
  // all stated sizes remain true.
  if (fault == Fault::unaligned_chunk) {
    put32(b, 0x7f);
    put32(b, 2);
    put16(b, 0);
  }
  for (const Chunk& c : r.chunks) {
    put32(b, c.tag);
    put32(b, u32(c.data.size()));
    b += c.data;
  }
  if (fault == Fault::no_end_tag) return b;
  put32(b, 0xffffffffu);
  // No count precedes these checksums: there is one for each model, in the order of the offset
  // table.
  for (const Model& m : r.models) put32(b, m.checksum);
  put32(b, u32(r.textures.size()));
  for (const Texture& t : r.textures) put32(b, t.checksum);
  // Palettes of 16 colours come first, then those of 256, each group behind its own count and in
  // the region's order.
  for (u32 size : {16u, 256u}) {
    u32 n = 0;
    for (const Palette& p : r.palettes) n += p.colours.size() == size;
    put32(b, n);
    for (const Palette& p : r.palettes) {
      if (p.colours.size() != size) continue;
      put32(b, p.checksum);
      for (u16 c : p.colours) put16(b, c);
    }
  }
  for (const Palette& p : r.palettes)
    if (p.colours.size() != 16 && p.colours.size() != 256) fail("a palette holds 16 or 256 colours");
  u32 records = 0;
  // A texture without a record still has its checksum in the list above; only its pixels are left
  // out.
  for (const Texture& t : r.textures) records += t.record;
  put32(b, records);
  std::size_t record_offsets = b.size();
  for (u32 i = 0; i < records; ++i) put32(b, 0);
  align4(b);
  u32 n = 0;
  for (std::size_t i = 0; i < r.textures.size(); ++i) {
    if (!r.textures[i].record) continue;
    // n counts records and i counts textures. If the middle one of three has no record, records 0
    // and 1 carry the indexes 0 and 2.
    set32(b, record_offsets + 4 * n++, u32(b.size()));
    write_texture_record(b, r.textures[i], u32(i));
  }
  if (fault == Fault::model_in_texture_records) {
    if (r.models.empty() || records == 0) fail("a model among the texture records needs both");
    std::memcpy(&b[offsets], &b[record_offsets], 4);
  }
  if (fault == Fault::model_in_padding) {
    if (r.models.empty()) fail("a model in the padding needs a model");
    // A 28-byte model header must fit between the file's end and the next 2048-byte border. At
    // 4090 bytes only 6 remain, so 64 zeros move the end to 4154.
    if (b.size() % 2048 == 0 || 2048 - b.size() % 2048 < 28) b.resize(b.size() + 64, '\0');  // room in the sector
    set32(b, offsets, u32(b.size()));
  }
  if (fault == Fault::chunk_list_over_items) {
    // The chunk list and every table behind it, copied over the items from item 1 on; the
    // texture records stay where they are (the table's offsets still name them).
    u32 chunks;
    std::memcpy(&chunks, &b[4], 4);
    const std::size_t tables_end = record_offsets + 4 * records, over = 12 + 36;
    // Removes and inserts the same number of bytes, so nothing behind it moves and the record
    // offsets still hold. It comes last so that the copied tables are already filled in.
    b.replace(over, tables_end - chunks, b.substr(chunks, tables_end - chunks));
    set32(b, 4, u32(over));
  }
  return b;
}

Bytes write_bmp8(const Bmp& bmp) {
  if (bmp.pixels.size() != std::size_t(bmp.width) * bmp.height) fail("a picture's pixels do not match its size");
  u32 row = (bmp.width + 3u) & ~3u;
  u32 colours = u32(bmp.palette.size());
  // 14 bytes of file header, 40 of picture header and 4 for each colour: 256 colours put the
  // pixels at 1078.
  u32 pixels_at = 54 + 4 * colours;
  Bytes b;
  b += "BM";
  put32(b, pixels_at + row * bmp.height);
  put32(b, 0);
  put32(b, pixels_at);
  put32(b, 40);
  put32(b, bmp.width);
  put32(b, bmp.height);
  put16(b, 1);
  put16(b, 8);
  put32(b, 0);
  put32(b, row * bmp.height);
  put32(b, 2835), put32(b, 2835);
  // Only this field changes with colours_used; the palette and the pixel offset follow the real
  // number of colours.
  put32(b, bmp.colours_used ? bmp.colours_used : colours);
  put32(b, 0);
  for (const auto& c : bmp.palette) put8(b, c[0]), put8(b, c[1]), put8(b, c[2]), put8(b, 0);
  // Rows go out bottom first, each filled with zeros to a multiple of 4 bytes, so a width of 30
  // takes 32. Testing before the decrement lets the unsigned y reach row 0 and stop.
  for (u32 y = bmp.height; y-- > 0;) {
    for (u32 x = 0; x < row; ++x) put8(b, x < bmp.width ? bmp.pixels[std::size_t(y) * bmp.width + x] : 0);
  }
  return b;
}

}  // namespace psx_region
