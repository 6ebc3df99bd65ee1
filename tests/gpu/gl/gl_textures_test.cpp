// Replacement textures from the data registry (decoded on first use, magenta when they cannot
// be), their transparency, and full-colour pictures drawn over video memory.
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/gpu/gl/gl_fixture.h"

namespace {

int decodes = 0;

// Number 5: opaque blue-green; 6: transparent; 7: half transparent; anything else cannot be
// decoded.
u8* decode(int number, int* w, int* h) {
  ++decodes;
  if (number < 5 || number > 7) return nullptr;
  *w = 4;
  *h = 4;
  u8* p = static_cast<u8*>(std::malloc(4 * 4 * 4));
  for (int i = 0; i < 16; ++i) {
    p[i * 4 + 0] = 0;
    p[i * 4 + 1] = 0xFF;
    p[i * 4 + 2] = 0xFF;
    p[i * 4 + 3] = number == 5 ? 0xFF : number == 6 ? 0x04 : 0x80;
  }
  return p;
}

class Replacement : public GlTest {
 protected:
  void SetUp() override {
    saved_ = gl_hook_dc_texture_decode;
    gl_hook_dc_texture_decode = decode;
    decodes = 0;
    start(1);
  }
  void TearDown() override {
    gl_hook_dc_texture_decode = saved_;
    GlTest::TearDown();
  }
  // A raw sprite of replacement texture `number` (the draw mode's replacement bit, the number
  // in the CLUT word).
  static void sprite(int number, int x, int y) {
    gp0({0xE1000000 | GPU_DRAW_MODE_REPLACEMENT, 0x65808080, xy(x, y), static_cast<u32>(number) << 16,
         16 << 16 | 16});
  }

 private:
  gl_hook_dc_texture_decode_fn saved_ = nullptr;
};

TEST_F(Replacement, TexturesAreDecodedOnceDrawnAndTransparentTexelsLeaveTheDestination) {
  load_fill(0, 0, 64, 16, 0x0010);
  sprite(5, 0, 0);
  sprite(5, 16, 0);
  sprite(6, 32, 0);
  const std::vector<u16> row = store(0, 8, 64, 1);
  EXPECT_EQ(row[4], 0x7FE0) << "cyan, at full alpha";
  EXPECT_EQ(row[20], 0x7FE0);
  EXPECT_EQ(row[36], 0x0010) << "alpha below 0.03 is discarded";
  EXPECT_EQ(row[52], 0x0010) << "nothing drawn there";
  EXPECT_EQ(decodes, 2) << "each number decoded once";
  gl_release_hd_texture(5);
  sprite(5, 48, 0);
  EXPECT_EQ(store(52, 8, 1, 1)[0], 0x7FE0);
  EXPECT_EQ(decodes, 3) << "a released texture is decoded again";
}

TEST_F(Replacement, HalfTransparentTexelsBlendWithTheDestinationInAnOpaqueBatch) {
  load_fill(0, 0, 16, 16, 0x0010);
  sprite(7, 0, 0);
  const u16 p = store(4, 8, 1, 1)[0];
  // Half of the red 16 below, half of the texel's 31 green and blue (15 or 16 as the blend unit
  // rounds); without the blend the red would be 0.
  EXPECT_EQ(p & 31, 8);
  EXPECT_GE((p >> 5) & 31, 15);
  EXPECT_LE((p >> 5) & 31, 16);
  EXPECT_GE((p >> 10) & 31, 15);
  EXPECT_LE((p >> 10) & 31, 16);
}

TEST_F(Replacement, ATextureThatCannotBeDecodedShowsMagentaAfterOneMessage) {
  testing::internal::CaptureStderr();
  sprite(77, 0, 0);
  sprite(77, 16, 0);
  const std::vector<u16> row = store(0, 8, 32, 1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(row[4], 0x7C1F);
  EXPECT_EQ(row[20], 0x7C1F);
  EXPECT_NE(log.find("[gl] replacement texture 77 cannot be decoded"), std::string::npos) << log;
  EXPECT_EQ(log.find("cannot be decoded"), log.rfind("cannot be decoded")) << "one message";
}

TEST_F(Replacement, ANumberPastTheTableIsDrawnWithoutATextureAfterOneMessage) {
  testing::internal::CaptureStderr();
  sprite(9000, 0, 0);
  sprite(9001, 16, 0);
  store(0, 0, 32, 16);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[gl] replacement texture 9000 lies past the table of 8192"), std::string::npos) << log;
  EXPECT_EQ(log.find("past the table"), log.rfind("past the table")) << "one message";
  EXPECT_EQ(decodes, 0);
}

TEST_F(Replacement, PicturesAreDrawnOverTheirRectangleAndReachVramThroughReadBack) {
  // Components of 0 and 31 survive the 8-bit round trip exactly.
  const u16 magenta = 31 | 31 << 10;
  const std::vector<u16> picture(8 * 8, magenta);
  load_fill(0, 0, 64, 64, 0x03E0);
  gl_draw_picture(10, 12, 40, 30, picture.data(), 8, 8);
  const std::vector<u16> got = store(0, 0, 64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= 10 && x < 50 && y >= 12 && y < 42;
      ASSERT_EQ(got[y * 64 + x], inside ? magenta : 0x03E0) << x << "," << y;
    }
}

}  // namespace
