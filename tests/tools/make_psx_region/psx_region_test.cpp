// The region writer against the file layout, field by field, and its command-line tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "game/engine/spool/spool_file.h"
#include "tests/support/run_program.h"
#include "tools/make_psx_region/psx_region.h"

namespace {

using namespace psx_region;

u32 w32(const std::string& b, std::size_t at) {
  u32 v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
u16 w16(const std::string& b, std::size_t at) {
  u16 v;
  std::memcpy(&v, &b[at], 2);
  return v;
}

TEST(RegionWriter, WritesTheFileLayoutFieldByField) {
  Region r;
  r.version = 3;
  Model m;
  m.checksum = 0xC0FFEE;
  m.vertices = {{1, 2, 3, 0}, {-4, 5, -6, 0x10}, {7, -8, 9, 0}};
  m.normals = {{0, -4096, 0, 0}};
  Face flat;
  flat.flags = 0x10;
  flat.corners = {0, 1, 2, 2};
  Face textured;
  textured.flags = 0x20;
  textured.texture = 1;
  textured.uv = {0x0102, 0x0304, 0x0506, 0x0708};
  textured.window = 0xE2012345;
  m.faces = {flat, textured};
  r.models = {m};
  r.items = {psx_region::Item{0x41, {4096, -8192, 12288}, {1, 2, 3}, 0, 0x112233}};
  r.palettes = {gradient_palette(0x16, 16, 0), gradient_palette(0x256, 256)};
  r.textures = {checker_texture(0xA, kind_4bit, 5, 3, 0x16), checker_texture(0xB, kind_8bit, 3, 2, 0x256)};
  r.chunks = {Chunk{7, "abcd"}};
  std::string b = write_region(r);

  EXPECT_EQ(w16(b, 0), 3);
  EXPECT_EQ(w32(b, 8), 1u);                          // items
  EXPECT_EQ(w16(b, 12), 0x41);                       // item flags
  EXPECT_EQ(w32(b, 12 + 8), u32(-8192));             // y
  EXPECT_EQ(w16(b, 12 + 20), 3);                     // z angle
  EXPECT_EQ(w32(b, 12 + 32), 0x112233u);             // colour
  EXPECT_EQ(w32(b, 48), 1u);                         // models
  u32 model = w32(b, 52);
  EXPECT_EQ(model, 56u);
  EXPECT_EQ(w16(b, model + 2), 3);
  EXPECT_EQ(w16(b, model + 4), 1);
  EXPECT_EQ(w16(b, model + 6), 2);
  EXPECT_EQ(s16(w16(b, model + 12)), 7);             // x maximum, then minimum
  EXPECT_EQ(s16(w16(b, model + 14)), -4);
  EXPECT_EQ(s16(w16(b, model + 24)), -1);            // default level-of-detail distance
  EXPECT_EQ(w16(b, model + 28 + 8 + 6), 0x10);       // second vertex's flags
  u32 face = model + 28 + 8 * 4;
  EXPECT_EQ(w32(b, face) >> 18, 4u);                 // a flat face is 4 words
  face += 16;
  EXPECT_EQ(w32(b, face) & 0xffff, 0x23u);           // textured: 0x3 with the window bit
  EXPECT_EQ(w32(b, face) >> 18, 8u);
  EXPECT_EQ(w32(b, face + 16), 1u);                  // texture index
  EXPECT_EQ(w32(b, face + 20), 0x03040102u);
  EXPECT_EQ(w32(b, face + 28), 0xE2012345u);
  u32 chunks = w32(b, 4);
  EXPECT_EQ(chunks, face + 32);
  EXPECT_EQ(w32(b, chunks), 7u);
  EXPECT_EQ(w32(b, chunks + 4), 4u);
  EXPECT_EQ(b.substr(chunks + 8, 4), "abcd");
  u32 tail = chunks + 12;
  EXPECT_EQ(w32(b, tail), 0xffffffffu);
  EXPECT_EQ(w32(b, tail + 4), 0xC0FFEEu);            // model checksums
  EXPECT_EQ(w32(b, tail + 8), 2u);                   // texture checksums
  EXPECT_EQ(w32(b, tail + 16), 0xBu);
  u32 pal16 = tail + 20;
  EXPECT_EQ(w32(b, pal16), 1u);
  EXPECT_EQ(w32(b, pal16 + 4), 0x16u);
  EXPECT_EQ(w16(b, pal16 + 8), 0x7C1F);               // the key at entry 0
  u32 pal256 = pal16 + 4 + 36;
  EXPECT_EQ(w32(b, pal256), 1u);
  u32 records = pal256 + 4 + 516;
  EXPECT_EQ(w32(b, records), 2u);
  u32 first = w32(b, records + 4), second = w32(b, records + 8);
  EXPECT_EQ(w32(b, first + 4), 16u);
  EXPECT_EQ(w32(b, first + 8), 0x16u);
  EXPECT_EQ(w32(b, first + 12), 0u);
  EXPECT_EQ(w16(b, first + 16), 5);
  EXPECT_EQ(second, first + 20 + 4 * 3);             // 4-bit rows of ((5 + 3) / 2) & ~1 = 4 bytes
  EXPECT_EQ(w32(b, second + 12), 1u);
  EXPECT_EQ(b.size(), second + 20 + 4u * 2);        // 8-bit rows of 4 bytes, then none
  // The pixels: two 4-bit pixels a byte, the first in the low nibble.
  const psx_region::Texture& t = r.textures[0];
  EXPECT_EQ(u8(b[first + 20]), u8(t.pixels[0] | t.pixels[1] << 4));

  // The loader's check accepts it and every file of the level; the faults are refused.
  std::string padded = b + std::string(64, '\0');
  EXPECT_EQ(psx_file_problem(reinterpret_cast<const u8*>(padded.data()), u32(padded.size())), nullptr);
  for (const LevelFile& f : demo_level()) {
    std::string file = write_region(f.region);
    EXPECT_EQ(psx_file_problem(reinterpret_cast<const u8*>(file.data()), u32(file.size())), nullptr) << f.name;
    EXPECT_EQ(demo_level_file(f.name), file);
  }
}

TEST(RegionWriter, TheToolWritesTheLevelAndItsDamagedFiles) {
  std::string dir = test_temp_dir("make_psx_region");
  ProgramRun run = run_program({tool_program("make_psx_region"), "--level", dir});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  for (const LevelFile& f : demo_level()) EXPECT_EQ(read_file(dir + "/" + f.name + ".PSX"), write_region(f.region));
  ASSERT_EQ(run_program({tool_program("make_psx_region"), "--region", "ZANIM", dir + "/x.psx", "--fault", "no-end-tag"})
                .exit_code,
            0);
  std::string cut = read_file(dir + "/x.psx");
  EXPECT_STREQ(psx_file_problem(reinterpret_cast<const u8*>(cut.data()), u32(cut.size())), "the chunk list has no end tag");
  ASSERT_EQ(run_program({tool_program("make_psx_region"), "--bmp", dir + "/b.bmp", "--fault", "colours"}).exit_code, 0);
  EXPECT_EQ(w32(read_file(dir + "/b.bmp"), 0x2E), 300u);
  EXPECT_EQ(run_program({tool_program("make_psx_region"), "--region", "ZANIM", dir + "/y.psx", "--fault", "what"}).exit_code, 2);
}

}  // namespace

// The effects' texture animations: each frame's box is the size of the picture it names, since
// the prompts' button icons are drawn at their frame's size with the whole of their texture (a
// picture larger than its box was drawn squeezed, every other texel of it) and the strips are
// as wide as their frame.
TEST(RegionWriter, TheEffectsFramesAreTheSizeOfTheirPictures) {
  const std::vector<LevelFile> level = demo_level();
  const auto bits = std::find_if(level.begin(), level.end(), [](const LevelFile& f) { return f.name == "BITS"; });
  ASSERT_NE(bits, level.end());
  const Region& r = bits->region;
  const auto chunk = std::find_if(r.chunks.begin(), r.chunks.end(), [](const Chunk& c) { return c.tag == tag_texture_anims; });
  ASSERT_NE(chunk, r.chunks.end());
  const std::string& d = chunk->data;
  std::size_t at = 4, frames_seen = 0;
  for (u32 a = 0, anims = w32(d, 0); a < anims; ++a) {
    const std::string name = d.substr(at, 8).c_str();
    const u32 frames = w32(d, at + 8);
    at += 12;
    for (u32 i = 0; i < frames; ++i, at += 8, ++frames_seen) {
      const u32 word = w32(d, at), texture = w32(d, at + 4);
      ASSERT_LT(texture, r.textures.size()) << name << " " << i;
      EXPECT_EQ(word & 0xffff, 0u) << name << " " << i;  // no offsets
      EXPECT_EQ((word >> 16) & 0xff, r.textures[texture].width) << name << " " << i;
      EXPECT_EQ(word >> 24, r.textures[texture].height) << name << " " << i;
    }
  }
  EXPECT_EQ(at, d.size());
  EXPECT_GT(frames_seen, 0u);
}

// The medals and the tape are seen on the result screens, 140 units before the camera: a medal
// at half size (0x800) under the title, or three side by side 30 units apart at 0x500 of their
// size (0x600 with three golds); the tape of the tape award screen at 2304 of its size (0x900)
// as it appears, then at a quarter of it beside its caption. A medal stands at least a quarter of
// its distance tall and wide at half size, so that it reads as a medal and not a speck, and side
// by side the three do not touch; the tape as it appears is at least a sixth of its distance
// wide and a twelfth tall (it was a speck of 10 x 6 units, some 6 x 4 pixels).
TEST(RegionWriter, TheMedalsAndTheTapeFillTheirScreensWithoutTouching) {
  constexpr s32 kDistance = 140, kApart = 30;
  struct Case {
    std::string region;
    u32 model;
    s32 scale;        // of 4096, as the screen first shows it
    s32 wide, high;   // the least width and height there, in units
    s32 side_by_side; // the scale of three side by side (0: never)
  };
  const Case cases[] = {
      {"SKMEDALS", 0x54636518u, 0x800, kDistance / 4, kDistance / 4, 0x600},
      {"SKMEDALS", 0xba6d0434u, 0x800, kDistance / 4, kDistance / 4, 0x600},
      {"SKMEDALS", 0x2364558eu, 0x800, kDistance / 4, kDistance / 4, 0x600},
      {"ITEMS", 0xd5108e8cu, 0x900, kDistance / 6, kDistance / 12, 0},
  };
  const std::vector<LevelFile> level = demo_level();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.region << " " << std::hex << c.model);
    const auto file = std::find_if(level.begin(), level.end(), [&](const LevelFile& f) { return f.name == c.region; });
    ASSERT_NE(file, level.end());
    const auto m = std::find_if(file->region.models.begin(), file->region.models.end(),
                                [&](const Model& model) { return model.checksum == c.model; });
    ASSERT_NE(m, file->region.models.end());
    s32 x0 = 0x7fff, x1 = -0x8000, y0 = 0x7fff, y1 = -0x8000;
    for (const Vertex& v : m->vertices) {
      x0 = std::min<s32>(x0, v.x), x1 = std::max<s32>(x1, v.x);
      y0 = std::min<s32>(y0, v.y), y1 = std::max<s32>(y1, v.y);
    }
    EXPECT_GE((x1 - x0) * c.scale / 4096, c.wide);
    EXPECT_GE((y1 - y0) * c.scale / 4096, c.high);
    if (c.side_by_side) {
      EXPECT_LT((x1 - x0) * c.side_by_side / 4096, kApart);
    }
  }
}

