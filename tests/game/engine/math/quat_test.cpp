// Quaternions in 4.12 against double-precision quaternions: the matrix conversions both ways,
// the spherical blend, and the builders' and product's exact cases.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "game/engine/heap/heap.h"
#include "game/engine/math/quat.h"
#include "game/engine/object/object.h"
#include "gpu/geom/geom.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/support/psx_test_memory.h"
#include "tools/game_image/game_image.h"

namespace {

using Q = std::array<double, 4>;  // x, y, z, w

class Quat : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* module : {"libgeom", "geom", "object_model", "math"}) game_image_seed(module);
    bindings_install();
  }
  static CQuat to_fixed(const Q& q) {
    return {CQuat_vtable_addr, s32(std::lround(q[0] * 4096)), s32(std::lround(q[1] * 4096)),
            s32(std::lround(q[2] * 4096)), s32(std::lround(q[3] * 4096))};
  }
  static Q to_double(const CQuat& q) { return {q.x / 4096.0, q.y / 4096.0, q.z / 4096.0, q.w / 4096.0}; }
  static Q normalised(Q q) {
    double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (double& c : q) c /= n;
    return q;
  }
  static Q random_unit(std::mt19937& rng) {
    std::normal_distribution<double> n;
    return normalised({n(rng), n(rng), n(rng), n(rng)});
  }
  static bool same(const CQuat& a, s32 x, s32 y, s32 z, s32 w) { return a.x == x && a.y == y && a.z == z && a.w == w; }
};

Q slerp(Q a, Q b, double t) {
  double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  if (d < 0) {
    for (double& c : a) c = -c;
    d = -d;
  }
  double theta = std::acos(std::min(d, 1.0)), s = std::sin(theta);
  double wa = s < 1e-9 ? 1 - t : std::sin((1 - t) * theta) / s, wb = s < 1e-9 ? t : std::sin(t * theta) / s;
  return {wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2], wa * a[3] + wb * b[3]};
}

}  // namespace

