// Board bitmaps over level textures: the palette row and the pixels, against ffmpeg's reading
// of the same picture, and the pictures and targets that are refused.
#include <gtest/gtest.h>

#include "game/engine/bmp/bmp.h"
#include "tests/gpu/window/bmp_reader.h"
#include "tests/media/mpeg/ffmpeg_tool.h"
#include "tests/support/streaming_fixture.h"

namespace {

using namespace psx_region;

// Builds 256-colour pictures with known palettes and pixels, stores them as data files beside a
// small level, loads the level, calls ReplaceTexture and reads video memory back. One test
// compares the result with ffmpeg's decoding of the same bytes; the other checks that refused
// cases leave video memory unchanged. load_level has to run first, because it writes the files and
// finds the texture entry that the pixel and palette readers go through.
Bmp board_picture(u16 width, u16 height) {
  Bmp b;
  b.width = width;
  b.height = height;
  // Green runs from 255 down to 128, so no generated entry can come out black or magenta; red and
  // blue wrap, as at i = 52, where 260 becomes 4.
  for (u32 i = 0; i < 256; ++i) b.palette.push_back({u8(i * 5), u8(255 - i / 2), u8(i * 3 + 1)});
  b.palette[3] = {250, 0, 255};  // magenta: transparent
  b.palette[4] = {0, 0, 0};      // black stays opaque
  b.palette[5] = {255, 255, 255};
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) b.pixels.push_back(u8((x * 3 + y * 11) % 256));
  return b;
}

class Bitmaps : public streaming_test::StreamingTest {
 protected:
  void load_level(std::vector<std::pair<std::string, std::string>> extra = {}) {
    Region r;
    Palette p = gradient_palette(0x256, 256);
    Palette p16 = gradient_palette(0x16, 16);
    r.palettes = {p, p16};
    r.textures = {checker_texture(0xB0A7D, kind_8bit, 32, 20, 0x256), checker_texture(0x16B, kind_4bit, 32, 32, 0x16),
                  psx_region::Texture{0xDC, kind_dreamcast, 0, 64, 64, {}, 0, true},
                  psx_region::Texture{0x0FF, kind_8bit, 0x256, 8, 8, std::vector<u8>(64, 1), 0, false}};
    r.models.push_back(box_model(1, 4, 4, 4, 0));
    extra.emplace_back("LEVEL.PSX", write_region(r));
    use_data_files(extra);
    load("LEVEL");
    board_ = Spool_FindTextureEntry(0xB0A7D);
  }
  u16 clut_colour(u32 i) { return vram(Pal256X + s32(i), Pal256Y + texture_palette(board_)->row); }
  // A video memory word holds two 8-bit pixels, the even one in the low byte: x = 31 reads word 15
  // and shifts by 8.
  u8 pixel(u32 x, u32 y) { return u8(vram(board_->x + s32(x / 2), board_->y + s32(y)) >> (8 * (x % 2))); }
  ::Texture* board_ = nullptr;
};

TEST_F(Bitmaps, ABoardPictureReplacesItsTexturesPixelsAndPalette) {
  Bmp picture = board_picture(30, 20);
  std::string file = write_bmp8(picture);
  load_level({{"B_ARD.BMP", file}});
  ReplaceTexture(0xB0A7D, const_cast<char*>("B_ARD.BMP"));
  // The console does not draw a zero texture word, so opaque black needs bit 15 set.
  EXPECT_EQ(clut_colour(3), 0x0000);
  EXPECT_EQ(clut_colour(4), 0x8000);
  EXPECT_EQ(clut_colour(5), 0x7FFF);
  // 30-pixel rows go up as 32 pixels (16 halfwords), padded with the transparent index.
  for (u32 y = 0; y < 20; ++y) {
    EXPECT_EQ(pixel(30, y), 3) << y;
    EXPECT_EQ(pixel(31, y), 3) << y;
  }
  // What ffmpeg reads of the same file, pixel for pixel.
  std::string dir = test_temp_dir("bmp");
  write_file(dir + "/board.bmp", file);
  ASSERT_TRUE(run_ffmpeg({"-i", dir + "/board.bmp", "-pix_fmt", "bgr24", dir + "/board24.bmp"}));
  BmpPicture seen = bmp_read(read_file(dir + "/board24.bmp"));
  ASSERT_TRUE(seen.ok);
  for (u32 y = 0; y < 20; ++y)
    for (u32 x = 0; x < 30; ++x) {
      u8 index = pixel(x, y);
      u32 rgb = seen.pixel(int(x), int(y));
      u16 colour = clut_colour(index);
      if (index == 3) {
        EXPECT_EQ(colour, 0);
        continue;
      }
      // Red moves from bits 16-23 to the low five bits, blue to the top: 0x32FA1F gives 3 << 10 |
      // 31 << 5 | 6 = 0x0FE6.
      u16 want = u16(((rgb & 0xFF) >> 3) << 10 | ((rgb >> 8 & 0xFF) >> 3) << 5 | (rgb >> 16) >> 3);
      ASSERT_EQ(colour, want ? want : 0x8000) << x << ", " << y;
    }
}

TEST_F(Bitmaps, RefusedPicturesAndTargetsUploadNothing) {
  Bmp many = board_picture(30, 20);
  many.colours_used = 300;
  std::string cut = write_bmp8(board_picture(30, 20));
  // The low byte of the header's height. 200 rows are also too tall for the texture, so the
  // message expected below shows that the file's length is checked first.
  cut[0x16] = char(200);  // 200 rows in a file of 20
  load_level({{"MANY.BMP", write_bmp8(many)}, {"BIG.BMP", write_bmp8(board_picture(64, 64))}, {"CUT.BMP", cut}});
  std::vector<u16> before(gpu_vram(), gpu_vram() + 1024 * 512);
  // MANY.BMP is refused for the texture's own reason on the last three textures, so the texture is
  // checked before the picture's colour count.
  const std::pair<u32, const char*> cases[] = {
      {0xB0A7D, "MANY.BMP"}, {0xB0A7D, "BIG.BMP"},   {0xB0A7D, "CUT.BMP"}, {0x16B, "MANY.BMP"},
      {0xDC, "MANY.BMP"},    {0x0FF, "MANY.BMP"},    {0x12345, "NOFILE.BMP"}};
  testing::internal::CaptureStderr();
  for (auto [checksum, name] : cases) ReplaceTexture(checksum, const_cast<char*>(name));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), gpu_vram()));
  for (const char* line : {"bmp: the image has 300 colours", "bmp: a 64x64 image is larger than its texture (32x20)",
                           "bmp: the image's rows run past its file", "bmp: texture 0000016b has 16 colours",
                           "bmp: texture 000000dc has no palette", "bmp: texture 000000ff is not in video memory"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

}  // namespace
