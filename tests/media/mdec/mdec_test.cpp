// The MDEC replacement on hand-made run-length streams: blocks, macroblocks at both depths,
// read-outs in pieces and the out-callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "media/mdec/mdec.h"
#include "media/mdec/mdec_tables.h"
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
  alignas(16) s16 blocks[6][64];
  for (const int sign : {1, -1}) {
    for (int i = 0; i < 64; ++i) {
      blocks[0][i] = blocks[1][i] = static_cast<s16>(10000 * sign);
      for (int y = 2; y < 6; ++y) blocks[y][i] = static_cast<s16>(20000 * sign);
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

// The console's inverse DCT as its arithmetic goes, written out plainly: each pass sums the
// products with the 13-bit basis (the scale table >> 3) and rounds as (sum + 0xFFF) >> 13; the
// first pass runs over the first index of the coefficients and leaves its result transposed.
std::vector<int> console_idct(const int (&c)[64]) {
  int k[8][8];
  for (int u = 0; u < 8; ++u)
    for (int x = 0; x < 8; ++x) k[u][x] = mdec_scale_table[u][x] >> 3;
  std::vector<int> a(c, c + 64), b(64);
  for (int pass = 0; pass < 2; ++pass) {
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 8; ++y) {
        long sum = 0;
        for (int z = 0; z < 8; ++z) sum += static_cast<long>(a[z * 8 + y]) * k[z][x];
        b[y * 8 + x] = static_cast<int>((sum + 0xFFF) >> 13);
      }
    a.swap(b);
  }
  return a;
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
    s16 out[64];
    mdec_decode_block(out);
    int coefficients[64] = {};
    coefficients[c.row * 8 + c.column] = 20;
    const std::vector<int> expect = console_idct(coefficients);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(out[i], expect[i]) << "code " << c.code << " at " << i;
    // The basis as the transform would have it, to the last step of the fixed point.
    auto t = [](int x, int u) { return u == 0 ? 0.35355339 : 0.5 * std::cos((2 * x + 1) * u * M_PI / 16.0); };
    for (int i = 0; i < 64; ++i) EXPECT_NEAR(out[i], 20.0 * t(i / 8, c.row) * t(i % 8, c.column), 1.0) << i;
  }
}

// Random blocks of every kind, decoded by the console's rules written out plainly here: the scan
// (ending at the end code, past the last coefficient, or on reaching it), the dequantisation,
// the fixed-point inverse DCT and the colour conversion; 15-bit pixels round each component.
TEST(Mdec, RandomMacroblocksFollowTheConsolesArithmetic) {
  u32 seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int round = 0; round < 40; ++round) {
    std::vector<u16> codes;
    std::vector<std::vector<int>> pixels;  // Cr, Cb, Y0 .. Y3
    for (int b = 0; b < 6; ++b) {
      const int q = 1 + static_cast<int>(next() % 63);
      const u16 dc = static_cast<u16>(q << 10 | (next() & 0x3FF));
      codes.push_back(dc);
      int c[64] = {};
      c[0] = (static_cast<s16>(dc << 6) >> 6) * 2;
      int pos = 0;
      const int kind = static_cast<int>(next() % 4);  // the end code, a run past 63, or landing on 63
      while (pos < 63) {  // a block whose scan reached 63 ends without a code of its own
        const int run = static_cast<int>(next() % (round < 20 ? 4 : 12));
        if (pos + run + 1 > 63) {
          if (kind == 1) {
            codes.push_back(static_cast<u16>((62 - pos) << 10 | 1));  // lands on 63: no end code
            const int level = ((1 * q * mdec_quant[mdec_zigzag[63]] + 4) / 8);
            c[mdec_zigzag[63]] = std::clamp(level, -1024, 1023);
          } else if (kind == 2) {
            codes.push_back(static_cast<u16>(63 << 10 | 5));  // k past 63: dropped
          } else {
            codes.push_back(0xFE00);
          }
          break;
        }
        pos += run + 1;
        const int value = static_cast<int>(next() % 1024) - 512;
        codes.push_back(static_cast<u16>(run << 10 | (value & 0x3FF)));
        c[mdec_zigzag[pos]] = std::clamp((value * q * mdec_quant[mdec_zigzag[pos]] + 4) / 8, -1024, 1023);
      }
      pixels.push_back(console_idct(c));
    }
    put_stream(codes);
    DecDCTin(kStream, 1);
    for (int b = 0; b < 6; ++b) {
      s16 out[64];
      mdec_decode_block(out);
      for (int i = 0; i < 64; ++i) ASSERT_EQ(out[i], pixels[b][i]) << "round " << round << " block " << b << " " << i;
    }
    psx_test_clear(kOut, 2048);
    DecDCTin(kStream, 1);
    DecDCTReadOut(kOut, 192);
    put_stream(codes);
    DecDCTin(kStream, 0);
    DecDCTReadOut(kOut + 1024, 128);
    ASSERT_EQ(mdec.read, kStream + 4 + 2 * codes.size()) << "round " << round << ": every code read, no more";
    for (int r = 0; r < 16; ++r)
      for (int x = 0; x < 16; ++x) {
        const float y = static_cast<float>(pixels[2 + (r / 8) * 2 + x / 8][(r % 8) * 8 + x % 8]);
        const float cr = static_cast<float>(pixels[0][(r / 2) * 8 + x / 2]);
        const float cb = static_cast<float>(pixels[1][(r / 2) * 8 + x / 2]);
        auto to8 = [](float v) {
          const int i = static_cast<int>(std::nearbyint(v));
          return i < -128 ? 0 : i > 127 ? 255 : i + 128;
        };
        const int want[3] = {to8(y + 1.402f * cr), to8(y + (-0.3437f * cb + -0.7143f * cr)), to8(y + 1.772f * cb)};
        const u8* got = psx_ptr<u8>(kOut + (r * 16 + x) * 3);
        const u16 got15 = psx_ref<u16>(kOut + 1024 + (r * 16 + x) * 2);
        for (int k = 0; k < 3; ++k) {
          ASSERT_NEAR(got[k], want[k], 1) << "round " << round << " pixel " << r << "," << x << " component " << k;
          ASSERT_EQ((got15 >> (5 * k)) & 31, std::min(31, (got[k] + 4) >> 3)) << "15-bit rounds the 24-bit value";
        }
      }
  }
}

