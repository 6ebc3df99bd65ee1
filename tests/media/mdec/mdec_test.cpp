// The MDEC replacement on hand-made run-length streams: blocks, macroblocks at both depths,
// read-outs in pieces and the out-callback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "media/mdec/mdec.h"
#include "tests/support/psx_test_memory.h"

namespace {

constexpr u32 kStream = 0x80100000, kOut = 0x80110000;

// A run-length stream in PS1 memory: the length word, then the codes.
void put_stream(const std::vector<u16>& codes) {
  psx_test_clear(kStream, 0x4000);
  const u32 words = static_cast<u32>(codes.size() + 1) / 2;
  psx_ref<u32>(kStream) = words | 0x3800u << 16;
  std::memcpy(psx_ptr<u16>(kStream + 4), codes.data(), codes.size() * 2);
}

// Six blocks that are each a lone DC code.
std::vector<u16> flat_macroblock(u16 cr, u16 cb, u16 y) {
  std::vector<u16> c;
  for (u16 dc : {cr, cb, y, y, y, y}) {
    c.push_back(dc);
    c.push_back(0xFE00);
  }
  return c;
}

struct FlatCase {
  s32 mode;
  u16 cr, cb, y;
  u8 r, g, b;
};

TEST(Mdec, FlatMacroblocksAtBothDepths) {
  // DC value v is the coefficient 2v; a flat block is coefficient / 8 everywhere.
  const FlatCase cases[] = {
      {1, 0, 0, 0, 128, 128, 128},        // all zero: mid grey
      {0, 0, 0, 0, 128, 128, 128},        // the same in 15-bit pixels
      {2, 0, 0, 0, 128, 128, 128},        // 15-bit with the STP bit
      {1, 0, 64, 0, 128, 123, 156},       // Cb 16: B = 1.772 x 16, G = -0.3437 x 16
      {1, 0x3ff & -64, 0, 0, 106, 139, 128},  // Cr -16
      {1, 0, 0, 511, 255, 255, 255},      // Y 127.75 saturates
  };
  for (const FlatCase& c : cases) {
    put_stream(flat_macroblock(c.cr, c.cb, c.y));
    psx_test_clear(kOut, 1024);
    DecDCTin(kStream, c.mode);
    const bool rgb24 = c.mode & 1;
    DecDCTReadOut(kOut, rgb24 ? 192 : 128);
    for (int i = 0; i < 256; ++i) {
      if (rgb24) {
        const u8* p = psx_ptr<u8>(kOut + i * 3);
        ASSERT_EQ(p[0], c.r) << "mode " << c.mode << " pixel " << i;
        ASSERT_EQ(p[1], c.g);
        ASSERT_EQ(p[2], c.b);
      } else {
        const u16 expect = static_cast<u16>((c.r >> 3) | (c.g >> 3) << 5 | (c.b >> 3) << 10 | ((c.mode & 2) ? 0x8000 : 0));
        ASSERT_EQ(psx_ref<u16>(kOut + i * 2), expect) << "mode " << c.mode << " pixel " << i;
      }
    }
  }
}

TEST(Mdec, ExtremeCoefficientsSaturate) {
  // Every coefficient of every block at its limit (q 63, level 511, DC 511): at the first
  // pixel Y, Cr and Cb are each about 7140, so R and B are far above 127 and G far below -128.
  std::vector<u16> codes;
  for (int block = 0; block < 6; ++block) {
    codes.push_back(0xFDFF);
    codes.insert(codes.end(), 63, 0x01FF);
    codes.push_back(0xFE00);
  }
  put_stream(codes);
  DecDCTin(kStream, 1);
  DecDCTReadOut(kOut, 192);
  EXPECT_EQ(psx_ref<u8>(kOut + 0), 255);
  EXPECT_EQ(psx_ref<u8>(kOut + 1), 0);
  EXPECT_EQ(psx_ref<u8>(kOut + 2), 255);

  // Beyond the 16-bit range on the way to the bytes: still 255 and 0, at both depths.
  alignas(16) float blocks[6][64];
  for (const float sign : {1.0f, -1.0f}) {
    for (int i = 0; i < 64; ++i) {
      blocks[0][i] = blocks[1][i] = 10000.0f * sign;
      for (int y = 2; y < 6; ++y) blocks[y][i] = 20000.0f * sign;
    }
    const u8 expect = sign > 0 ? 255 : 0;
    for (const bool rgb24 : {true, false}) {
      mdec.rgb24 = rgb24;
      mdec.stp = false;
      mdec_macroblock_pixels(blocks);
      for (int p = 0; p < 256; ++p) {
        if (rgb24) {
          for (int c = 0; c < 3; ++c) ASSERT_EQ(mdec.pixels[p * 3 + c], expect) << "pixel " << p << " channel " << c;
        } else {
          u16 px;
          std::memcpy(&px, mdec.pixels + p * 2, 2);
          ASSERT_EQ(px, sign > 0 ? 0x7FFF : 0) << "pixel " << p;
        }
      }
    }
  }
  DecDCTReset(0);
}

TEST(Mdec, ACoefficientLandsWhereTheScanPutsIt) {
  // One AC code, level 5 at q 2, as the first or second coefficient of the scan: position 1
  // (row 0, column 1, matrix 16) or position 8 (row 1, column 0, matrix 16). (5 x 2 x 16 + 4) / 8 = 20.
  struct Case {
    u16 code;
    int row, column;
  } cases[] = {{0x0005, 0, 1}, {0x0405, 1, 0}};
  for (const Case& c : cases) {
    put_stream({0x0800, c.code, 0xFE00});
    DecDCTin(kStream, 1);
    float out[64];
    mdec_decode_block(out);
    for (int r = 0; r < 8; ++r)
      for (int col = 0; col < 8; ++col) {
        auto t = [](int x, int u) { return u == 0 ? 0.35355339 : 0.5 * std::cos((2 * x + 1) * u * M_PI / 16.0); };
        const double expect = 20.0 * t(r, c.row) * t(col, c.column);
        ASSERT_NEAR(out[r * 8 + col], expect, 1e-4) << "code " << c.code << " at " << r << "," << col;
      }
  }
}

TEST(Mdec, RunPastTheLastCoefficientEndsTheBlock) {
  // Cr: DC 0, then a run of 63 (k = 64): the block ends there and the code is dropped. Cb then
  // starts with its own DC (Cb 16), so B is lifted; were the code stored or the block to go on,
  // the Cb block would be read from the wrong place.
  put_stream({0x0000, 0xFC00 | 100, 0x0040, 0xFE00, 0, 0xFE00, 0, 0xFE00, 0, 0xFE00, 0, 0xFE00});
  DecDCTin(kStream, 1);
  DecDCTReadOut(kOut, 192);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(psx_ref<u8>(kOut + i * 3 + 0), 128);
    ASSERT_EQ(psx_ref<u8>(kOut + i * 3 + 2), 156);
  }
}

