// Version-6 models: the converted file, the registered textures, damaged files, a full
// registry, and the conversion as the file module runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "game/engine/movie/movie.h"
#include "media/dreamcast/dreamcast.h"
#include "media/fileio/file_module.h"
#include "runtime/host/host.h"
#include "tests/runtime/bios/test_jumps.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/run_program.h"
#include "tools/make_dc_model/dc_model_writer.h"

namespace {

// Copies the bytes out, so `at` needs no alignment. There is no bounds check: four bytes must lie
// within `v` from `at` on.
u32 u32_at(const std::vector<u8>& v, std::size_t at) {
  u32 x;
  std::memcpy(&x, &v[at], 4);
  return x;
}

// The top bit is set in every pixel and the low 15 bits step by 37, an odd number, so no two
// pixels are equal in a picture of up to 32768. A pixel decoded to the wrong place therefore shows
// up. With seed 1, pixel 0 is 0x8025 and pixel 1 is 0x804A.
std::vector<u16> picture(u32 w, u32 h, u32 seed) {
  std::vector<u16> p(w * h);
  for (u32 i = 0; i < w * h; ++i) p[i] = static_cast<u16>(0x8000 | ((i + seed) * 37) % 0x8000);
  return p;
}

// `index` is a position in the model's `texture_ids`, not an id: with ids 0xA1, 0xA2, 0xA3, index
// 1 names 0xA2. The kind and pixel format keep the spec's defaults.
DcTextureRecordSpec powervr(u32 index, u16 w, u16 h, u8 data_format, std::vector<u8> data) {
  DcTextureRecordSpec t;
  t.id_index = index;
  t.width = w;
  t.height = h;
  t.data_format = data_format;
  t.data = std::move(data);
  return t;
}
// `kind` is the number of colours, 16 or 256, and decides how many bytes a row takes, padding
// included: 5 pixels of 256 colours take 6 bytes, 7 pixels of 16 colours take 4.
DcTextureRecordSpec paletted(u32 kind, u16 w, u16 h) {
  DcTextureRecordSpec t;
  t.kind = kind;
  t.width = w;
  t.height = h;
  t.data.resize(dc_paletted_row_bytes(kind, w) * h);
  for (std::size_t i = 0; i < t.data.size(); ++i) t.data[i] = static_cast<u8>(i + kind);
  return t;
}

// When `ok` is false, `bytes` is empty and `log` holds what the conversion wrote to stderr.
struct Converted {
  std::vector<u8> bytes;
  std::string log;
  bool ok;
};
// Runs the conversion directly, without the file module. The result is copied before it is freed.
// Textures registered on the way stay in the registry after the return, so later checks can look
// them up.
Converted convert(const std::vector<u8>& file) {
  Converted c;
  u32 size = 0;
  testing::internal::CaptureStderr();
  u8* out = dc_convert_model(file.data(), static_cast<u32>(file.size()), &size);
  c.log = testing::internal::GetCapturedStderr();
  c.ok = out != nullptr;
  if (out) c.bytes.assign(out, out + size);
  std::free(out);
  return c;
}

// The registry outlives a single test, so it is emptied on both sides of each one. The exact
// texture counts expected below depend on that.
class ModelV6 : public testing::Test {
 protected:
  void SetUp() override { dc_textures_forget(); }
  void TearDown() override { dc_textures_forget(); }
};

TEST_F(ModelV6, TextureRecordsBecomeStubsAndTheirPixelsAreRegistered) {
  const std::vector<u16> twiddled = picture(16, 8, 1), vq = picture(16, 16, 2), rect = picture(4, 4, 3);
  DcModelSpec spec;
  spec.texture_ids = {0xA1, 0xA2, 0xA3};
  spec.textures = {powervr(0, 16, 8, 1, pvr_twiddled(16, 8, twiddled, false)), paletted(256, 5, 3),
                   powervr(1, 16, 16, 4, pvr_vq(16, vq, true)), paletted(16, 7, 2),
                   powervr(2, 4, 4, 9, pvr_rectangle(rect))};
  // One record gets a format other than the others' 0, so the check on the registered format can
  // tell a copied value from a default.
  spec.textures[4].pixel_format = 2;
  const DcModelFile file = dc_model_build(spec);
  ASSERT_TRUE(dc_is_model_v6(file.bytes.data(), static_cast<u32>(file.bytes.size())));
  const Converted c = convert(file.bytes);
  ASSERT_TRUE(c.ok) << c.log;
  EXPECT_EQ(c.log, "");

  const u32 h = file.table;
  const u32 records = h + 4 + 4 * 5;
  // A PowerVR stub is the record's first 24 bytes and a length word. A paletted record keeps its
  // 20-byte head and its pixels, then is padded to a multiple of 4: 20 + 18 + 2 = 40 for the
  // first.
  const u32 sizes[5] = {28, 20 + 6 * 3 + 2, 28, 20 + 4 * 2, 28};  // paletted: rows of 6 and 4 bytes
  u32 total = records;
  for (u32 s : sizes) total += s;
  ASSERT_EQ(c.bytes.size(), total);
  EXPECT_EQ(std::vector<u8>(c.bytes.begin(), c.bytes.begin() + h), std::vector<u8>(file.bytes.begin(), file.bytes.begin() + h));
  EXPECT_EQ(u32_at(c.bytes, h), 5u);
  u32 at = records;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // Offsets in the table count from the start of the file, and must follow the records to their
    // new places once the pixels are gone.
    ASSERT_EQ(u32_at(c.bytes, h + 4 + 4 * i), at);
    const u8* original = &file.bytes[file.record_offsets[i]];
    if (spec.textures[i].kind == 0x10000) {
      EXPECT_EQ(std::memcmp(&c.bytes[at], original, 24), 0);
      // The length counts 8 bytes more than the pixels, so 8 says that none follow.
      EXPECT_EQ(u32_at(c.bytes, at + 24), 8u);
    } else {
      const u32 bytes = 20 + static_cast<u32>(spec.textures[i].data.size());
      EXPECT_EQ(std::memcmp(&c.bytes[at], original, bytes), 0);
      for (u32 k = bytes; k < sizes[i]; ++k) EXPECT_EQ(c.bytes[at + k], 0) << "padding";
    }
    at += sizes[i];
  }

