// The game's vector types against plain reference arithmetic, and the hidden-result convention
// of the operators that return a vector.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "game/engine/math/vector.h"
#include "game/world/geom/geom.h"
#include "gpu/gte/gte.h"
#include "tests/support/psx_redirect.h"
#include "tests/support/psx_test_memory.h"

namespace {

// A double holds every 32-bit value exactly, so the cast gives the whole part of the true root.
u32 exact_root(u32 a) { return static_cast<u32>(std::sqrt(static_cast<double>(a))); }

// Plain references: 64-bit arithmetic reduced to 32 bits, C shifts with the count & 31.
s32 wrap(s64 v) { return static_cast<s32>(static_cast<u32>(static_cast<u64>(v))); }
// Division by zero gives the MIPS quotient: -1 for zero or a positive number and 1 for a negative
// one. Dividing in 64 bits lets INT32_MIN / -1 yield 2147483648, which wraps back to INT32_MIN
// instead of overflowing.
s32 ref_div(s32 a, s32 b) {
  if (b == 0) return a >= 0 ? -1 : 1;
  return wrap(s64{a} / b);
}

TEST(Vector, OperatorsMatchPlainArithmetic) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<s32> any(INT32_MIN, INT32_MAX);
  // The counts go past 31 and below 0 because only their low five bits matter: 32 acts as 0, 44 as
  // 12 and -1 as 31.
  const int counts[] = {0, 1, 12, 31, 32, 33, 44, 63, -1};
  const int divisors[] = {0, 1, -1, 2, -7, 4096, INT32_MIN};
  for (int n = 0; n < 300; ++n) {
    CVector a{any(rng), any(rng), any(rng)}, b{any(rng), any(rng), any(rng)};
    // The first round uses chosen values that random numbers would hardly hit: INT32_MIN, which
    // overflows when negated, and -7 and 7, which show how division rounds.
    if (n == 0) a = {INT32_MIN, -7, 7};
    const s32 av[3] = {a.x, a.y, a.z}, bv[3] = {b.x, b.y, b.z};
    // The reference function is applied to each component on its own, so an operator that mixes up
    // components fails. Unary cases ignore the second argument.
    auto check = [&](const CVector& got, auto f, const char* what) {
      const s32 gv[3] = {got.x, got.y, got.z};
      for (int i = 0; i < 3; ++i) ASSERT_EQ(gv[i], f(av[i], bv[i])) << what << " " << i;
    };
    check(a + b, [](s32 x, s32 y) { return wrap(s64{x} + y); }, "+");
    check(a - b, [](s32 x, s32 y) { return wrap(s64{x} - y); }, "-");
    check(-a, [](s32 x, s32) { return wrap(-s64{x}); }, "neg");
    int k = bv[0] % 1000;
    check(a * k, [k](s32 x, s32) { return wrap(s64{x} * k); }, "*");
    check(k * a, [k](s32 x, s32) { return wrap(s64{x} * k); }, "* left");
    for (int d : divisors) check(a / d, [d](s32 x, s32) { return ref_div(x, d); }, "/");
    for (int c : counts) {
      check(a >> c, [c](s32 x, s32) { return x >> (c & 31); }, ">>");
      check(a << c, [c](s32 x, s32) { return static_cast<s32>(static_cast<u32>(x) << (c & 31)); }, "<<");
    }
    // The assignment forms are chained on one variable. Subtracting b returns exactly a even when
    // the sum wrapped, because both steps work modulo 2 to the 32nd.
    CVector m = a;
    m += b;
    EXPECT_EQ(m, a + b);
    m -= b;
    EXPECT_EQ(m, a);
    m *= k;
    EXPECT_EQ(m, a * k);
    m = a;
    m /= 0;
    EXPECT_EQ(m, a / 0);
    m = a;
    m >>= 35;
    EXPECT_EQ(m, a >> 3);
    m = a;
    m <<= 32;
    EXPECT_EQ(m, a);
    EXPECT_NE(a, b);
    m = a;
    // Friction takes from each component its own value shifted right by the matching count. Count
    // 0 subtracts the whole value and leaves 0, and 40 acts as 8.
    CFriction f{3, 0, 40};
    m %= f;
    EXPECT_EQ(m.x, wrap(s64{a.x} - (a.x >> 3)));
    EXPECT_EQ(m.y, 0);
    EXPECT_EQ(m.z, wrap(s64{a.z} - (a.z >> 8)));
  }
}

