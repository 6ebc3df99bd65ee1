// The GTE's perspective division: an unsigned Newton-Raphson reciprocal seeded from a small
// table, which gives the console's exact (and sometimes slightly off) quotients. Inline: it
// runs once per projected vertex.
#pragma once

#include <array>

#include "runtime/core/types.h"

namespace gte_detail {

constexpr std::array<u8, 257> make_reciprocal_table() {
  std::array<u8, 257> t{};
  for (int i = 0; i <= 256; ++i) {
    int e = (0x40000 / (i + 0x100) + 1) / 2 - 0x101;
    t[i] = static_cast<u8>(e < 0 ? 0 : e);
  }
  return t;
}
inline constexpr std::array<u8, 257> reciprocal_table = make_reciprocal_table();

}  // namespace gte_detail

inline u32 gte_divide(u32 h, u32 sz3) {
  // Outside h < 2 * sz3 the coprocessor reports an overflow and uses the largest quotient.
  h &= 0xFFFF;
  sz3 &= 0xFFFF;
  if (h >= 2 * sz3) return 0x1FFFF;
  int z = __builtin_clz(sz3) - 16;
  u32 n = h << z;
  u32 d = sz3 << z;
  u32 u = gte_detail::reciprocal_table[(d - 0x7FC0) >> 7] + 0x101u;
  d = (0x2000080u - d * u) >> 8;
  d = (d * u + 0x80u) >> 8;
  u64 q = (static_cast<u64>(n) * d + 0x8000u) >> 16;
  return q > 0x1FFFF ? 0x1FFFFu : static_cast<u32>(q);
}