  ASSERT_EQ(dc_texture_count(), 3);
  struct Expected {
    u32 id;
    u16 w, h;
    u8 format, data_format;
    const std::vector<u16>* pixels;
  } expected[] = {{0xA1, 16, 8, 0, 1, &twiddled}, {0xA2, 16, 16, 0, 4, &vq}, {0xA3, 4, 4, 2, 9, &rect}};
  for (const Expected& e : expected) {
    const int number = dc_texture_find(e.id);
    const DcTexture* t = dc_texture_get(number);
    ASSERT_NE(t, nullptr) << e.id;
    EXPECT_EQ(t->width, e.w);
    EXPECT_EQ(t->height, e.h);
    EXPECT_EQ(t->pixel_format, e.format);
    EXPECT_EQ(t->data_format, e.data_format);
    // Conversion registers a texture without counting a user for it.
    EXPECT_EQ(t->references, 0);
    int w = 0, hh = 0;
    u8* rgba = nullptr;
    ASSERT_TRUE(dc_texture_decode(number, &w, &hh, &rgba)) << e.id;
    std::vector<u8> want(4 * e.pixels->size());
    for (std::size_t i = 0; i < e.pixels->size(); ++i) dc_pixel_to_rgba(&want[4 * i], (*e.pixels)[i], e.format);
    EXPECT_EQ(std::vector<u8>(rgba, rgba + want.size()), want) << e.id;
    // The decoder hands over a buffer that the caller must free.
    std::free(rgba);
  }

  // A second model naming one of these ids shares its record.
  DcModelSpec second;
  // 0xA2 is already registered at 16 x 16, so this model's 4 x 4 record for it is passed over and
  // the width stays 16. 0xA4 is new, which takes the count from 3 to 4.
  second.texture_ids = {0xA4, 0xA2};
  second.textures = {powervr(1, 4, 4, 9, pvr_rectangle(rect)), powervr(0, 4, 4, 9, pvr_rectangle(rect))};
  const int shared = dc_texture_find(0xA2);
  ASSERT_TRUE(convert(dc_model_build(second).bytes).ok);
  EXPECT_EQ(dc_texture_count(), 4);
  EXPECT_EQ(dc_texture_find(0xA2), shared);
  EXPECT_EQ(dc_texture_get(shared)->width, 16);
}

