// The geometry library replacements against plain 64-bit (or double) reference computations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "gpu/geom/geom.h"
#include "gpu/gte/gte.h"
#include "runtime/bind/psx_bind.h"
#include "tests/gpu/geom/geom_test_tables.h"

namespace {

// Recomputes each library result in 64-bit integers or doubles, over random and hand-picked
// inputs, and compares. Matrix elements and unit vectors are fixed point with 4096 as 1.0, and a
// full turn is 4096 angle units. Where the reference can follow the library's truncation step by
// step the match must be exact; elsewhere a tolerance is given. The fixture seeds the tables and
// resets the GTE before each test, and the last test makes its calls through the game's addresses
// and reads the results from GTE control registers.
const double pi = std::acos(-1.0);

class Geom : public ::testing::Test {
 protected:
  // The tables must be in place before the first library call, and the reset keeps register values
  // of an earlier test from satisfying a check on this one.
  void SetUp() override {
    write_geom_tables();
    gte_reset();
  }
  // The seed is fixed and the fixture is built anew for each test, so a failing round n comes back
  // when that test is run alone.
  std::mt19937 rng{12345};
  s32 any(s32 lo, s32 hi) { return std::uniform_int_distribution<s32>(lo, hi)(rng); }
  // The range must stay within 32767 for the cast to s16 to keep the value. Only t[0] is random;
  // t[1] and t[2] stay 0.
  MATRIX random_matrix(s32 range) {
    MATRIX m{};
    for (auto& row : m.m)
      for (auto& e : row) e = static_cast<s16>(any(-range, range));
    m.t[0] = any(-100000, 100000);
    return m;
  }
};

s16 sat16(s64 v) { return static_cast<s16>(std::clamp<s64>(v, -0x8000, 0x7FFF)); }

TEST_F(Geom, MatrixProductSaturatesAndMayOverwriteAnInput) {
  for (int n = 0; n < 200; ++n) {
    // The first 100 rounds cannot saturate: three products of 4096 * 4096 give at most 12288 after
    // the shift. The later ones reach 786384, far beyond an s16.
    MATRIX a = random_matrix(n < 100 ? 4096 : 32767), b = random_matrix(n < 100 ? 4096 : 32767);
    MATRIX want = a;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // Three products of 32767 * 32767 add up to 3221028867, which no longer fits an s32.
        s64 s = 0;
        for (int k = 0; k < 3; ++k) s += s64{a.m[i][k]} * b.m[k][j];
        // The shift comes once, after the sum; shifting each product first would lose more low
        // bits and miss the exact match.
        want.m[i][j] = sat16(s >> 12);
      }
    MATRIX out = random_matrix(1);
    // The product covers only the 3x3 part, so the output's own translation has to survive.
    s32 keep_t = out.t[0];
    ASSERT_EQ(MulMatrix0(&a, &b, &out), &out);
    EXPECT_EQ(0, std::memcmp(out.m, want.m, sizeof want.m)) << n;
    EXPECT_EQ(out.t[0], keep_t);
    MATRIX a2 = a;
    MulMatrix0(&a2, &b, &a2);  // the output is also the first input
    EXPECT_EQ(0, std::memcmp(a2.m, want.m, sizeof want.m)) << n;
    MATRIX a3 = a;
    MulMatrix(&a3, &b);
    EXPECT_EQ(0, std::memcmp(a3.m, want.m, sizeof want.m)) << n;
    // Code after the call may rely on the rotation registers holding the first matrix.
    u32 words[5];
    // Nine halfwords fill four and a half words. The upper half of the fifth is no matrix element,
    // so register 4 is compared with m[2][2] sign-extended instead.
    std::memcpy(words, a.m, sizeof words);
    for (u32 r = 0; r < 5; ++r) ASSERT_EQ(gte_cfc2(r), r == 4 ? static_cast<u32>(s32{a.m[2][2]}) : words[r]);
  }
}

TEST_F(Geom, ApplyMatrixToShortAndLongVectors) {
  for (int n = 0; n < 500; ++n) {
    MATRIX m = random_matrix(8192);
    SVECTOR s{static_cast<s16>(any(-32768, 32767)), static_cast<s16>(any(-32768, 32767)),
              static_cast<s16>(any(-32768, 32767)), 77};
    SVECTOR so{};
    ApplyMatrixSV(&m, &s, &so);
    VECTOR l{any(-(1 << 24), 1 << 24), any(-(1 << 24), 1 << 24), any(-(1 << 24), 1 << 24), 0};
    // Rounds divisible by 5 take the extreme: round 5 uses the negative value, round 10 the
    // positive one.
    if (n % 5 == 0) l.vx = n % 2 ? -(1 << 30) + 1 : (1 << 30) - 1;  // the high parts still fit IR
    VECTOR lo{};
    ApplyMatrixLV(&m, &l, &lo);
    const s32 sv[3] = {s.vx, s.vy, s.vz};
    const s32 lv[3] = {l.vx, l.vy, l.vz};
    const s32 lr[3] = {lo.vx, lo.vy, lo.vz};
    const s16 sr[3] = {so.vx, so.vy, so.vz};
    for (int i = 0; i < 3; ++i) {
      s64 ss = 0, ls = 0;
      for (int k = 0; k < 3; ++k) {
        ss += s64{m.m[i][k]} * sv[k];
        ls += s64{m.m[i][k]} * lv[k];
      }
      // Short results are clamped to 16 bits, whereas long ones keep the low 32 bits of the
      // shifted sum.
      EXPECT_EQ(sr[i], sat16(ss >> 12)) << n;
      EXPECT_EQ(lr[i], static_cast<s32>(ls >> 12)) << n << " " << i;
    }
  }
}

