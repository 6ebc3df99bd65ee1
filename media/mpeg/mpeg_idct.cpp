#include "media/mpeg/mpeg_idct.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <cmath>
#include <utility>

#include "runtime/core/simd_level.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
struct Premultiplier {
  int m[64];
  s16 m16[64];
  Premultiplier() {
    for (int u = 0; u < 8; ++u)
      for (int v = 0; v < 8; ++v) {
        const double au = u ? std::sqrt(2.0) * std::cos(u * kPi / 16) : 1.0;
        const double av = v ? std::sqrt(2.0) * std::cos(v * kPi / 16) : 1.0;
        m[u * 8 + v] = int(std::lround(32.0 * au * av));
        m16[u * 8 + v] = s16(m[u * 8 + v]);  // at most 62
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

// 16 x 16 -> 32-bit products of eight lanes, as two registers of four.
inline void multiply_wide(__m128i a, __m128i b, __m128i& low, __m128i& high) {
  const __m128i lo = _mm_mullo_epi16(a, b), hi = _mm_mulhi_epi16(a, b);
  low = _mm_unpacklo_epi16(lo, hi);
  high = _mm_unpackhi_epi16(lo, hi);
}
// Over 16, then an even result one towards zero (0 to 1): x - 1 | 1 above zero, x | 1 from
// zero down.
inline __m128i odd_step(__m128i v) {
  v = _mm_srai_epi32(v, 4);
  return _mm_or_si128(_mm_add_epi32(v, _mm_cmpgt_epi32(v, _mm_setzero_si128())), _mm_set1_epi32(1));
}

// The same butterfly with AVX2 on eight lanes, whose 32-bit multiply wraps as int arithmetic.
ZEPT_AVX2 inline __m256i times(__m256i x, int c) { return _mm256_mullo_epi32(x, _mm256_set1_epi32(c)); }
ZEPT_AVX2 inline __m256i round8(__m256i x) { return _mm256_srai_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(128)), 8); }
template <bool Final>
ZEPT_AVX2 inline void butterfly(__m256i* x) {
  const __m256i x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3], x4 = x[4], x5 = x[5], x6 = x[6], x7 = x[7];
  const __m256i b1 = x4, b3 = _mm256_add_epi32(x2, x6), b4 = _mm256_sub_epi32(x5, x3);
  const __m256i t1 = _mm256_add_epi32(x1, x7), t2 = _mm256_add_epi32(x3, x5), b6 = _mm256_sub_epi32(x1, x7);
  const __m256i b7 = _mm256_add_epi32(t1, t2);
  const __m256i p = _mm256_sub_epi32(round8(_mm256_sub_epi32(times(b6, 473), times(b4, 196))), b7);
  const __m256i q = _mm256_sub_epi32(p, round8(times(_mm256_sub_epi32(t1, t2), 362)));
  const __m256i s1 = _mm256_sub_epi32(x0, b1), s3 = _mm256_add_epi32(x0, b1);
  const __m256i s2 = _mm256_sub_epi32(round8(times(_mm256_sub_epi32(x2, x6), 362)), b3);
  const __m256i y3 = _mm256_add_epi32(s1, s2), y4 = _mm256_add_epi32(s3, b3), y5 = _mm256_sub_epi32(s1, s2);
  const __m256i y6 = _mm256_sub_epi32(s3, b3);
  const __m256i y7 = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_setzero_si256(), q),
                                      round8(_mm256_add_epi32(times(b4, 473), times(b6, 196))));
  const __m256i out[8] = {_mm256_add_epi32(b7, y4), _mm256_add_epi32(p, y3),  _mm256_sub_epi32(y5, q),
                          _mm256_sub_epi32(y6, y7), _mm256_add_epi32(y6, y7), _mm256_add_epi32(q, y5),
                          _mm256_sub_epi32(y3, p),  _mm256_sub_epi32(y4, b7)};
  for (int i = 0; i < 8; ++i) x[i] = Final ? round8(out[i]) : out[i];
}

