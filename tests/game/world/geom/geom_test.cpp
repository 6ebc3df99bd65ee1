// The renderer's geometry routines against double-precision references and plain 64-bit
// arithmetic, called through their PS1 addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "game/world/geom/m3d_gte.h"
#include "game/engine/object/object.h"
#include "game/world/render/render.h"
#include "tests/game/world/geom/geom_fixture.h"

namespace {

const double pi = std::acos(-1.0);

// The tables and bindings are installed once for the suite, while the GTE is reset before each
// test, so register contents do not pass from one test to the next. The generator is a fixture
// member with a fixed seed: each test starts the same sequence afresh, whatever tests ran before
// it.
class Geometry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { install_geometry(); }
  void SetUp() override { gte_reset(); }
  std::mt19937 rng{2024};
  s32 any(s32 lo, s32 hi) { return std::uniform_int_distribution<s32>(lo, hi)(rng); }
};

// A full turn is 4096 units: 1024 gives pi / 2. Negative angles and angles beyond a turn need no
// reduction here, as sine and cosine are periodic.
double angle_of(s32 a) { return a * 2 * pi / 4096; }

// Ry x Rx x Rz in doubles.
void rotation(double x, double y, double z, double out[3][3]) {
  const double rx[3][3] = {{1, 0, 0}, {0, std::cos(x), -std::sin(x)}, {0, std::sin(x), std::cos(x)}};
  const double ry[3][3] = {{std::cos(y), 0, std::sin(y)}, {0, 1, 0}, {-std::sin(y), 0, std::cos(y)}};
  const double rz[3][3] = {{std::cos(z), -std::sin(z), 0}, {std::sin(z), std::cos(z), 0}, {0, 0, 1}};
  double t[3][3] = {};
  // Rx x Rz is formed first and Ry is applied from the left below; matrix products do not commute,
  // so swapping the factors would describe another rotation.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) t[i][j] += rx[i][k] * rz[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      out[i][j] = 0;
      for (int k = 0; k < 3; ++k) out[i][j] += ry[i][k] * t[k][j];
    }
}

// The shortest way round from b to a, in -2047..2048: 4090 and 5 differ by 4085, which becomes
// -11. The mask also brings negative differences into 0..4095, so angles that are whole turns
// apart compare as equal.
s32 angle_difference(s32 a, s32 b) {
  s32 d = (a - b) & 4095;
  return d > 2048 ? d - 4096 : d;
}

}  // namespace

TEST_F(Geometry, SquareRootsOfTheTableAndExactSmallSquares) {
  // These are the roots the table yields, which can lie just below the exact ones: 1000000000
  // gives 31621 where the whole root is 31622, and 25000000 gives 4999 instead of 5000. Exactness
  // is asked only of the squares of 0 to 130 below.
  const struct {
    u32 value, root;
  } cases[] = {{2, 1}, {3, 1}, {4, 2}, {100, 10}, {1000000, 1000}, {1000000000, 31621}, {25000000, 4999}};
  for (const auto& c : cases) EXPECT_EQ(at::M3dAsm_SquareRoot(c.value), c.root) << c.value;
  for (u32 n = 0; n < 131; ++n) ASSERT_EQ(at::M3dAsm_SquareRoot(n * n), n);
}