TEST_F(ModelV6, AModelWithoutTexturesGainsAZeroCount) {
  DcModelSpec spec;
  spec.texture_ids = {0xB1};
  const DcModelFile file = dc_model_build(spec);
  ASSERT_EQ(u32_at(file.bytes, file.table), 0u);
  const Converted c = convert(file.bytes);
  ASSERT_TRUE(c.ok);
  std::vector<u8> expected(file.bytes.begin(), file.bytes.begin() + file.table);
  // The output ends with the count: with no textures, neither offsets nor records follow it.
  expected.insert(expected.end(), 4, 0);
  EXPECT_EQ(c.bytes, expected);
  EXPECT_EQ(dc_texture_count(), 0);
}

TEST_F(ModelV6, BadTextureRecordsKeepTheirStubs) {
  DcModelSpec spec;
  spec.texture_ids = {0xC1};
  // Record 0 has index 1 where the model has a single id.
  spec.textures = {powervr(1, 4, 4, 9, std::vector<u8>(32)), powervr(0, 4, 4, 9, std::vector<u8>(32)),
                   powervr(0, 4, 4, 9, std::vector<u8>(32))};
  // Less than the 8 that a record without pixels would have.
  spec.textures[1].length = 7;
  spec.textures[2].length = 8 + 1000;  // pixels past the end of the file
  const Converted c = convert(dc_model_build(spec).bytes);
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.log, "dc: bad texture record 0\ndc: bad texture record 1\ndc: bad texture record 2\n");
  EXPECT_EQ(dc_texture_count(), 0);
  // Count, three offsets and three 28-byte stubs: a bad record keeps its place, so the numbering
  // of the others doesn't shift.
  EXPECT_EQ(c.bytes.size(), dc_model_build(spec).table + 4 + 12 + 3 * 28u);
}

TEST_F(ModelV6, DamagedFilesDoNotParse) {
  DcModelSpec spec;
  spec.texture_ids = {0xD1};
  spec.textures = {paletted(256, 9, 9), powervr(0, 4, 4, 9, std::vector<u8>(32))};
  const DcModelFile file = dc_model_build(spec);
  // Every file cut short of its end fails cleanly (or, cut inside the last pixels, converts).
  for (std::size_t size = 12; size < file.bytes.size(); ++size) {
    std::vector<u8> cut(file.bytes.begin(), file.bytes.begin() + size);
    const Converted c = convert(cut);
    if (!c.ok) {
      ASSERT_EQ(c.log, "dc: version 6 file doesn't parse\n") << size;
    }
  }
  struct Damage {
    const char* what;
    std::size_t at;
    u32 value;
  } damages[] = {
      {"a record offset past the file", file.table + 4, static_cast<u32>(file.bytes.size()) - 27},
      {"a huge count of 36-byte records", 8, 0x7FFFFFFF},
      {"a chunk list past the file", 4, 0xFFFFFFF0},
      {"a huge texture count", file.table, 0x40000000},
  };
  for (const Damage& d : damages) {
    std::vector<u8> bad = file.bytes;
    std::memcpy(&bad[d.at], &d.value, 4);
    const Converted c = convert(bad);
    EXPECT_FALSE(c.ok) << d.what;
    EXPECT_EQ(c.log, "dc: version 6 file doesn't parse\n") << d.what;
  }
  // One record listed over and over would convert to more than PS1 RAM holds.
  DcModelSpec repeated;
  // The record is about 65 KB, so 200 copies come to some 13 MB against 2 MB of RAM, though the
  // file itself holds it once.
  repeated.textures.assign(1, paletted(256, 255, 255));
  DcModelFile big = dc_model_build(repeated);
  std::vector<u8> many(big.bytes.begin(), big.bytes.begin() + big.table);
  const u32 count = 200;
  many.insert(many.end(), reinterpret_cast<const u8*>(&count), reinterpret_cast<const u8*>(&count) + 4);
  // Taken before the loop makes `many` grow: the count is already in, so adding the list's 4 * 200
  // bytes gives the place just after it.
  const u32 record = static_cast<u32>(many.size() + 4 * count);
  for (u32 i = 0; i < count; ++i) many.insert(many.end(), reinterpret_cast<const u8*>(&record), reinterpret_cast<const u8*>(&record) + 4);
  many.insert(many.end(), big.bytes.begin() + big.record_offsets[0], big.bytes.end());
  EXPECT_FALSE(convert(many).ok);
  EXPECT_FALSE(dc_is_model_v6(file.bytes.data(), 11));
}