TEST_F(Geom, RotationMatrices) {
  SVECTOR zero{0, 0, 0, 0};
  MATRIX m{};
  // A marker: building the rotation must leave the translation alone.
  m.t[1] = 55;
  RotMatrixYXZ(&zero, &m);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m.m[i][j], i == j ? 4096 : 0);
  EXPECT_EQ(m.t[1], 55);

  // 1024 units are a quarter turn, so sin is 4096 and cos is 0 in the Y matrix.
  SVECTOR quarter_y{0, 1024, 0, 0};
  RotMatrixYXZ(&quarter_y, &m);
  const s16 ry[3][3] = {{0, 0, 4096}, {0, 4096, 0}, {-4096, 0, 0}};
  EXPECT_EQ(0, std::memcmp(m.m, ry, sizeof ry));

  // Ry * Rx * Rz against a double reference, and the GTE variant against the plain one.
  for (int n = 0; n < 20000; ++n) {
    SVECTOR a{static_cast<s16>(any(-32768, 32767)), static_cast<s16>(any(-32768, 32767)),
              static_cast<s16>(any(-32768, 32767)), 0};
    // The first 4096 rounds step vx through every angle of one turn, with negative angles in vy;
    // the random rounds add angles of several turns.
    if (n < 4096) a = {static_cast<s16>(n), static_cast<s16>(-n), static_cast<s16>(3 * n), 0};
    MATRIX p{}, q{};
    RotMatrixYXZ(&a, &p);
    RotMatrixYXZ_gte(&a, &q);
    ASSERT_EQ(0, std::memcmp(p.m, q.m, sizeof p.m)) << a.vx << " " << a.vy << " " << a.vz;
    double x = a.vx * 2 * pi / 4096, y = a.vy * 2 * pi / 4096, z = a.vz * 2 * pi / 4096;
    double Rx[3][3] = {{1, 0, 0}, {0, std::cos(x), -std::sin(x)}, {0, std::sin(x), std::cos(x)}};
    double Ry[3][3] = {{std::cos(y), 0, std::sin(y)}, {0, 1, 0}, {-std::sin(y), 0, std::cos(y)}};
    double Rz[3][3] = {{std::cos(z), -std::sin(z), 0}, {std::sin(z), std::cos(z), 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double r = 0;
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) r += Ry[i][k] * Rx[k][l] * Rz[l][j];
        ASSERT_NEAR(p.m[i][j], r * 4096, 4.0) << i << j;  // every product truncates
      }
  }

  MATRIX b = random_matrix(4096);
  MATRIX want = b;
  // Taking sin and cos from the library's own table allows an exact comparison.
  s32 s = SinCosTable[300].sin, c = SinCosTable[300].cos;
  for (int i = 0; i < 3; ++i) {
    // Both rows are computed from b, which is still unrotated; reading row 0 from want would mix
    // in the new values. Row 1 keeps its copy.
    want.m[0][i] = static_cast<s16>((c * b.m[0][i] + s * b.m[2][i]) >> 12);
    want.m[2][i] = static_cast<s16>((c * b.m[2][i] - s * b.m[0][i]) >> 12);
  }
  RotMatrixY(300, &b);
  EXPECT_EQ(0, std::memcmp(b.m, want.m, sizeof b.m));
  RotMatrixY(-300, &b);  // back, up to rounding
  EXPECT_NEAR(b.m[0][0], want.m[0][0] * c / 4096.0 - want.m[2][0] * s / 4096.0, 2);
}