TEST_F(Geometry, MulDivIsTheExactQuotientWhereItFitsAndAllOnesByZero) {
  struct Case {
    u32 a, b, c, want;
  };
  // Division by zero gives all ones even for 0 x 0. 7 x 3 / 2 is cut from 10.5 to 10, and
  // 0x80000000 x 4096 needs 44 bits, so a product kept in 32 bits would fail here.
  const Case cases[] = {
      {0, 0, 0, 0xFFFFFFFFu}, {12345, 678, 0, 0xFFFFFFFFu}, {7, 3, 2, 10},
      {0x80000000u, 4096, 0x80000000u, 4096}, {100000, 100000, 7, 1428571428},
  };
  for (const Case& c : cases) {
    // The zero test comes first, because the quotient in the second half would otherwise divide by
    // zero.
    if (c.c != 0 && u64{c.a} * c.b / c.c > 0xFFFFFFFFu) continue;
    EXPECT_EQ(at::M3dAsm_MulDiv(c.a, c.b, c.c), c.want) << c.a << " " << c.b << " " << c.c;
  }
  for (int n = 0; n < 20000; ++n) {
    // The divisor runs from 1 to 0x80000000, so it is not zero and can reach the top bit. The
    // shift of a may drop high bits; that does no harm, as the reference uses the same shortened
    // a.
    const u32 c = static_cast<u32>(any(1, 0x7FFFFFFF)) + (n % 2 ? 1u : 0u);
    const u32 a = static_cast<u32>(any(0, 0x7FFFFFFF)) << (n % 3), b = static_cast<u32>(any(0, 0xFFFF));
    const u64 q = u64{a} * b / c;
    if (q > 0xFFFFFFFFu) continue;
    ASSERT_EQ(at::M3dAsm_MulDiv(a, b, c), q) << a << " " << b << " " << c;
  }
}

// Each entry takes one or two truncating shifts of products of rounded table values: a model of
// the integer steps over 200,000 random angles stays within 3.14 of the exact rotation.
TEST_F(Geometry, RotationMatrixIsRyRxRzWithinThreeAndLeavesTranslationAndRegisters) {
  MATRIX m{};
  // Non-zero translations, so that a routine that cleared or overwrote them would show.
  m.t[0] = 11;
  m.t[1] = -22;
  m.t[2] = 33;
  const SVECTOR zero{0, 0, 0, 0};
  at::M3dAsm_RotMatrix(&zero, &m);
  const s16 identity[3][3] = {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}};
  EXPECT_EQ(0, std::memcmp(m.m, identity, sizeof identity));
  EXPECT_EQ(m.t[0], 11);
  EXPECT_EQ(m.t[2], 33);
  // The angles start non-zero, so the zeros expected below must have been written by the call.
  SVECTOR back{1, 2, 3, 0};
  at::M3dUtils_AnglesFromMatrix(&back, &m);
  EXPECT_EQ(back.vx, 0);
  EXPECT_EQ(back.vy, 0);
  EXPECT_EQ(back.vz, 0);

  const s16 borrowed[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  // Loaded once before the loop and compared after it, so the check covers the calls of both
  // routines over all the random angles.
  m3d_gte::load_matrix(m3d_gte::RT, borrowed);
  for (int n = 0; n < 3000; ++n) {
    // Two full turns either way, so negative angles and angles beyond one turn are exercised too.
    const SVECTOR a{static_cast<s16>(any(-8192, 8192)), static_cast<s16>(any(-8192, 8192)),
                    static_cast<s16>(any(-8192, 8192)), 0};
    at::M3dAsm_RotMatrix(&a, &m);
    double want[3][3];
    rotation(angle_of(a.vx), angle_of(a.vy), angle_of(a.vz), want);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) ASSERT_NEAR(m.m[i][j], want[i][j] * 4096, 3.2) << n << " " << i << j;
    // Angles back from the matrix, away from the poles (x within +-67.5 degrees).
    if (std::abs(angle_difference(a.vx, 0)) < 768) {
      // Near the poles y and z turn about almost the same axis, and many pairs give nearly the
      // same matrix. Away from them the angles are unique up to whole turns, so both the rebuilt
      // matrix and the angles themselves can be compared.
      SVECTOR r{};
      at::M3dUtils_AnglesFromMatrix(&r, &m);
      MATRIX again{};
      at::M3dAsm_RotMatrix(&r, &again);
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) ASSERT_NEAR(again.m[i][j], m.m[i][j], 12) << n;
      }
      EXPECT_LE(std::abs(angle_difference(r.vx, a.vx)), 3) << n;
      EXPECT_LE(std::abs(angle_difference(r.vy, a.vy)), 4) << n;
      EXPECT_LE(std::abs(angle_difference(r.vz, a.vz)), 4) << n;
    }
  }
  s16 now[3][3];
  m3d_gte::store_matrix(m3d_gte::RT, now);
  EXPECT_EQ(0, std::memcmp(now, borrowed, sizeof borrowed)) << "the borrowed rotation words are restored";
  EXPECT_EQ(gte_state.v[0][2], 0) << "vector 0 is left with a zero z";
}