TEST_F(ModelV6, AFullRegistryLeavesFurtherTexturesOut) {
  const u8 pixel[2] = {0, 0x80};
  // Numbers start at 1, which leaves 0 free to mean "not found" in `dc_texture_find`.
  for (int i = 0; i < DC_TEXTURES_MAX; ++i) ASSERT_EQ(dc_texture_register(0x10000 + i, 1, 1, 0, 9, pixel, 2), i + 1);
  DcModelSpec spec;
  spec.texture_ids = {0xE1, 0x10000};
  // Index 1 is 0x10000, registered by the loop above, and index 0 is the new 0xE1. One log line
  // for two records shows that the lookup comes before the check for room.
  spec.textures = {powervr(1, 1, 1, 9, {0, 0x80}), powervr(0, 1, 1, 9, {0, 0x80})};
  const Converted c = convert(dc_model_build(spec).bytes);
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.log, "dc: too many textures\n") << "the id already there is not registered again";
  EXPECT_EQ(dc_texture_find(0xE1), 0);
  EXPECT_EQ(dc_texture_count(), DC_TEXTURES_MAX);
}

// ---- through the file module --------------------------------------------------------------------

void no_movie() {}

// Adds a temporary data folder to the registry set-up, so files are opened by name as the game
// does.
class ModelThroughFileModule : public ModelV6 {
 protected:
  void SetUp() override {
    ModelV6::SetUp();
    dir = test_temp_dir("Data");
    make_directories((dir + HOST_SEP + "Levels").c_str());
    setenv("ZEPT_DATA_DIR", dir.c_str(), 1);
    setenv("ZEPT_HEADLESS", "1", 1);
    // Must follow the `setenv` above, so that the folder is looked up anew from the variable.
    data_folder_forget();
    jump_to(at::GameFMV_StopFMV.address, &no_movie);  // the in-game movie's stop, which a load calls
    GPREManager = 0;
  }
  void TearDown() override {
    unsetenv("ZEPT_DATA_DIR");
    data_folder_forget();
    ModelV6::TearDown();
  }
  // The index is rebuilt after each write so that a following open can find the new file.
  void put(const std::string& name, const std::vector<u8>& bytes) {
    write_file(dir + HOST_SEP + "Levels" + HOST_SEP + name, std::string(bytes.begin(), bytes.end()));
    data_index_build();
  }
  std::string dir;
};

TEST_F(ModelThroughFileModule, ConvertedOnOpenAndDamagedFilesStopTheGame) {
  DcModelSpec spec;
  spec.texture_ids = {0xF1};
  spec.textures = {powervr(0, 4, 4, 9, pvr_rectangle(picture(4, 4, 9)))};
  const DcModelFile file = dc_model_build(spec);
  put("GOOD.PSX", file.bytes);
  const std::vector<u8> converted = convert(file.bytes).bytes;
  // The direct conversion above registered the texture too. Without this, the count of 1 below
  // would not show that opening the file registers it.
  dc_textures_forget();
  const u32 destination = 0x80100000;
  psx_test_clear(destination, 0x1000);
  // The size returned is that of the converted file, rounded up to whole 2048-byte sectors: 300
  // bytes would give 2048.
  EXPECT_EQ(FileIO_Open("\\LEVELS\\GOOD.PSX;1"), static_cast<int>((converted.size() + 2047) & ~2047u));
  FileIO_Load(psx_ptr(destination));
  EXPECT_EQ(std::memcmp(psx_ptr(destination), converted.data(), converted.size()), 0);
  EXPECT_EQ(dc_texture_count(), 1);

  std::vector<u8> bad = file.bytes;
  const u32 past = static_cast<u32>(bad.size());
  std::memcpy(&bad[file.table + 4], &past, 4);
  put("BAD.PSX", bad);
  // The open runs in a child process, so its exit doesn't end the test program, and the message is
  // matched against the child's stderr.
  EXPECT_EXIT(FileIO_Open("BAD.PSX"), testing::ExitedWithCode(1), "BAD.PSX is damaged");
}

}  // namespace