TEST(Mdec, ReadOutsInPiecesContinueTheMacroblock) {
  std::vector<u16> codes = flat_macroblock(0, 0, 0);
  const std::vector<u16> second = flat_macroblock(0, 0, 0x80);  // Y 32: grey 160
  codes.insert(codes.end(), second.begin(), second.end());
  put_stream(codes);
  psx_test_clear(kOut, 4096);
  DecDCTin(kStream, 1);
  // 96 words twice: one whole macroblock, decoded once.
  DecDCTReadOut(kOut, 96);
  DecDCTReadOut(kOut + 384, 96);
  EXPECT_EQ(mdec.read, kStream + 4 + 24);  // the first macroblock's 12 codes read, no more
  for (int i = 0; i < 768; ++i) ASSERT_EQ(psx_ref<u8>(kOut + i), 128) << i;
  // Then the second macroblock, and past the end of the stream blocks of DC -1024.
  DecDCTReadOut(kOut, 192 * 2);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(psx_ref<u8>(kOut + i), 160) << i;
  for (int i = 0; i < 256; ++i) {
    const u8* p = psx_ptr<u8>(kOut + 768 + i * 3);
    ASSERT_EQ(p[0], 0);
    ASSERT_EQ(p[1], 135);
    ASSERT_EQ(p[2], 0);
  }
}

// The out-callback: counts its runs, and in its first run makes a read-out of its own.
int callback_runs, callback_depth, callback_max_depth;
bool nested_copied;
void test_callback() {
  ++callback_runs;
  ++callback_depth;
  if (callback_depth > callback_max_depth) callback_max_depth = callback_depth;
  if (callback_runs == 1) {
    psx_test_clear(kOut + 0x1000, 768);
    DecDCTReadOut(kOut + 0x1000, 192);
    nested_copied = psx_ref<u8>(kOut + 0x1000) == 128 && psx_ref<u8>(kOut + 0x1000 + 767) == 128;
  }
  --callback_depth;
}

TEST(Mdec, CallbackRunsAfterEveryReadOutAndNeverNests) {
  put_stream(flat_macroblock(0, 0, 0));
  DecDCTReset(0);
  DecDCTin(kStream, 1);
  const u32 previous = DecDCToutCallback(psx_addr(reinterpret_cast<void*>(&test_callback)));
  EXPECT_EQ(previous, 0u);
  callback_runs = callback_depth = callback_max_depth = 0;
  nested_copied = false;

  DecDCTReadOut(kOut, 0);  // copies nothing, still runs the callback
  EXPECT_EQ(callback_runs, 2);  // its own run, then the run owed to the nested read-out
  EXPECT_EQ(callback_max_depth, 1);
  EXPECT_TRUE(nested_copied);  // the nested read-out copied before it returned

  DecDCTReadOut(kOut, 0);
  EXPECT_EQ(callback_runs, 3);
  EXPECT_EQ(DecDCToutCallback(0), psx_addr(reinterpret_cast<void*>(&test_callback)));
  DecDCTReadOut(kOut, 0);
  EXPECT_EQ(callback_runs, 3);
}

}  // namespace

namespace {
TEST(Mdec, ALengthWordPastItsMemoryReadsNoFurther) {
  // A stream at the end of the scratchpad whose length word claims 65,535 words.
  const u32 stream = PSX_SCRATCHPAD + PSX_SCRATCHPAD_SIZE - 8;
  psx_ref<u32>(stream) = 0xFFFF | 0x3800u << 16;
  psx_ref<u16>(stream + 4) = 0;
  psx_ref<u16>(stream + 6) = 0xFE00;
  DecDCTin(stream, 1);
  EXPECT_EQ(mdec.end, PSX_SCRATCHPAD + PSX_SCRATCHPAD_SIZE);
  DecDCTReadOut(kOut, 192 * 3);  // the rest decodes as the end of the stream
  EXPECT_EQ(psx_ref<u8>(kOut + 768 * 2 + 1), 135);
}
}  // namespace