TEST_F(Geometry, ProductsWithTheGteMatricesScalingAndTransposes) {
  for (int n = 0; n < 300; ++n) {
    MATRIX g{}, m{};
    // Entries of at most 4096 in size keep a sum of three products within 3 x 4096 after the
    // shift, so the result fits 16 bits and the plain reference needs no saturation.
    for (auto& row : g.m)
      for (auto& e : row) e = static_cast<s16>(any(-4096, 4096));
    for (auto& row : m.m)
      for (auto& e : row) e = static_cast<s16>(any(-4096, 4096));
    s16 want[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        s64 s = 0;
        for (int k = 0; k < 3; ++k) s += s64{g.m[i][k]} * m.m[k][j];
        // The sum is shifted once at the end and rounds downwards: a sum of -1 becomes -1, not 0.
        // Shifting each product separately would give other values.
        want[i][j] = static_cast<s16>(s >> 12);
      }
    // Even rounds test the product with the rotation matrix, odd rounds the one with the light
    // colour matrix.
    const bool colour = n % 2;
    m3d_gte::load_matrix(colour ? m3d_gte::LCM : m3d_gte::RT, g.m);
    MATRIX out = m;  // out may be the source
    if (colour)
      at::M3dAsm_MulMatrix2(&out, &out);
    else
      at::M3dAsm_MulMatrix(&out, &out);
    ASSERT_EQ(0, std::memcmp(out.m, want, sizeof want)) << n;
    s16 still[3][3];
    m3d_gte::store_matrix(colour ? m3d_gte::LCM : m3d_gte::RT, still);
    ASSERT_EQ(0, std::memcmp(still, g.m, sizeof still)) << "the GTE matrix is not changed";
  }

  CItem item{};
  // Each scale belongs to a column, with 4096 as one: column 0 doubles, column 1 halves (20000 to
  // 10000) and column 2 changes sign (3 to -3).
  item.scale[0] = 8192;
  item.scale[1] = 2048;
  item.scale[2] = -4096;
  MATRIX m{{{4096, 20000, 3}, {-4096, 1000, -3}, {100, -20000, 4096}}, 0, {7, 8, 9}};
  at::M3dAsm_ScaleMatrix(&item, &m);
  const s16 scaled[3][3] = {{8192, 10000, -3}, {-8192, 500, 3}, {200, -10000, -4096}};
  EXPECT_EQ(0, std::memcmp(m.m, scaled, sizeof scaled));
  item.scale[0] = 32767;
  // 20000 x 32767 >> 12 is 159995, far beyond 16 bits, while 1 x 32767 >> 12 is 7. The scales of
  // the other columns are left from above and meet only zeros.
  MATRIX big{{{20000, 0, 0}, {-20000, 0, 0}, {1, 0, 0}}, 0, {}};
  at::M3dAsm_ScaleMatrix(&item, &big);
  EXPECT_EQ(big.m[0][0], 32767) << "products saturate to 16 bits";
  EXPECT_EQ(big.m[1][0], -32768);
  EXPECT_EQ(big.m[2][0], 7);

  MATRIX t{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 0, {10, 11, 12}};
  const s16 transposed[3][3] = {{1, 4, 7}, {2, 5, 8}, {3, 6, 9}};
  // Source and destination are the same matrix here, so the routine must read both entries of a
  // mirrored pair before it writes either.
  MATRIX u = t;
  at::M3dAsm_TransposeMatrix(&u, &u);
  EXPECT_EQ(0, std::memcmp(u.m, transposed, sizeof transposed));
  MATRIX v = t;
  at::M3dAsm_TransposeInPlace(&v);
  EXPECT_EQ(0, std::memcmp(v.m, transposed, sizeof transposed));
  MATRIX w{};
  at::M3dAsm_CopyMatrix(&t, &w);
  EXPECT_EQ(0, std::memcmp(w.m, t.m, sizeof t.m));
  EXPECT_EQ(w.t[0], 0) << "only the nine entries";
  at::M3dAsm_ZeroMatrix(&t);
  const s16 zeros[3][3] = {};
  EXPECT_EQ(0, std::memcmp(t.m, zeros, sizeof zeros));
  EXPECT_EQ(t.t[2], 12);
}