TEST_F(Quat, MatrixOfAUnitQuaternionIsItsRotation) {
  constexpr s32 kRoundTrip = 4096 / 128;
  std::mt19937 rng(141);
  for (int i = 0; i < 2000; ++i) {
    CQuat q = to_fixed(random_unit(rng));
    Q d = to_double(q);
    const double x = d[0], y = d[1], z = d[2], w = d[3];
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                            {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                            {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
    MATRIX m;
    std::memset(&m, 0x55, sizeof m);
    QToM(q, m);
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) ASSERT_NEAR(m.m[a][b], 4096 * r[a][b], 2) << i << " " << a << b;
    EXPECT_EQ(m.t[0] | m.t[1] | m.t[2], 0);
    // And back: the same rotation, as q or -q, within what the library's square root gives: its
    // table is indexed by the top 8 bits of the argument, so s is only good to 1/128 (w = s / 2,
    // and the other components scale with 1 / s).
    CQuat back{};
    MToQ(m, back);
    s32 sign = (back.x * q.x + back.y * q.y + back.z * q.z + s64(back.w) * q.w) < 0 ? -1 : 1;
    ASSERT_NEAR(sign * back.x, q.x, kRoundTrip) << i;
    ASSERT_NEAR(sign * back.y, q.y, kRoundTrip) << i;
    ASSERT_NEAR(sign * back.z, q.z, kRoundTrip) << i;
    ASSERT_NEAR(sign * back.w, q.w, kRoundTrip) << i;
  }
}

TEST_F(Quat, SlerpFollowsTheSphericalBlend) {
  std::mt19937 rng(4141);
  for (int i = 0; i < 2000; ++i) {
    Q a = random_unit(rng), b = random_unit(rng);
    if (i % 4 == 0) b = normalised({a[0] + 0.05, a[1], a[2] - 0.03, a[3]});  // near ones: the linear blend
    CQuat fa = to_fixed(a), fb = to_fixed(b), out{};
    out.vtable = 0x12345678;
    s32 t = static_cast<s32>(rng() % 4097);
    Quat_Slerp(fa, fb, t, out);
    Q want = normalised(slerp(normalised(to_double(fa)), normalised(to_double(fb)), t / 4096.0));
    for (int c = 0; c < 4; ++c)
      ASSERT_NEAR((&out.x)[c], 4096 * want[c], 10) << i << " component " << c << " t " << t;
    ASSERT_EQ(out.vtable, 0x12345678u);  // only the components are written
  }
}

TEST_F(Quat, BuildersProductAndExactCases) {
  EXPECT_TRUE(same(QFromYRot(2048), 0, 4096, 0, 0));
  EXPECT_TRUE(same(QFromYRot(0), 0, 0, 0, 4096));
  EXPECT_TRUE(same(QFromXRot(-2), SinCosTable[4095].sin, 0, 0, SinCosTable[4095].cos));  // h = 4095
  EXPECT_TRUE(same(QFromZRot(1024), 0, 0, 2896, 2896));
  EXPECT_EQ(QFromZRot(1024).vtable, CQuat_vtable_addr);
  CQuat none = QFromV({0, 0, 0});
  EXPECT_TRUE(same(none, 0, 0, 0, 4096));
  EXPECT_EQ(none.vtable, CQuat_vtable_addr);
  EXPECT_TRUE(same(QFromV({0, 2048, 0}), 0, 4096, 0, 0));  // half a turn about y
  CQuat q{0x800a0000, 100, -200, 300, 4000};
  CQuat product = QFromYRot(0) * q;
  EXPECT_TRUE(same(product, 100, -200, 300, 4000));
  EXPECT_EQ(product.vtable, 0x800a0000u);  // the second operand's table
  // A quarter turn twice is a half turn.
  EXPECT_TRUE(same(QFromYRot(1024) * QFromYRot(1024), 0, 4095, 0, 0));

  MATRIX identity{};
  for (int i = 0; i < 3; ++i) identity.m[i][i] = 4096;
  CQuat back{};
  MToQ(identity, back);
  EXPECT_TRUE(same(back, 0, 0, 0, 4096));
  MATRIX m{};
  QToM(back, m);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) EXPECT_EQ(m.m[a][b], a == b ? 4096 : 0);
  // A half turn about x has trace -1: the other branch.
  QToM(QFromXRot(2048), m);
  MToQ(m, back);
  EXPECT_TRUE(same(back, 4096, 0, 0, 0));

  // t = 0 gives the first, normalised; d of 3968 or more blends linearly.
  CQuat a = QFromYRot(0), b = QFromYRot(1024), out{};
  a.w = 2048;  // not normalised
  Quat_Slerp(a, b, 0, out);
  EXPECT_TRUE(same(out, 0, 0, 0, 4096));
  // From the identity, d is the other's normalised w: find a y for which it is exactly 3968.
  auto norm = [](CQuat q) {
    s32 n = SquareRoot0(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    for (s32* c : {&q.x, &q.y, &q.z, &q.w}) *c = (*c << 12) / (n ? n : 1);
    return q;
  };
  CQuat one{0, 0, 0, 0, 4096}, other{0, 0, 0, 0, 3968};
  for (other.y = 900; norm(other).w != 3968; ++other.y) ASSERT_LT(other.y, 1200);
  const s32 t = 1000;
  CQuat b_n = norm(other), linear = one;
  linear.y = (t * b_n.y) >> 12;
  linear.w = ((4096 - t) * 4096 + t * b_n.w) >> 12;
  linear = norm(linear);
  Quat_Slerp(one, other, t, out);
  EXPECT_TRUE(same(out, 0, linear.y, 0, linear.w)) << out.y << " " << out.w;
}

TEST_F(Quat, DestructorReachedThroughTheClassTableFreesTheObject) {
  const u32 heap = 0x80100000, size = 0x10000;
  psx_test_clear(heap, size);
  HeapTable[0] = {heap, heap + 0x10};
  HeapTable[1] = {heap + 0x10, heap + size};
  Mem_Init();
  u32 free = at::Mem_GetFree(1);
  auto* q = static_cast<CQuat*>(at::CClass_New(sizeof(CQuat)));
  *q = QFromYRot(100);
  EXPECT_STREQ(psx_function_name(CQuat_vtable[1].function), "CQuat::~CQuat");
  vdelete<VTABLE_AT_FRONT_END>(q);
  EXPECT_EQ(at::Mem_GetFree(1), free);
  CQuat kept = QFromYRot(100);
  psx_virtual_destroy(&kept);  // without freeing: back to the base class's table
  EXPECT_EQ(kept.vtable, CClass_vtable_addr);
}