// A tiled box is the box with its top cut into tiles: the other sides as they were, the tiles on
// the top plane covering it once, each turning the way the top did.
TEST(RegionWriter, TiledBoxCutsItsTopIntoTiles) {
  const Model plain = box_model(0x7, 40, 4, 20, 0), tiled = tiled_box_model(0x7, 40, 4, 20, 0, 4);
  ASSERT_EQ(tiled.faces.size(), 5u + 16u);
  auto turn = [](const Model& m, const Face& f) {  // the y of the corners' right-hand turn
    const Vertex &a = m.vertices[f.corners[0]], &b = m.vertices[f.corners[1]], &c = m.vertices[f.corners[2]];
    return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
  };
  for (int s = 0; s < 6; ++s) {
    if (s == 3) continue;
    const Face& f = tiled.faces[size_t(s < 3 ? s : s - 1)];
    for (int c = 0; c < 4; ++c) {
      const Vertex &a = plain.vertices[plain.faces[size_t(s)].corners[size_t(c)]], &b = tiled.vertices[f.corners[size_t(c)]];
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << s;
    }
  }
  const int top_turn = turn(plain, plain.faces[3]);
  s64 area = 0;
  for (std::size_t i = 5; i < tiled.faces.size(); ++i) {
    const Face& f = tiled.faces[i];
    EXPECT_EQ(f.normal, plain.faces[3].normal);
    EXPECT_EQ(f.texture, 0);
    for (u8 c : f.corners) EXPECT_EQ(tiled.vertices[c].y, -8);
    EXPECT_EQ(turn(tiled, f) > 0, top_turn > 0);
    area += std::abs(turn(tiled, f));  // a tile's corners 0, 1, 2 span it
  }
  EXPECT_EQ(area, 80 * 40);
}