// Eight rows of eight 32-bit values transposed in place.
ZEPT_AVX2 inline void transpose8(__m256i* m) {
  __m256i t[8], u[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = _mm256_unpacklo_epi32(m[i], m[i + 1]);
    t[i + 1] = _mm256_unpackhi_epi32(m[i], m[i + 1]);
  }
  for (int i = 0; i < 8; i += 4) {
    u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
    u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
    u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
    u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    m[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
    m[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
  }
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

// The eight columns of the result, each with its eight rows saturated to 16 bits, turned into
// the eight rows: a 16-bit transpose.
inline void columns_to_rows(const __m128i (&p)[8], __m128i (&rows)[8]) {
  __m128i q[8], t[8];
  for (int c = 0; c < 8; c += 2) {
    q[c / 2] = _mm_unpacklo_epi16(p[c], p[c + 1]);      // rows 0..3 of columns c, c + 1
    q[4 + c / 2] = _mm_unpackhi_epi16(p[c], p[c + 1]);  // rows 4..7
  }
  for (int i = 0; i < 8; i += 2) {
    // Of columns 0..3 (i = 0, 4) or 4..7 (i = 2, 6): rows 0, 1 and 2, 3 (i < 4) or 4, 5 and 6, 7.
    t[i] = _mm_unpacklo_epi32(q[i], q[i + 1]);
    t[i + 1] = _mm_unpackhi_epi32(q[i], q[i + 1]);
  }
  for (int k = 0; k < 8; k += 4)
    for (int j = 0; j < 2; ++j) {
      rows[k + 2 * j] = _mm_unpacklo_epi64(t[k + j], t[k + j + 2]);
      rows[k + 2 * j + 1] = _mm_unpackhi_epi64(t[k + j], t[k + j + 2]);
    }
}

inline void store_rows(const __m128i (&rows)[8], s16 out[64]) {
  for (int r = 0; r < 8; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + r * 8), rows[r]);
}

// Stores (intra) or adds the eight rows of eight values to the picture, each clamped to
// 0..255; the saturated 16-bit lanes clamp to the same bytes.
inline void put_rows(const __m128i (&rows)[8], u8* dest, u32 stride, bool intra) {
  const __m128i zero = _mm_setzero_si128();
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r, dest += stride) {
    __m128i v = rows[r];
    if (!intra) v = _mm_adds_epi16(v, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dest)), zero));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dest), _mm_packus_epi16(v, zero));
  }
}

// The transform of the block as [half][row] (columns 4 half .. 4 half + 3 of each row), its
// result as rows. Columns first (the lanes of a row are four columns), then the rows of the
// transposed block.
inline void idct_sse2(__m128i (&m)[2][8], __m128i (&rows)[8]) {
  butterfly<false>(m[0]);
  butterfly<false>(m[1]);
  transpose8(m);
  butterfly<true>(m[0]);
  butterfly<true>(m[1]);
  // m[h][c] holds rows 4 h .. 4 h + 3 of column c.
  __m128i p[8];
  for (int c = 0; c < 8; ++c) p[c] = _mm_packs_epi32(m[0][c], m[1][c]);
  columns_to_rows(p, rows);
}

// With AVX2 a register holds a whole row: one butterfly a pass.
ZEPT_AVX2 inline void idct_avx2(__m256i (&m)[8], __m128i (&rows)[8]) {
  butterfly<false>(m);
  transpose8(m);
  butterfly<true>(m);
  // m[c] holds the eight rows of column c.
  __m128i p[8];
  for (int c = 0; c < 8; c += 2) {
    const __m256i pair = _mm256_permute4x64_epi64(_mm256_packs_epi32(m[c], m[c + 1]), _MM_SHUFFLE(3, 1, 2, 0));
    p[c] = _mm256_castsi256_si128(pair);
    p[c + 1] = _mm256_extracti128_si256(pair, 1);
  }
  columns_to_rows(p, rows);
}

// The dequantised block as [half][row], as idct_sse2 takes it; the levels are cleared.
inline void dequantise_sse2(s16 levels[64], const s16 quantiser[64], bool intra, __m128i (&m)[2][8]) {
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
  const __m128i non_intra = intra ? zero : _mm_set1_epi16(-1);
  const __m128i lowest = _mm_set1_epi16(-2048), highest = _mm_set1_epi16(2047);
  for (int r = 0; r < 8; ++r) {
    __m128i* at = reinterpret_cast<__m128i*>(levels + r * 8);
    const __m128i level = _mm_loadu_si128(at);
    _mm_storeu_si128(at, zero);
    const __m128i sign = _mm_and_si128(_mm_or_si128(_mm_srai_epi16(level, 15), one), non_intra);
    const __m128i twice = _mm_add_epi16(_mm_add_epi16(level, level), sign);  // within +-513
    __m128i lo, hi;
    multiply_wide(twice, _mm_loadu_si128(reinterpret_cast<const __m128i*>(quantiser + r * 8)), lo, hi);
    __m128i v = _mm_packs_epi32(odd_step(lo), odd_step(hi));
    v = _mm_min_epi16(_mm_max_epi16(v, lowest), highest);
    v = _mm_andnot_si128(_mm_cmpeq_epi16(level, zero), v);
    multiply_wide(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(premultiplier.m16 + r * 8)), m[0][r], m[1][r]);
  }
}