TEST(Vector, EdgeCases) {
  CVector k{2048, -2048, 2049};
  // The limit itself still counts as small: 2048 and -2048 become 0 and 2049 stays. For the short
  // vector below the limit is 1.
  CVector_KillSmall(&k);
  EXPECT_EQ(k, (CVector{0, 0, 2049}));
  // A right shift rounds down, so -1 >> 12 stays -1, while division rounds towards zero and -7 / 2
  // gives -3.
  EXPECT_EQ((CVector{-1, -4096, 8191} >> 12), (CVector{-1, -1, 1}));
  EXPECT_EQ((CVector{-7, 7, 0} / 2), (CVector{-3, 3, 0}));
  EXPECT_EQ((CVector{-7, 7, 0} / 0), (CVector{1, -1, -1}));

  CSVector s{-1, 4096, 5000};
  // The mask keeps the low 12 bits: -1 becomes 4095, 4096 becomes 0 and 5000 becomes 904.
  CSVector_Mask(&s);
  EXPECT_EQ(s.x, 4095);
  EXPECT_EQ(s.y, 0);
  EXPECT_EQ(s.z, 904);
  CSVector small{-1, 1, 2};
  CSVector_KillSmall(&small);
  EXPECT_EQ(small.x, 0);
  EXPECT_EQ(small.y, 0);
  EXPECT_EQ(small.z, 2);
  // Short components wrap at 16 bits after each operation, so 32767 + 1 gives -32768 and 3 * 20000
  // gives -5536.
  CSVector w{32767, -32768, 100};
  w += CSVector{1, -1, 1};
  EXPECT_EQ(w.x, -32768);
  EXPECT_EQ(w.y, 32767);
  CSVector d = 3 * CSVector{20000, -3, 1};
  EXPECT_EQ(d.x, static_cast<s16>(60000));
  CSVector q{100, -100, 0};
  q /= 0;
  EXPECT_EQ(q.x, -1);
  EXPECT_EQ(q.y, 1);
  CSVector sh = CSVector{-32768, 64, 3} >> 33;
  EXPECT_EQ(sh.x, -16384);
  EXPECT_EQ(sh.y, 32);
  // 1000 loses 500 and -1000 loses -250, giving 500 and -750.
  CSVector fr{1000, -1000, 7};
  fr %= CFriction{1, 2, 0};
  EXPECT_EQ(fr.x, 500);
  EXPECT_EQ(fr.y, -750);
  EXPECT_EQ(fr.z, 0);
  CSVector diff = CSVector{-32768, 0, 0} - CSVector{1, 0, 0};
  EXPECT_EQ(diff.x, 32767);

  // The product is shifted right by 12 as a 64-bit value, so -1 * 1 rounds down to -1 and not to
  // 0.
  EXPECT_EQ(Mips_FixMul(-1, 1), -1);
  EXPECT_EQ(Mips_FixMul(0x100000, 0x100000), 0x10000000);
  EXPECT_EQ(Mips_DotProd2(0x100000, 0x100000, -0x100000, 0x80000), 0x8000000);
  EXPECT_EQ(Mips_DotProd2Sign(0x10000, 0x10000, -0x10000, 0x10000), 0);
  // This product is 2 to the 32nd, whose low word is 0. The sign has to come from the full 64-bit
  // sum.
  EXPECT_EQ(Mips_DotProd2Sign(0x40000000, 4, 0, 0), 1);
  EXPECT_EQ(Mips_DotProd2Sign(-3, 4, 2, 5), -1);
  CVector a{0x100000, 0x200000, -0x300000}, b{0x100000, 0x100000, 0x100000};
  EXPECT_EQ(Mips_CVecDotProd(&a, &b), 0);
  CVector c{0x7FFFFFFF, 0, 0};
  // The shifted product is too big for 32 bits and only its low word is returned, here -0x100000.
  EXPECT_EQ(Mips_CVecDotProd(&c, &c), static_cast<s32>((s64{0x7FFFFFFF} * 0x7FFFFFFF) >> 12));
}

