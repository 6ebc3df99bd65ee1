// The MDEC replacement on hand-made run-length streams: blocks, macroblocks at both depths,
// read-outs in pieces and the out-callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "media/mdec/mdec.h"
#include "media/mdec/mdec_tables.h"
#include "runtime/core/simd_level.h"
#include "tests/runtime/bios/test_jumps.h"
#include "tests/support/psx_test_memory.h"

namespace {

constexpr u32 kStream = 0x80100000, kOut = 0x80110000;
constexpr u32 kCallback = TEST_CODE_AREA;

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

// The console's arithmetic, written out plainly from its description. A coefficient t (the DC
// value x 2, an AC level x q x matrix / 8 rounded down) gets four more fraction bits: t x 16 less
// 8 toward zero, clamped to -0x4000 .. 0x3FFF. Each pass of the inverse DCT sums the products
// with the 13-bit basis (the scale table >> 3) and rounds as (sum + 0x4000) >> 15; the first
// pass runs over the first index of the coefficients and leaves its result transposed. The
// result wraps to 9 bits, then clamps to -128 .. 127.
int ac_of(int level, int q, int position) { return static_cast<int>(std::floor(level * q * mdec_quant[position] / 8.0)); }
int dc_of(u16 code) { return (static_cast<s16>(code << 6) >> 6) * 2; }
int wrap9_clamp(int v) {
  v &= 0x1FF;
  if (v >= 256) v -= 512;
  return std::clamp(v, -128, 127);
}
std::vector<int> console_idct(const int (&t)[64]) {
  int k[8][8];
  for (int u = 0; u < 8; ++u)
    for (int x = 0; x < 8; ++x) k[u][x] = mdec_scale_table[u][x] >> 3;
  std::vector<int> a(64), b(64);
  for (int i = 0; i < 64; ++i) a[i] = std::clamp(t[i] * 16 + (t[i] > 0 ? -8 : t[i] < 0 ? 8 : 0), -0x4000, 0x3FFF);
  for (int pass = 0; pass < 2; ++pass) {
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 8; ++y) {
        long sum = 0;
        for (int z = 0; z < 8; ++z) sum += static_cast<long>(a[z * 8 + y]) * k[z][x];
        b[y * 8 + x] = static_cast<int>((sum + 0x4000) >> 15);
      }
    a.swap(b);
  }
  for (int& v : a) v = wrap9_clamp(v);
  return a;
}
// One block's codes decode to the console's pixels of the coefficients t.
void expect_block(const std::vector<u16>& codes, const int (&t)[64]) {
  put_stream(codes);
  DecDCTin(kStream, 1);
  s16 out[64];
  mdec_decode_block(out);
  const std::vector<int> expect = console_idct(t);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(out[i], expect[i]) << "pixel " << i;
}

// A stream's blocks decode, one after the other, to the console's pixels of each.
void expect_blocks(const std::vector<u16>& codes, const std::vector<std::vector<int>>& pixels) {
  put_stream(codes);
  DecDCTin(kStream, 1);
  for (size_t b = 0; b < pixels.size(); ++b) {
    s16 out[64];
    mdec_decode_block(out);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(out[i], pixels[b][i]) << "block " << b << " pixel " << i;
  }
}

// The colour of one pixel from its Y, Cb and Cr (each -128 .. 127): R, G, B as bytes.
std::array<int, 3> console_colour(int y, int cb, int cr) {
  const int r = y + ((359 * cr + 0x80) >> 8);
  const int g = y + ((((-88 * cb) & ~0x1F) + ((-183 * cr) & ~7) + 0x80) >> 8);
  const int b = y + ((454 * cb + 0x80) >> 8);
  return {wrap9_clamp(r) + 128, wrap9_clamp(g) + 128, wrap9_clamp(b) + 128};
}

struct FlatCase {
  s32 mode;
  u16 cr, cb, y;
  u8 r, g, b;
};