// The same sixteen levels at a time. The unpacks to 32 bits work within each half of a
// register (elements 0-3 and 8-11, 4-7 and 12-15), the pack back puts them in order.
ZEPT_AVX2 inline void multiply_wide(__m256i a, __m256i b, __m256i& low, __m256i& high) {
  const __m256i lo = _mm256_mullo_epi16(a, b), hi = _mm256_mulhi_epi16(a, b);
  low = _mm256_unpacklo_epi16(lo, hi);
  high = _mm256_unpackhi_epi16(lo, hi);
}
ZEPT_AVX2 inline __m256i odd_step(__m256i v) {
  v = _mm256_srai_epi32(v, 4);
  return _mm256_or_si256(_mm256_add_epi32(v, _mm256_cmpgt_epi32(v, _mm256_setzero_si256())), _mm256_set1_epi32(1));
}
// The dequantised block as rows, as idct_avx2 takes it.
ZEPT_AVX2 inline void dequantise_avx2(s16 levels[64], const s16 quantiser[64], bool intra, __m256i (&m)[8]) {
  const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi16(1);
  const __m256i non_intra = intra ? zero : _mm256_set1_epi16(-1);
  const __m256i lowest = _mm256_set1_epi16(-2048), highest = _mm256_set1_epi16(2047);
  for (int i = 0; i < 64; i += 16) {
    __m256i* at = reinterpret_cast<__m256i*>(levels + i);
    const __m256i level = _mm256_loadu_si256(at);
    _mm256_storeu_si256(at, zero);
    const __m256i sign = _mm256_and_si256(_mm256_or_si256(_mm256_srai_epi16(level, 15), one), non_intra);
    const __m256i twice = _mm256_add_epi16(_mm256_add_epi16(level, level), sign);
    __m256i lo, hi;
    multiply_wide(twice, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(quantiser + i)), lo, hi);
    __m256i v = _mm256_packs_epi32(odd_step(lo), odd_step(hi));
    v = _mm256_min_epi16(_mm256_max_epi16(v, lowest), highest);
    v = _mm256_andnot_si256(_mm256_cmpeq_epi16(level, zero), v);
    multiply_wide(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(premultiplier.m16 + i)), lo, hi);
    // lo: elements 0-3 | 8-11, hi: 4-7 | 12-15.
    m[i / 8] = _mm256_permute2x128_si256(lo, hi, 0x20);
    m[i / 8 + 1] = _mm256_permute2x128_si256(lo, hi, 0x31);
  }
}

void idct_sse2(const int block[64], s16 out[64]) {
  __m128i m[2][8], rows[8];
  for (int h = 0; h < 2; ++h)
    for (int r = 0; r < 8; ++r) m[h][r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + r * 8 + h * 4));
  idct_sse2(m, rows);
  store_rows(rows, out);
}

ZEPT_AVX2 void idct_avx2(const int block[64], s16 out[64]) {
  __m256i m[8];
  __m128i rows[8];
  for (int r = 0; r < 8; ++r) m[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + r * 8));
  idct_avx2(m, rows);
  store_rows(rows, out);
}

void dequantise_sse2(s16 levels[64], const s16 quantiser[64], bool intra, int out[64]) {
  __m128i m[2][8];
  dequantise_sse2(levels, quantiser, intra, m);
  for (int h = 0; h < 2; ++h)
    for (int r = 0; r < 8; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + r * 8 + h * 4), m[h][r]);
}

ZEPT_AVX2 void dequantise_avx2(s16 levels[64], const s16 quantiser[64], bool intra, int out[64]) {
  __m256i m[8];
  dequantise_avx2(levels, quantiser, intra, m);
  for (int r = 0; r < 8; ++r) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + r * 8), m[r]);
}

// The whole way from the levels to the picture in registers. An intra block's DC
// coefficient (position 0, which holds no level) is `dc`.
void block_pixels_sse2(s16 levels[64], const s16 quantiser[64], bool intra, int dc, u8* dest, u32 stride) {
  __m128i m[2][8], rows[8];
  dequantise_sse2(levels, quantiser, intra, m);
  if (intra) m[0][0] = _mm_or_si128(m[0][0], _mm_cvtsi32_si128(dc));
  idct_sse2(m, rows);
  put_rows(rows, dest, stride, intra);
}

ZEPT_AVX2 void block_pixels_avx2(s16 levels[64], const s16 quantiser[64], bool intra, int dc, u8* dest, u32 stride) {
  __m256i m[8];
  __m128i rows[8];
  dequantise_avx2(levels, quantiser, intra, m);
  if (intra) m[0] = _mm256_or_si256(m[0], _mm256_castsi128_si256(_mm_cvtsi32_si128(dc)));
  idct_avx2(m, rows);
  put_rows(rows, dest, stride, intra);
}

}  // namespace

const int* const mpeg_premultiplier_table = premultiplier.m;

void mpeg_idct(const int block[64], s16 out[64]) {
  if (simd_avx2())
    idct_avx2(block, out);
  else
    idct_sse2(block, out);
}

void mpeg_dequantise(s16 levels[64], const s16 quantiser[64], bool intra, int out[64]) {
  if (simd_avx2())
    dequantise_avx2(levels, quantiser, intra, out);
  else
    dequantise_sse2(levels, quantiser, intra, out);
}

void mpeg_block_pixels(s16 levels[64], const s16 quantiser[64], bool intra, int dc, u8* dest, u32 stride) {
  if (simd_avx2())
    block_pixels_avx2(levels, quantiser, intra, dc, dest, stride);
  else
    block_pixels_sse2(levels, quantiser, intra, dc, dest, stride);
}