TEST_F(Geom, NormalisationAndSquareRoot) {
  VECTOR v{4096, 0, 0, 0}, out{};
  EXPECT_EQ(VectorNormal(&v, &out), 4096 * 4096);
  EXPECT_EQ(out.vx, 4096);
  EXPECT_EQ(out.vy, 0);
  VECTOR t{3, 4, 0, 0};
  VectorNormal(&t, &out);
  // 41 is one percent of 4096.
  EXPECT_NEAR(std::hypot(out.vx, out.vy), 4096, 41);
  VECTOR zero{0, 0, 0, 0};
  // A zero vector has no direction: the result is 0, replacing the roughly 2458 left in out.vx by
  // the call before.
  EXPECT_EQ(VectorNormal(&zero, &out), 0);
  EXPECT_EQ(out.vx, 0);
  // A square sum of 2^31 and more (three components at -32768): no index outside the table.
  VECTOR big{-32768, -32768, -32768, 0};
  // 3 * 2^30 is 0xC0000000, negative as an s32, hence the unsigned comparison.
  EXPECT_EQ(static_cast<u32>(VectorNormal(&big, &out)), 0xC0000000u);
  EXPECT_NEAR(out.vx, -4096 / std::sqrt(3.0), 41);
  for (int n = 0; n < 2000; ++n) {
    SVECTOR s{static_cast<s16>(any(-20000, 20000)), static_cast<s16>(any(-20000, 20000)),
              static_cast<s16>(any(-20000, 20000)), 0}, so{};
    // The reference divides by the length, which would be 0 here.
    if (s.vx == 0 && s.vy == 0 && s.vz == 0) continue;
    s32 sum = VectorNormalSS(&s, &so);
    EXPECT_EQ(static_cast<u32>(sum), static_cast<u32>(s.vx * s.vx + s.vy * s.vy + s.vz * s.vz));
    double len = std::sqrt(double(s.vx) * s.vx + double(s.vy) * s.vy + double(s.vz) * s.vz);
    EXPECT_NEAR(so.vx, 4096 * s.vx / len, 41) << n;
    EXPECT_NEAR(so.vz, 4096 * s.vz / len, 41) << n;
  }

  EXPECT_EQ(SquareRoot0(0), 0);
  EXPECT_EQ(SquareRoot0(4096 * 4096), 4096);
  for (int n = 0; n < 2000; ++n) {
    s32 a = any(1, INT32_MAX);
    // One percent plus one, so that small roots have room as well: 10000 may give 98 to 102.
    EXPECT_NEAR(SquareRoot0(a), std::sqrt(double(a)), std::sqrt(double(a)) / 100 + 1) << a;
  }
}

TEST_F(Geom, Arctangents) {
  struct Case { s32 y, x, angle; } cases[] = {
      {0, 0, 0}, {0, 1, 0}, {1, 0, 1024}, {0, -1, 2048}, {-1, 0, -1024}, {1, 1, 512}, {-1, -1, -1536},
      // A magnitude of INT_MIN divides by zero in the library: the MIPS quotient -1 reads the
      // halfword before the table (0), no fault and no read outside the game's data.
      {INT32_MIN, 0, 0}, {0, INT32_MIN, 1024},
  };
  for (const Case& c : cases) EXPECT_EQ(ratan2(c.y, c.x), c.angle) << c.y << "," << c.x;
  for (int n = 0; n < 20000; ++n) {
    // The random shift spreads the magnitudes; without it nearly all values would be large and
    // small arguments would hardly occur.
    s32 y = any(-(1 << 30), 1 << 30) >> any(0, 29), x = any(-(1 << 30), 1 << 30) >> any(0, 29);
    if (x == 0 && y == 0) continue;
    double want = std::atan2(double(y), double(x)) * 2048 / pi;
    double got = ratan2(y, x);
    if (want <= -2047 && got == 2048) got = -2048;  // the negative axis belongs to either side
    ASSERT_NEAR(got, want, 2.0) << y << "," << x;
  }
  for (s32 a : {0, 4096, -4096, 100, 40000, -123456}) {
    // The argument is a ratio with 4096 as 1.0, so 4096 itself gives 512, an eighth of a turn.
    double want = std::atan(a / 4096.0) * 2048 / pi;
    EXPECT_NEAR(catan(a), want, 3.0) << a;
  }
}

TEST_F(Geom, CalledThroughTheLibraryAddresses) {
  // A static initialiser runs once per process, so repeating the test does not install the
  // bindings again.
  static const bool installed = [] {
    bindings_index_clear();
    bindings_install();
    return true;
  }();
  (void)installed;
  EXPECT_EQ(psx_fn<s32(s32, s32)>(0x800936d4)(1, 1), 512);
  EXPECT_EQ(psx_fn<s32(s32)>(0x8009722c)(4096 * 4096), 4096);
  psx_fn<void()>(0x800971bc)();
  EXPECT_EQ(gte_cfc2(26), 1000u);
  EXPECT_EQ(gte_cfc2(27), static_cast<u32>(-4194));
  EXPECT_EQ(gte_cfc2(28), 0x1400000u);
  EXPECT_EQ(gte_cfc2(29), 341u);
  EXPECT_EQ(gte_cfc2(30), 256u);
  psx_fn<void(s32, s32)>(0x800972ec)(160, 120);
  // Screen offsets are held in 16.16 fixed point.
  EXPECT_EQ(gte_cfc2(24), 160u << 16);
  EXPECT_EQ(gte_cfc2(25), 120u << 16);
  psx_fn<void(s32, s32, s32)>(0x8009736c)(1, 2, 3);
  // Each colour component is stored times 16: 1 becomes 16 and 3 becomes 48.
  EXPECT_EQ(gte_cfc2(21), 16u);
  EXPECT_EQ(gte_cfc2(23), 48u);
}

}  // namespace