TEST(Vector, LengthAndNormalizeUseTheGteSquares) {
  // An exact root takes the place of the game's own, so the expected lengths follow from the
  // squares alone.
  psx_test_redirect(at::M3dAsm_SquareRoot.address, &exact_root);
  gte_reset();
  // Length is measured in whole units of 4096. Each 4095 shifts down to 0, while v becomes 3, 4, 0
  // with length 5. Normalising divides the unshifted components by that 5, so 12288 gives 2457.
  CVector tiny{4095, 4095, 4095}, v{3 * 4096, 4 * 4096, 0};
  EXPECT_EQ(CVector_Length(&tiny), 0);
  EXPECT_EQ(CVector_Length(&v), 5);
  EXPECT_EQ(gte_mfc2(25), 9u);  // the squares stay in MAC1-MAC3
  CVector_Normalize(&v);
  EXPECT_EQ(v, (CVector{2457, 3276, 0}));
  CVector shorter{100, 4095, 0};  // length 0: the MIPS quotient of a division by zero
  CVector_Normalize(&shorter);
  EXPECT_EQ(shorter, (CVector{-1, -1, -1}));
  // A small negative component shifts to -1 whole unit (arithmetic shift): length 1.
  CVector negative{100, -100, 0};
  // The -100 shifts to -1, whose square is 1, and dividing by a length of 1 leaves the vector
  // unchanged.
  EXPECT_EQ(CVector_Length(&negative), 1);
  CVector_Normalize(&negative);
  EXPECT_EQ(negative, (CVector{100, -100, 0}));
  CVector wraps{32768 * 4096, 0, 0};  // IR keeps 16 bits: -32768 units, squared
  EXPECT_EQ(CVector_Length(&wraps), 32768);
}

TEST(Vector, ResultsByValueAgreeThroughAPs1Address) {
  // The game reaches its functions by PS1 address; a function returning a CVector takes the
  // hidden result pointer there exactly as in a call compiled here.
  constexpr u32 add_at = 0x801f8000, neg_at = 0x801f8010, shift_at = 0x801f8020, sv_at = 0x801f8030;
  // The four addresses are 16 bytes apart, so 0x40 bytes cover them all.
  psx_test_clear(add_at, 0x40);
  // The operators are overloaded, so each cast names the one signature whose address is wanted.
  // The psx_fn calls below must use that same signature.
  psx_test_redirect(add_at, static_cast<CVector (*)(const CVector&, const CVector&)>(&operator+));
  psx_test_redirect(neg_at, static_cast<CVector (*)(const CVector&)>(&operator-));
  psx_test_redirect(shift_at, static_cast<CVector (*)(const CVector&, const int&)>(&operator>>));
  psx_test_redirect(sv_at, static_cast<CSVector (*)(const CSVector&, const CSVector&)>(&operator-));
  CVector a{1, -2, 0x7FFFFFFF}, b{10, 20, 1};
  int n = 1;
  CVector sum = psx_fn<CVector(const CVector&, const CVector&)>(add_at)(a, b);
  EXPECT_EQ(sum, a + b);
  EXPECT_EQ(psx_fn<CVector(const CVector&)>(neg_at)(a), -a);
  EXPECT_EQ(psx_fn<CVector(const CVector&, const int&)>(shift_at)(b, n), b >> n);
  CSVector x{5, 6, 7}, y{1, 2, 3};
  CSVector r = psx_fn<CSVector(const CSVector&, const CSVector&)>(sv_at)(x, y);
  EXPECT_EQ(r.x, 4);
  EXPECT_EQ(r.z, 4);
}

}  // namespace
