// PowerVR textures as RGBA (against references written here: a Morton order built by quadrant
// subdivision, a small VQ encoder), pixel formats, the registry and bitmap layout sizes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/dreamcast/dreamcast.h"
#include "tools/make_dc_model/dc_model_writer.h"

namespace {

// Morton order of an n x n square (n a power of two) by splitting it into quadrants: top-left,
// bottom-left, top-right, bottom-right, each in the same order.
void morton_fill(std::vector<u32>& order, u32 side, u32 x0, u32 y0, u32 n, u32& next) {
  if (n == 1) {
    order[y0 * side + x0] = next++;
    return;
  }
  const u32 h = n / 2;
  morton_fill(order, side, x0, y0, h, next);
  morton_fill(order, side, x0, y0 + h, h, next);
  morton_fill(order, side, x0 + h, y0, h, next);
  morton_fill(order, side, x0 + h, y0 + h, h, next);
}
std::vector<u32> morton(u32 side) {
  std::vector<u32> order(side * side);
  u32 next = 0;
  morton_fill(order, side, 0, 0, side, next);
  return order;
}

// A picture of distinct ARGB1555 pixels.
std::vector<u16> picture(u32 w, u32 h, u32 seed) {
  std::vector<u16> p(w * h);
  for (u32 i = 0; i < w * h; ++i) p[i] = static_cast<u16>((i * 2654435761u + seed) >> 7) | 0x8000;
  return p;
}

std::vector<u8> rgba_of(const std::vector<u16>& pixels, int format) {
  std::vector<u8> out(4 * pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) dc_pixel_to_rgba(&out[4 * i], pixels[i], format);
  return out;
}

void put16(std::vector<u8>& d, std::size_t at, u16 v) {
  d[at] = static_cast<u8>(v);
  d[at + 1] = static_cast<u8>(v >> 8);
}

std::vector<u8> decode(u16 w, u16 h, u8 format, u8 data_format, const std::vector<u8>& data) {
  std::vector<u8> out(4u * w * h + 4, 0xEE);
  if (!dc_decode_pixels(w, h, format, data_format, data.data(), static_cast<u32>(data.size()), out.data())) return {};
  EXPECT_EQ(out[4u * w * h], 0xEE) << "nothing written past the picture";
  out.resize(4u * w * h);
  return out;
}

TEST(DcTextures, TwiddleIsMortonOrder) {
  const std::vector<u32> order = morton(16);
  for (u32 y = 0; y < 16; ++y)
    for (u32 x = 0; x < 16; ++x) ASSERT_EQ(dc_twiddle(x, y), order[y * 16 + x]) << x << "," << y;
  EXPECT_EQ(dc_twiddle(2047, 0), 0x2AAAAAu);
  EXPECT_EQ(dc_twiddle(0, 2047), 0x155555u);
}

TEST(DcTextures, TwiddledTexturesAreSquareBlocksAlongTheLongerSide) {
  const std::vector<u32> order = morton(8);
  for (const auto& [w, h] : {std::pair<u16, u16>{16, 8}, {8, 16}, {8, 8}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const std::vector<u16> pixels = picture(w, h, w);
    std::vector<u8> data(2u * w * h);
    for (u32 y = 0; y < h; ++y)
      for (u32 x = 0; x < w; ++x) {
        const u32 block = w > h ? x / 8 : y / 8;  // two 8 x 8 blocks, side by side or stacked
        put16(data, 2 * (64 * block + order[(y % 8) * 8 + x % 8]), pixels[y * w + x]);
      }
    EXPECT_EQ(decode(w, h, 0, 1, data), rgba_of(pixels, 0));
    EXPECT_EQ(decode(w, h, 0, 13, data), rgba_of(pixels, 0));
    // With mipmaps the full-size level is the last one.
    std::vector<u8> mipmapped(2 * (1 + 4 + 16), 0x5A);
    mipmapped.insert(mipmapped.end(), data.begin(), data.end());
    EXPECT_EQ(decode(w, h, 0, 2, mipmapped), rgba_of(pixels, 0));
    EXPECT_EQ(decode(w, h, 0, 18, mipmapped), rgba_of(pixels, 0));
    // The writer's encoding decodes to the same picture.
    EXPECT_EQ(decode(w, h, 0, 1, pvr_twiddled(w, h, pixels, false)), rgba_of(pixels, 0));
    EXPECT_EQ(decode(w, h, 0, 2, pvr_twiddled(w, h, pixels, true)), rgba_of(pixels, 0));
    data.pop_back();
    EXPECT_TRUE(decode(w, h, 0, 1, data).empty()) << "one byte too few";
  }
}

TEST(DcTextures, VqThroughAKnownCodebook) {
  // 256 entries of four pixels each; a 32 x 32 picture made of the entries' 2 x 2 blocks.
  const u32 side = 32, half = 16;
  std::vector<u8> codebook(2048);
  for (u32 e = 0; e < 256; ++e)
    for (u32 k = 0; k < 4; ++k) put16(codebook, 8 * e + 2 * k, static_cast<u16>(0x8000 | e << 2 | k));
  std::vector<u16> pixels(side * side);
  std::vector<u8> indices(half * half);
  const std::vector<u32> order = morton(half);
  for (u32 by = 0; by < half; ++by)
    for (u32 bx = 0; bx < half; ++bx) {
      const u32 e = (bx * 7 + by * 13) % 256;
      indices[order[by * half + bx]] = static_cast<u8>(e);
      // The entry's pixels go down the block's left column, then its right one.
      pixels[(2 * by) * side + 2 * bx] = static_cast<u16>(0x8000 | e << 2 | 0);
      pixels[(2 * by + 1) * side + 2 * bx] = static_cast<u16>(0x8000 | e << 2 | 1);
      pixels[(2 * by) * side + 2 * bx + 1] = static_cast<u16>(0x8000 | e << 2 | 2);
      pixels[(2 * by + 1) * side + 2 * bx + 1] = static_cast<u16>(0x8000 | e << 2 | 3);
    }
  std::vector<u8> data = codebook;
  data.insert(data.end(), indices.begin(), indices.end());
  EXPECT_EQ(decode(side, side, 0, 3, data), rgba_of(pixels, 0));
  // Format 4: the smaller levels' indices (1 + 1 + 4 + 16 + 64 bytes for sides 1 to 16) first.
  std::vector<u8> mipmapped = codebook;
  mipmapped.insert(mipmapped.end(), 1 + 1 + 4 + 16 + 64, 0);
  mipmapped.insert(mipmapped.end(), indices.begin(), indices.end());
  EXPECT_EQ(decode(side, side, 0, 4, mipmapped), rgba_of(pixels, 0));
  EXPECT_EQ(decode(side, side, 0, 3, pvr_vq(side, pixels, false)), rgba_of(pixels, 0)) << "the writer's encoding";
  EXPECT_EQ(decode(side, side, 0, 4, pvr_vq(side, pixels, true)), rgba_of(pixels, 0));
  data.pop_back();
  EXPECT_TRUE(decode(side, side, 0, 3, data).empty()) << "the last index missing";
  EXPECT_TRUE(decode(32, 16, 0, 3, mipmapped).empty()) << "VQ textures are square";
}

TEST(DcTextures, RectanglesAndFormatsThatCannotBeDecoded) {
  const std::vector<u16> pixels = picture(6, 3, 1);
  EXPECT_EQ(decode(6, 3, 2, 9, pvr_rectangle(pixels)), rgba_of(pixels, 2));
  EXPECT_TRUE(decode(6, 4, 2, 9, pvr_rectangle(pixels)).empty());
  EXPECT_TRUE(decode(6, 3, 2, 5, pvr_rectangle(pixels)).empty());
  EXPECT_TRUE(decode(0, 3, 2, 9, pvr_rectangle(pixels)).empty());
  EXPECT_TRUE(decode(6, 6, 0, 1, std::vector<u8>(72)).empty()) << "a twiddled side that is not a power of two";
}

TEST(DcTextures, PixelFormatsByBitReplication) {
  struct Case {
    u16 pixel;
    int format;
    u8 rgba[4];
  } cases[] = {
      {0x7FFF, 0, {255, 255, 255, 0}}, {0x8000, 0, {0, 0, 0, 255}},   {0xC210, 0, {132, 132, 132, 255}},
      {0xF800, 1, {255, 0, 0, 255}},   {0x07E0, 1, {0, 255, 0, 255}}, {0x0020, 1, {0, 4, 0, 255}},
      {0x001F, 7, {0, 0, 255, 255}},   {0xF12F, 2, {17, 34, 255, 255}}, {0x0000, 2, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    u8 out[4];
    dc_pixel_to_rgba(out, c.pixel, c.format);
    EXPECT_EQ(std::vector<u8>(out, out + 4), std::vector<u8>(c.rgba, c.rgba + 4)) << std::hex << c.pixel << " " << c.format;
  }
}

TEST(DcTextures, RegistryFindsDecodesAndLogsTheFirstEightFailures) {
  dc_textures_forget();
  const std::vector<u16> pixels = picture(4, 2, 3);
  const std::vector<u8> data = pvr_rectangle(pixels);
  // Two ids whose home slots collide (the slot is the top 14 bits of id x 0x9E3779B1).
  auto home = [](u32 id) { return (id * 0x9E3779B1u) >> 18; };
  u32 other = 2;
  while (home(other) != home(1)) ++other;
  const int a = dc_texture_register(1, 4, 2, 0, 9, data.data(), static_cast<u32>(data.size()));
  const int b = dc_texture_register(other, 4, 2, 1, 9, data.data(), static_cast<u32>(data.size()));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(dc_texture_find(1), 1);
  EXPECT_EQ(dc_texture_find(other), 2);
  EXPECT_EQ(dc_texture_find(0x12345678), 0);
  int w = 0, h = 0;
  u8* rgba = nullptr;
  ASSERT_TRUE(dc_texture_decode(2, &w, &h, &rgba));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(std::vector<u8>(rgba, rgba + 32), rgba_of(pixels, 1));
  std::free(rgba);
  EXPECT_FALSE(dc_texture_decode(0, &w, &h, &rgba));
  EXPECT_FALSE(dc_texture_decode(3, &w, &h, &rgba));

  const int bad = dc_texture_register(0xBAD, 8, 8, 0, 0x11, data.data(), static_cast<u32>(data.size()));
  testing::internal::CaptureStderr();
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(dc_texture_decode(bad, &w, &h, &rgba));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("dc: texture 00000bad: can't decode format 0/0x11 (8x8, 16 bytes)\n"), 0u) << log;
  int lines = 0;
  for (char c : log) lines += c == '\n';
  EXPECT_EQ(lines, 8);

  // References: numbers 0 and past the last are ignored; the count never goes below 0.
  dc_texture_ref(1, 1);
  dc_texture_ref(1, 1);
  dc_texture_ref(0, 1);
  dc_texture_ref(99, 1);
  EXPECT_EQ(dc_texture_get(1)->references, 2);
  dc_texture_ref(1, -1);
  EXPECT_EQ(dc_texture_get(1)->references, 1);
  dc_texture_ref(-1, 1);
  dc_texture_ref(1, -5);
  EXPECT_EQ(dc_texture_get(1)->references, 0);
  dc_textures_forget();
  EXPECT_EQ(dc_texture_find(1), 0);
}

// A record's sides are 16 bits each, but a twiddled index reaches 2048 a side. A 32768 x 32768
// VQ texture needs only its codebook and 4 MB of indices (the index wraps at 2048), and its
// picture of 4 GB wraps to a 1-byte allocation in 32 bits, which the decoding wrote past.
TEST(DcTextures, SidesBeyondTheTwiddledIndexAreNotDecoded) {
  dc_textures_forget();
  const std::vector<u8> vq(256 * 8 + (1u << 22), 0);
  const int huge = dc_texture_register(0xB16, 32768, 32768, 0, 3, vq.data(), static_cast<u32>(vq.size()));
  int w = 0, h = 0;
  u8* rgba = nullptr;
  EXPECT_FALSE(dc_texture_decode(huge, &w, &h, &rgba));
  const std::vector<u16> row = picture(2048, 1, 5);
  EXPECT_EQ(decode(2048, 1, 0, 9, pvr_rectangle(row)), rgba_of(row, 0)) << "2048 is still a side";
  dc_textures_forget();
}

TEST(DcBitmaps, LayoutSizeFromTheMarker) {
  std::vector<u8> bmp(100, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  int w = 0, h = 0;
  EXPECT_FALSE(bmp_layout_size(bmp.data(), 100, &w, &h));
  EXPECT_FALSE(bmp_layout_size(nullptr, 100, &w, &h));
  std::memcpy(&bmp[6], "PCLS", 4);
  const u32 width = 640, height = 480;
  std::memcpy(&bmp[38], &width, 4);
  std::memcpy(&bmp[42], &height, 4);
  ASSERT_TRUE(bmp_layout_size(bmp.data(), 100, &w, &h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  ASSERT_TRUE(bmp_layout_size(bmp.data(), 46, &w, &h)) << "46 bytes hold the marker and both words";
  // A block shorter than that is not read past its end, whatever lies beyond it.
  for (u32 size : {0u, 6u, 10u, 45u}) {
    std::vector<u8> shorter(bmp.begin(), bmp.begin() + size);
    EXPECT_FALSE(bmp_layout_size(shorter.data(), size, &w, &h)) << size;
  }
}

}  // namespace
