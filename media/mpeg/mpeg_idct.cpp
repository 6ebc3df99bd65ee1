#include "media/mpeg/mpeg_idct.h"

#include <emmintrin.h>

#include <cmath>
#include <utility>

namespace {
constexpr double kPi = 3.14159265358979323846;
struct Premultiplier {
  int m[64];
  Premultiplier() {
    for (int u = 0; u < 8; ++u)
      for (int v = 0; v < 8; ++v) {
        const double au = u ? std::sqrt(2.0) * std::cos(u * kPi / 16) : 1.0;
        const double av = v ? std::sqrt(2.0) * std::cos(v * kPi / 16) : 1.0;
        m[u * 8 + v] = int(std::lround(32.0 * au * av));
      }
  }
};
const Premultiplier premultiplier;

// Four 32-bit lanes times a constant below 65536, modulo 2^32 as int arithmetic wraps, from
// 16-bit products (SSE2 has no 32-bit multiply): with x = H 2^16 + L, the low half is the low
// half of L c and the high half is H c + the high half of L c.
inline __m128i times(__m128i x, int c) {
  const __m128i k = _mm_set1_epi16(s16(c));
  return _mm_add_epi32(_mm_mullo_epi16(x, k), _mm_slli_epi32(_mm_mulhi_epu16(x, k), 16));
}
inline __m128i round8(__m128i x) { return _mm_srai_epi32(_mm_add_epi32(x, _mm_set1_epi32(128)), 8); }

// The butterfly on four lanes at once: x[i] holds input i of four separate transforms.
template <bool Final>
inline void butterfly(__m128i* x) {
  const __m128i x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3], x4 = x[4], x5 = x[5], x6 = x[6], x7 = x[7];
  const __m128i b1 = x4, b3 = _mm_add_epi32(x2, x6), b4 = _mm_sub_epi32(x5, x3);
  const __m128i t1 = _mm_add_epi32(x1, x7), t2 = _mm_add_epi32(x3, x5), b6 = _mm_sub_epi32(x1, x7);
  const __m128i b7 = _mm_add_epi32(t1, t2);
  const __m128i p = _mm_sub_epi32(round8(_mm_sub_epi32(times(b6, 473), times(b4, 196))), b7);
  const __m128i q = _mm_sub_epi32(p, round8(times(_mm_sub_epi32(t1, t2), 362)));
  const __m128i s1 = _mm_sub_epi32(x0, b1), s3 = _mm_add_epi32(x0, b1);
  const __m128i s2 = _mm_sub_epi32(round8(times(_mm_sub_epi32(x2, x6), 362)), b3);
  const __m128i y3 = _mm_add_epi32(s1, s2), y4 = _mm_add_epi32(s3, b3), y5 = _mm_sub_epi32(s1, s2);
  const __m128i y6 = _mm_sub_epi32(s3, b3);
  const __m128i y7 = _mm_sub_epi32(_mm_sub_epi32(_mm_setzero_si128(), q),
                                   round8(_mm_add_epi32(times(b4, 473), times(b6, 196))));
  const __m128i out[8] = {_mm_add_epi32(b7, y4), _mm_add_epi32(p, y3), _mm_sub_epi32(y5, q),
                          _mm_sub_epi32(y6, y7), _mm_add_epi32(y6, y7), _mm_add_epi32(q, y5),
                          _mm_sub_epi32(y3, p),  _mm_sub_epi32(y4, b7)};
  for (int i = 0; i < 8; ++i) x[i] = Final ? round8(out[i]) : out[i];
}

inline void transpose4(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  const __m128i ab0 = _mm_unpacklo_epi32(a, b), ab1 = _mm_unpackhi_epi32(a, b);
  const __m128i cd0 = _mm_unpacklo_epi32(c, d), cd1 = _mm_unpackhi_epi32(c, d);
  a = _mm_unpacklo_epi64(ab0, cd0);
  b = _mm_unpackhi_epi64(ab0, cd0);
  c = _mm_unpacklo_epi64(ab1, cd1);
  d = _mm_unpackhi_epi64(ab1, cd1);
}

// The 8 x 8 block as [half][row]: columns 4 half .. 4 half + 3 of each row; transposed in
// place, it holds the columns as rows.
inline void transpose8(__m128i (&m)[2][8]) {
  for (int h = 0; h < 2; ++h)
    for (int r = 0; r < 8; r += 4) transpose4(m[h][r], m[h][r + 1], m[h][r + 2], m[h][r + 3]);
  for (int i = 0; i < 4; ++i) std::swap(m[0][4 + i], m[1][i]);
}
}  // namespace

const int* const mpeg_premultiplier_table = premultiplier.m;

void mpeg_idct(int block[64]) {
  // Columns first (the lanes of a row are four columns), then the rows of the transposed block,
  // transposed back on the way out.
  __m128i m[2][8];
  for (int h = 0; h < 2; ++h)
    for (int r = 0; r < 8; ++r) m[h][r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + r * 8 + h * 4));
  butterfly<false>(m[0]);
  butterfly<false>(m[1]);
  transpose8(m);
  butterfly<true>(m[0]);
  butterfly<true>(m[1]);
  transpose8(m);
  for (int h = 0; h < 2; ++h)
    for (int r = 0; r < 8; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(block + r * 8 + h * 4), m[h][r]);
}