TEST_F(Geometry, NormalisationAndZeroVectors) {
  // A 3:4:5 vector. Halved twice it is (12288, 16384, 0), whose exact root is 20480; with the
  // table's 20483, 12288 x 4096 / 20483 is cut to 2457.
  CVector v{49152, 65536, 0};
  at::M3dUtils_NormaliseVector(&v);
  EXPECT_EQ(v, (CVector{2457, 3276, 0})) << "halved twice, root 20483";
  // A zero vector has no direction and comes back as the unit x axis, unlike in the IR routine
  // below.
  CVector zero{0, 0, 0};
  at::M3dUtils_NormaliseVector(&zero);
  EXPECT_EQ(zero, (CVector{4096, 0, 0}));
  // The limits of s32: the squares do not fit 32 bits and INT32_MIN has no positive counterpart.
  // Two components of nearly equal size come to 4096 / sqrt(2), about 2896.
  CVector huge{INT32_MIN, INT32_MAX, -5};
  at::M3dUtils_NormaliseVector(&huge);
  EXPECT_NEAR(huge.x, -2896, 2);
  EXPECT_NEAR(huge.y, 2896, 2);

  // The table's low root shows in the result: 3000 x 4096 / 4999 is 2458, where 5000 would give
  // 2457.6.
  m3d_gte::set_ir(3000, -4000, 0);
  at::M3dAsm_NormaliseIR();
  EXPECT_EQ(m3d_gte::ir(1), 2458) << "the root of 25,000,000 is 4999";
  EXPECT_EQ(m3d_gte::ir(2), -3277);
  EXPECT_EQ(m3d_gte::ir(3), 0);
  m3d_gte::set_ir(0, 0, 0);
  at::M3dAsm_NormaliseIR();
  EXPECT_EQ(m3d_gte::ir(1), -1) << "a zero vector gives (-1, -1, -1)";
  EXPECT_EQ(m3d_gte::ir(2), -1);
  EXPECT_EQ(m3d_gte::ir(3), -1);
}

TEST_F(Geometry, RoutinesOnTheGteRegisters) {
  using namespace m3d_gte;
  for (int n = 0; n < 500; ++n) {
    // With operands up to 30000 a cross product can reach 1.8 x 10^9, or 439453 after the shift.
    // That is too large for the 16-bit IR registers, so the results are read from MAC.
    const SVECTOR v{static_cast<s16>(any(-30000, 30000)), static_cast<s16>(any(-30000, 30000)),
                    static_cast<s16>(any(-30000, 30000)), 0};
    const s32 i1 = any(-30000, 30000), i2 = any(-30000, 30000), i3 = any(-30000, 30000);
    set_ir(i1, i2, i3);
    at::M3dAsm_CrossProduct(&v);
    ASSERT_EQ(mac(1), static_cast<s32>((s64{v.vy} * i3 - s64{v.vz} * i2) >> 12));
    ASSERT_EQ(mac(2), static_cast<s32>((s64{v.vz} * i1 - s64{v.vx} * i3) >> 12));
    ASSERT_EQ(mac(3), static_cast<s32>((s64{v.vx} * i2 - s64{v.vy} * i1) >> 12));

    const s32 s = any(-8192, 8192);
    // IR is loaded again before each routine that reads it, so no check depends on what the
    // routine before left there.
    set_ir(i1, i2, i3);
    at::M3dAsm_AddScaledIR(&v, s);
    // The vector is raised by 12 bits and added before the one shift, so only the sum is
    // truncated.
    ASSERT_EQ(mac(1), static_cast<s32>((s64{v.vx} * 4096 + s64{i1} * s) >> 12));
    ASSERT_EQ(mac(3), static_cast<s32>((s64{v.vz} * 4096 + s64{i3} * s) >> 12));
    set_ir(i1, i2, i3);
    at::M3dAsm_ScaleIR(s);
    ASSERT_EQ(mac(2), static_cast<s32>((s64{i2} * s) >> 12));

    MATRIX m{};
    for (auto& row : m.m)
      for (auto& e : row) e = static_cast<s16>(any(-4096, 4096));
    set_ir(i1, i2, i3);
    at::M3dAsm_ApplyMatrixIR(&m);
    ASSERT_EQ(mac(1), static_cast<s32>((s64{m.m[0][0]} * i1 + s64{m.m[0][1]} * i2 + s64{m.m[0][2]} * i3) >> 12));
    // This routine takes its vector from vector register 0, where the one above took it from IR.
    set_v(0, v.vx, v.vy, v.vz);
    at::M3dAsm_ApplyMatrixV0(&m);
    ASSERT_EQ(mac(3), static_cast<s32>((s64{m.m[2][0]} * v.vx + s64{m.m[2][1]} * v.vy + s64{m.m[2][2]} * v.vz) >> 12));
  }
  // 300² + 400² + 1200² is 1690000, the square of 1300.
  set_ir(300, 400, 1200);
  EXPECT_EQ(at::M3dAsm_VectorLength(), 1300u);
  // Positions carry 12 fractional bits and the translation registers take whole units, rounded
  // downwards: -0x1000 becomes -1 and 4095 becomes 0.
  const CVector p{0x12345678, -0x1000, 4095};
  at::M3dAsm_SetTransVector(&p);
  EXPECT_EQ(static_cast<s32>(gte_cfc2(TR)), 0x12345);
  EXPECT_EQ(static_cast<s32>(gte_cfc2(TR + 1)), -1);
  EXPECT_EQ(static_cast<s32>(gte_cfc2(TR + 2)), 0);
}