TEST(Mdec, FlatMacroblocksAtBothDepths) {
  // DC value v is the coefficient 2v; a flat block is about coefficient / 8 everywhere.
  const FlatCase cases[] = {
      {1, 0, 0, 0, 128, 128, 128},        // all zero: mid grey
      {0, 0, 0, 0, 128, 128, 128},        // the same in 15-bit pixels
      {2, 0, 0, 0, 128, 128, 128},        // 15-bit with the STP bit
      {1, 0, 64, 0, 128, 123, 156},       // Cb 16: B = 1.772 x 16, G = -0.3437 x 16
      {1, 0x3ff & -64, 0, 0, 106, 139, 128},  // Cr -16
      {1, 0, 0, 511, 255, 255, 255},      // Y 128 clamps to 127
      {1, 0x1ff, 0, 0x1ff, 0, 164, 255},  // R = 127 + 178 wraps to 9 bits: -207, clamped to 0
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

TEST(Mdec, ExtremeCoefficientsClampAndWrap) {
  // Every coefficient of every block at its limit (q 63, level 511, DC 511): each is clamped
  // to 0x3FFF with its fraction bits, and the pixels wrap and clamp as the console's do.
  std::vector<u16> codes;
  int t[64];
  for (int block = 0; block < 6; ++block) {
    codes.push_back(0xFDFF);
    codes.insert(codes.end(), 63, 0x01FF);
    codes.push_back(0xFE00);
  }
  t[0] = dc_of(0x1FF);
  for (int pos = 1; pos < 64; ++pos) t[mdec_zigzag[pos]] = ac_of(511, 63, mdec_zigzag[pos]);
  const std::vector<int> block = console_idct(t);
  put_stream(codes);
  DecDCTin(kStream, 1);
  DecDCTReadOut(kOut, 192);
  for (int i = 0; i < 256; ++i) {
    const int r = i / 16, x = i % 16;
    const int y = block[(r % 8) * 8 + x % 8], c = block[(r / 2) * 8 + x / 2];
    const std::array<int, 3> want = console_colour(y, c, c);
    for (int k = 0; k < 3; ++k) ASSERT_EQ(psx_ref<u8>(kOut + 3 * i + k), want[k]) << "pixel " << i << " component " << k;
  }

  // The colour sums of the extreme values wrap to 9 bits before the clamp, at both depths.
  alignas(16) s16 blocks[6][64];
  for (const int y : {-128, 0, 127})
    for (const int cb : {-128, 0, 127})
      for (const int cr : {-128, 0, 127}) {
        SCOPED_TRACE(testing::Message() << "Y " << y << " Cb " << cb << " Cr " << cr);
        for (int i = 0; i < 64; ++i) {
          blocks[0][i] = static_cast<s16>(cr);
          blocks[1][i] = static_cast<s16>(cb);
          for (int b = 2; b < 6; ++b) blocks[b][i] = static_cast<s16>(y);
        }
        const std::array<int, 3> want = console_colour(y, cb, cr);
        for (const bool rgb24 : {true, false}) {
          mdec.rgb24 = rgb24;
          mdec.stp = false;
          mdec_macroblock_pixels(blocks);
          for (int p = 0; p < 256; ++p) {
            if (rgb24) {
              for (int k = 0; k < 3; ++k) ASSERT_EQ(mdec.pixels[p * 3 + k], want[k]) << "pixel " << p;
            } else {
              u16 px;
              std::memcpy(&px, mdec.pixels + p * 2, 2);
              for (int k = 0; k < 3; ++k) ASSERT_EQ((px >> (5 * k)) & 31, std::min(31, (want[k] + 4) >> 3)) << "pixel " << p;
            }
          }
        }
      }
  DecDCTReset(0);
}

// One block of each kind decoded exactly as the console's arithmetic: a DC alone (of both
// signs and at the limit), a lone coefficient at each corner of the block, every coefficient
// at its clamp, and blocks whose sums leave the 9 bits (they wrap before the clamp).
TEST(Mdec, ATableOfBlocksFollowsTheConsolesArithmetic) {
  struct Case {
    const char* what;
    int q;
    std::vector<std::pair<int, int>> codes;  // (scan position, level); position 0 is the DC
  } cases[] = {
      {"DC alone", 2, {{0, 100}}},
      {"negative DC alone", 2, {{0, -37}}},
      {"largest DC", 2, {{0, 511}}},
      {"smallest DC", 2, {{0, -512}}},
      {"top right corner", 8, {{0, 0}, {14, 300}}},
      {"bottom left corner", 8, {{0, 0}, {35, -300}}},
      {"bottom right corner", 8, {{0, 0}, {63, 200}}},
      {"first AC at the clamp", 63, {{0, 0}, {1, 511}}},
      {"negative AC at the clamp", 63, {{0, 0}, {2, -512}}},
      {"the sum wraps past 255", 40, {{0, 511}, {1, 200}, {2, 200}, {3, 200}, {4, 200}}},
      {"the sum wraps below -256", 40, {{0, -512}, {1, -200}, {2, -200}, {3, -200}, {4, -200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<u16> codes;
    int t[64] = {};
    int last = 0;
    for (const auto& [pos, level] : c.codes) {
      if (pos == 0) {
        codes.push_back(static_cast<u16>(c.q << 10 | (level & 0x3FF)));
        t[0] = dc_of(codes.back());
        continue;
      }
      codes.push_back(static_cast<u16>((pos - last - 1) << 10 | (level & 0x3FF)));
      t[mdec_zigzag[pos]] = ac_of(level, c.q, mdec_zigzag[pos]);
      last = pos;
    }
    if (last < 63) codes.push_back(0xFE00);
    expect_block(codes, t);
  }
  DecDCTReset(0);
}

TEST(Mdec, ACoefficientLandsWhereTheScanPutsIt) {
  // One AC code, level 5 at q 2, as the first or second coefficient of the scan: position 1
  // (row 0, column 1, matrix 16) or position 8 (row 1, column 0, matrix 16). 5 x 2 x 16 / 8 = 20.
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
// the fixed-point inverse DCT and the integer colour conversion; 15-bit pixels round each
// component.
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
      c[0] = dc_of(dc);
      int pos = 0;
      const int kind = static_cast<int>(next() % 4);  // the end code, a run past 63, or landing on 63
      while (pos < 63) {  // a block whose scan reached 63 ends without a code of its own
        const int run = static_cast<int>(next() % (round < 20 ? 4 : 12));
        if (pos + run + 1 > 63) {
          if (kind == 1) {
            codes.push_back(static_cast<u16>((62 - pos) << 10 | 1));  // lands on 63: no end code
            c[mdec_zigzag[63]] = ac_of(1, q, mdec_zigzag[63]);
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
        c[mdec_zigzag[pos]] = ac_of(value, q, mdec_zigzag[pos]);
      }
      pixels.push_back(console_idct(c));
    }
    SCOPED_TRACE(testing::Message() << "round " << round);
    expect_blocks(codes, pixels);
    if (testing::Test::HasFatalFailure()) return;
    psx_test_clear(kOut, 2048);
    DecDCTin(kStream, 1);
    DecDCTReadOut(kOut, 192);
    put_stream(codes);
    DecDCTin(kStream, 0);
    DecDCTReadOut(kOut + 1024, 128);
    ASSERT_EQ(mdec.read, kStream + 4 + 2 * codes.size()) << "round " << round << ": every code read, no more";
    for (int r = 0; r < 16; ++r)
      for (int x = 0; x < 16; ++x) {
        const int y = pixels[2 + (r / 8) * 2 + x / 8][(r % 8) * 8 + x % 8];
        const int cr = pixels[0][(r / 2) * 8 + x / 2];
        const int cb = pixels[1][(r / 2) * 8 + x / 2];
        const std::array<int, 3> want = console_colour(y, cb, cr);
        const u8* got = psx_ptr<u8>(kOut + (r * 16 + x) * 3);
        const u16 got15 = psx_ref<u16>(kOut + 1024 + (r * 16 + x) * 2);
        for (int k = 0; k < 3; ++k) {
          ASSERT_EQ(got[k], want[k]) << "round " << round << " pixel " << r << "," << x << " component " << k;
          ASSERT_EQ((got15 >> (5 * k)) & 31, std::min(31, (got[k] + 4) >> 3)) << "15-bit rounds the 24-bit value";
        }
      }
  }
}

// Random blocks at every quantiser scale, through every vector path this machine has (SSE2, and
// AVX2 where the processor offers it): dense blocks, blocks kept to rows or columns 0-3 (the
// shortened transforms), lone coefficients and levels at their limits, each block exactly the
// console's arithmetic; then each group of six as a macroblock at both depths, exactly the
// console's colours.
TEST(Mdec, EveryPathFollowsTheConsolesArithmeticAtEveryQuantiser) {
  for (const SimdLevel level : simd_levels_of_machine()) {
    ASSERT_EQ(simd_level_set(level), level);
    SCOPED_TRACE(simd_level_name(level));
    u32 seed = 2024;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int q = 0; q < 64; ++q) {
      SCOPED_TRACE(testing::Message() << "q " << q);
      for (int group = 0; group < 4; ++group) {
        std::vector<u16> codes;
        std::vector<std::vector<int>> pixels;
        for (int b = 0; b < 6; ++b) {
          const int kind = static_cast<int>(next() % 6);  // dense, rows 0-3, columns 0-3, both, lone, extreme
          const int rows = kind == 1 || kind == 3 ? 4 : 8, columns = kind == 2 || kind == 3 ? 4 : 8;
          const u16 dc = static_cast<u16>(q << 10 | (next() & 0x3FF));
          codes.push_back(dc);
          int c[64] = {};
          c[0] = dc_of(dc);
          int last = 0;
          const int lone = 1 + static_cast<int>(next() % 63);
          for (int pos = 1; pos < 64; ++pos) {
            const int p = mdec_zigzag[pos];
            if (p / 8 >= rows || p % 8 >= columns) continue;
            if (kind == 4 ? pos != lone : kind != 5 && next() % 3 != 0) continue;
            const int value = kind == 5 ? (next() & 1 ? 511 : -512) : static_cast<int>(next() % 1024) - 512;
            codes.push_back(static_cast<u16>((pos - last - 1) << 10 | (value & 0x3FF)));
            c[p] = ac_of(value, q, p);
            last = pos;
          }
          if (last < 63) codes.push_back(0xFE00);
          pixels.push_back(console_idct(c));
        }
        SCOPED_TRACE(testing::Message() << "group " << group);
        expect_blocks(codes, pixels);
        if (testing::Test::HasFatalFailure()) return;
        for (const s32 mode : {1, 0, 2}) {
          DecDCTin(kStream, mode);
          DecDCTReadOut(kOut, mode & 1 ? 192 : 128);
          for (int i = 0; i < 256; ++i) {
            const int r = i / 16, x = i % 16;
            const int y = pixels[2 + (r / 8) * 2 + x / 8][(r % 8) * 8 + x % 8];
            const int cr = pixels[0][(r / 2) * 8 + x / 2], cb = pixels[1][(r / 2) * 8 + x / 2];
            const std::array<int, 3> want = console_colour(y, cb, cr);
            if (mode & 1) {
              for (int k = 0; k < 3; ++k) ASSERT_EQ(psx_ref<u8>(kOut + 3 * i + k), want[k]) << "pixel " << i;
            } else {
              u16 expect = mode & 2 ? 0x8000 : 0;
              for (int k = 0; k < 3; ++k) expect |= static_cast<u16>(std::min(31, (want[k] + 4) >> 3) << (5 * k));
              ASSERT_EQ(psx_ref<u16>(kOut + 2 * i), expect) << "mode " << mode << " pixel " << i;
            }
          }
        }
      }
    }
  }
  simd_level_set(simd_level_of_machine());
  DecDCTReset(0);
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
      c[0] = dc_of(dc);
      const int corner = (shape.rows - 1) * 8 + shape.columns - 1;
      int last = 0;  // scan position of the last code
      for (int pos = 1; pos < 64; ++pos) {
        const int p = mdec_zigzag[pos];
        if (p / 8 >= shape.rows || p % 8 >= shape.columns || (p != corner && next() % 3 != 0)) continue;
        const int value = static_cast<int>(next() % 1024) - 512;
        codes.push_back(static_cast<u16>((pos - last - 1) << 10 | (value & 0x3FF)));
        c[p] = ac_of(value, q, p);
        last = pos;
      }
      if (last < 63) codes.push_back(0xFE00);
      SCOPED_TRACE(testing::Message() << "rows " << shape.rows << " columns " << shape.columns << " round " << round);
      expect_block(codes, c);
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
  // Then the second macroblock, and past the end of the stream blocks of DC -1024: Y, Cb and
  // Cr -128, whose red and blue sums (-307, -355) wrap to 9 bits and clamp to 255.
  DecDCTReadOut(kOut, 192 * 2);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(psx_ref<u8>(kOut + i), 160) << i;
  for (int i = 0; i < 256; ++i) {
    const u8* p = psx_ptr<u8>(kOut + 768 + i * 3);
    ASSERT_EQ(p[0], 255);
    ASSERT_EQ(p[1], 136);
    ASSERT_EQ(p[2], 255);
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
  install_bindings_once();
  psx_test_redirect(kCallback, &test_callback);
  put_stream(flat_macroblock(0, 0, 0));
  DecDCTReset(0);
  DecDCTin(kStream, 1);
  const u32 previous = DecDCToutCallback(kCallback);
  EXPECT_EQ(previous, 0u);
  callback_runs = callback_depth = callback_max_depth = 0;
  nested_copied = false;

  DecDCTReadOut(kOut, 0);  // copies nothing, still runs the callback
  EXPECT_EQ(callback_runs, 2);  // its own run, then the run owed to the nested read-out
  EXPECT_EQ(callback_max_depth, 1);
  EXPECT_TRUE(nested_copied);  // the nested read-out copied before it returned

  DecDCTReadOut(kOut, 0);
  EXPECT_EQ(callback_runs, 3);
  EXPECT_EQ(DecDCToutCallback(0), kCallback);
  DecDCTReadOut(kOut, 0);
  EXPECT_EQ(callback_runs, 3);
}

// A callback address where nothing is bound (here the executable's MIPS code, li a0,233, whose
// first byte reads as an x86 jump) is a missing function: reported, never run.
TEST(Mdec, ACallbackWithNothingBoundIsAMissingFunction) {
  install_bindings_once();
  constexpr u32 kCode = TEST_CODE_AREA + 0x100;
  psx_test_clear(kCode, 16);
  psx_ref<u32>(kCode) = 0x240400E9;
  missing_functions_forget();
  put_stream(flat_macroblock(0, 0, 0));
  DecDCTin(kStream, 1);
  DecDCToutCallback(kCode);
  testing::internal::CaptureStderr();
  DecDCTReadOut(kOut, 192);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("missing function 801f0100 (FUN_801f0100) called; returning 0"), std::string::npos) << out;
  EXPECT_EQ(psx_ref<u8>(kOut), 128);
  DecDCToutCallback(0);
  psx_test_clear(kCode, 16);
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
  EXPECT_EQ(psx_ref<u8>(kOut + 768 * 2 + 1), 136);
}
}  // namespace