// The decoder leaves out the products of rows or columns 4-7 when a block has nothing there (most
// blocks of a movie keep to the low frequencies): blocks confined to each such shape, each with
// a coefficient on the shape's far corner, decode exactly as the full transform.
TEST(Mdec, BlocksKeptToLowRowsOrColumnsFollowTheConsolesArithmetic) {
  struct Shape {
    int rows, columns;  // the coefficients allowed: row < rows, column < columns
  } shapes[] = {{4, 4}, {4, 5}, {5, 4}, {4, 8}, {8, 4}, {1, 4}, {4, 1}};
  u32 seed = 11;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (const Shape& shape : shapes)
    for (int round = 0; round < 30; ++round) {
      const int q = 1 + static_cast<int>(next() % 63);
      const u16 dc = static_cast<u16>(q << 10 | (next() & 0x3FF));
      std::vector<u16> codes = {dc};
      int c[64] = {};
      c[0] = (static_cast<s16>(dc << 6) >> 6) * 2;
      const int corner = (shape.rows - 1) * 8 + shape.columns - 1;
      int last = 0;  // scan position of the last code
      for (int pos = 1; pos < 64; ++pos) {
        const int p = mdec_zigzag[pos];
        if (p / 8 >= shape.rows || p % 8 >= shape.columns || (p != corner && next() % 3 != 0)) continue;
        const int value = static_cast<int>(next() % 1024) - 512;
        codes.push_back(static_cast<u16>((pos - last - 1) << 10 | (value & 0x3FF)));
        c[p] = std::clamp((value * q * mdec_quant[p] + 4) / 8, -1024, 1023);
        last = pos;
      }
      if (last < 63) codes.push_back(0xFE00);
      put_stream(codes);
      DecDCTin(kStream, 1);
      s16 out[64];
      mdec_decode_block(out);
      const std::vector<int> expect = console_idct(c);
      for (int i = 0; i < 64; ++i)
        ASSERT_EQ(out[i], expect[i]) << "rows " << shape.rows << " columns " << shape.columns << " round " << round
                                     << " pixel " << i;
    }
}

TEST(Mdec, ABlockEndsWhenItsScanReachesTheLastCoefficient) {
  // Cr: DC 0, then one code that lands on coefficient 63 and no end code; Cb begins with the
  // very next code (DC 64: Cb 16, B lifted to 156). Were one more code read for Cr, Cb would be
  // read from the wrong place.
  put_stream({0x0000, 0xF800 | 0, 0x0040, 0xFE00, 0, 0xFE00, 0, 0xFE00, 0, 0xFE00, 0, 0xFE00});
  DecDCTin(kStream, 1);
  DecDCTReadOut(kOut, 192);
  EXPECT_EQ(mdec.read, kStream + 4 + 24);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(psx_ref<u8>(kOut + i * 3 + 0), 128) << i;
    ASSERT_EQ(psx_ref<u8>(kOut + i * 3 + 2), 156) << i;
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