namespace {

// The closest points of the two lines in doubles, each parameter clamped to its segment.
void closest_in_doubles(const CVector& a0, const CVector& a1, const CVector& b0, const CVector& b1, double* ta,
                        double* tb) {
  const double p[3] = {double(a0.x >> 12), double(a0.y >> 12), double(a0.z >> 12)};
  const double q[3] = {double(b0.x >> 12), double(b0.y >> 12), double(b0.z >> 12)};
  // The ends are subtracted before the shift, so fractions at the ends can cost a unit: from -2000
  // + 123/4096 to 6000 + 77/4096 the length is 7999, not 8000.
  const double d[3] = {double((a1.x - a0.x) >> 12), double((a1.y - a0.y) >> 12), double((a1.z - a0.z) >> 12)};
  const double e[3] = {double((b1.x - b0.x) >> 12), double((b1.y - b0.y) >> 12), double((b1.z - b0.z) >> 12)};
  const double n[3] = {d[1] * e[2] - d[2] * e[1], d[2] * e[0] - d[0] * e[2], d[0] * e[1] - d[1] * e[0]};
  const double w[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
  // Gives (u x w) . n. Where the connecting line is parallel to n, dividing this by n . n yields
  // the parameter on the first line for u = e and on the second for u = d.
  auto cross_dot = [&](const double* u) {
    const double c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    return c[0] * n[0] + c[1] * n[1] + c[2] * n[2];
  };
  // Zero for parallel lines, so the caller must pass segments whose directions clearly differ.
  const double nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  *ta = std::clamp(cross_dot(e) / nn, 0.0, 1.0);
  *tb = std::clamp(cross_dot(d) / nn, 0.0, 1.0);
}

}  // namespace

TEST_F(Geometry, ClosestPointsOfTwoSegments) {
  CVector pa, pb;
  s32 ta = -1, tb = -1;
  // Parallel segments: both far ends.
  const CVector a0{0, 0, 0}, a1{100 << 12, 0, 0}, b0{0, 30 << 12, 40 << 12}, b1{100 << 12, 30 << 12, 40 << 12};
  // The lines run 30 and 40 units apart on two axes, hence a distance of 50 everywhere along them;
  // the test pins which of the equally close pairs is returned.
  EXPECT_EQ(at::M3dUtils_LineLineClosestPoints(&a0, &a1, &b0, &b1, &pa, &ta, &pb, &tb), 50);
  EXPECT_EQ(ta, 4096);
  EXPECT_EQ(tb, 4096);
  EXPECT_EQ(pa, a1);
  EXPECT_EQ(pb, b1);

  // Crossing segments 10 apart: parameters inside, points without fractional bits.
  const CVector c0{(-2000 << 12) + 123, 0, 0}, c1{(6000 << 12) + 77, 0, 0};
  const CVector d0{0, -3000 << 12, 10 << 12}, d1{0, 13000 << 12, 10 << 12};
  EXPECT_EQ(at::M3dUtils_LineLineClosestPoints(&c0, &c1, &d0, &d1, &pa, &ta, &pb, &tb), 10);
  EXPECT_GT(ta, 0);
  EXPECT_LT(ta, 4096);
  // The lines cross at x = 0 and y = 0: 2000 of 8000 units along the first segment is 1024/4096,
  // and 3000 of 16000 along the second is 768/4096.
  EXPECT_NEAR(ta, 1024, 2);
  EXPECT_NEAR(tb, 768, 2);
  for (s32 c : {pa.x, pa.y, pa.z, pb.x, pb.y, pb.z}) EXPECT_EQ(c & 4095, 0);
  EXPECT_EQ(pa.x, (-2000 + (7999 * ta >> 12)) << 12) << "whole units: A0 is -2000, the length 7999";

  // num x 4096 beyond 2^31 (num >= 2^19 with den <= 0xFFFFF): still the right parameter.
  const CVector e0{0, 0, 0}, e1{2000 << 12, 0, 0}, f0{1800 << 12, -1000 << 12, 50 << 12},
      f1{1800 << 12, 1048 << 12, 50 << 12};
  EXPECT_EQ(at::M3dUtils_LineLineClosestPoints(&e0, &e1, &f0, &f1, &pa, &ta, &pb, &tb), 50);
  // 1800 / 2000 x 4096 is 3686.4, cut to 3686; the point is then 2000 x 3686 >> 12 = 1799, one
  // unit short of the crossing.
  EXPECT_EQ(ta, 3686);
  EXPECT_EQ(pa.x, 1799 << 12);
  EXPECT_GT(tb, 1900);

  // Long segments that cross well, near each other: there the whole-unit cross products keep
  // the parameters within 2/4096 (a model of the integer steps stays within 1.6; shorter,
  // flatter or farther apart segments lose more, as the game does).
  for (int n = 0; n < 3000; ++n) {
    CVector d, e;
    // Directions are drawn until both lengths lie in 8000..16000 and the sine of the angle between
    // them is at least 0.7, about 44 degrees. This also keeps n . n in the reference well away
    // from zero.
    for (;;) {
      auto direction = [&] { return CVector{any(-16000, 16000), any(-16000, 16000), any(-16000, 16000)}; };
      d = direction();
      e = direction();
      auto length = [](const CVector& v) { return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z); };
      const double ld = length(d), le = length(e);
      const double cx = double(d.y) * e.z - double(d.z) * e.y, cy = double(d.z) * e.x - double(d.x) * e.z,
                   cz = double(d.x) * e.y - double(d.y) * e.x;
      if (ld >= 8000 && ld <= 16000 && le >= 8000 && le <= 16000 &&
          std::sqrt(cx * cx + cy * cy + cz * cz) >= 0.7 * ld * le)
        break;
    }
    const CVector p0{any(-8000, 8000) << 12, any(-8000, 8000) << 12, any(-8000, 8000) << 12};
    // The offset between the two starts is drawn directly, which keeps the segments near each
    // other wherever p0 lies. Coordinates stay within 32000 units, or about 131 million with the
    // fractional bits, so the sums fit s32.
    const CVector w{any(-8000, 8000) << 12, any(-8000, 8000) << 12, any(-8000, 8000) << 12};
    const CVector q0 = p0 - w, p1 = p0 + (d << 12), q1 = q0 + (e << 12);
    double wa, wb;
    closest_in_doubles(p0, p1, q0, q1, &wa, &wb);
    at::M3dUtils_LineLineClosestPoints(&p0, &p1, &q0, &q1, &pa, &ta, &pb, &tb);
    ASSERT_NEAR(ta, wa * 4096, 2.0) << n;
    ASSERT_NEAR(tb, wb * 4096, 2.0) << n;
  }
}
