// Sixteen pixels' 8-bit R, G and B stored as 48 bytes of packed R, G, B, with SSE2 alone: in
// three stores, touching nothing past the 48 bytes; and 32 pixels as 96 bytes with AVX2.
#pragma once

#include <emmintrin.h>
#include <immintrin.h>
#include <xmmintrin.h>

#include "runtime/core/simd_level.h"
#include "runtime/core/types.h"

// The 48 bytes as 24 words in three registers: word k of `rg` holds pixel 2k's R (low byte)
// and G, of `br` pixel 2k's B and pixel 2k + 1's R, of `gb` pixel 2k + 1's G and B. The
// packed bytes are the words in the order rg 0, br 0, gb 0, rg 1, br 1, gb 1, ...
inline void rgb24_store_16_words(u8* destination, __m128i rg, __m128i br, __m128i gb) {
  // The 12 double words of the 48 bytes are pairs of those words: x k = rg k br k,
  // y k = gb k rg k+1, z k = br k gb k. In that order they run x0 y0 z1 x2 | y2 z3 x4 y4 |
  // z5 x6 y6 z7, gathered with double-word shuffles.
  const __m128 x_lo = _mm_castsi128_ps(_mm_unpacklo_epi16(rg, br)), x_hi = _mm_castsi128_ps(_mm_unpackhi_epi16(rg, br));
  const __m128i rg_next = _mm_srli_si128(rg, 2);
  const __m128 y_lo = _mm_castsi128_ps(_mm_unpacklo_epi16(gb, rg_next)), y_hi = _mm_castsi128_ps(_mm_unpackhi_epi16(gb, rg_next));
  const __m128 z_lo = _mm_castsi128_ps(_mm_unpacklo_epi16(br, gb)), z_hi = _mm_castsi128_ps(_mm_unpackhi_epi16(br, gb));
  const __m128 s0 = _mm_shuffle_ps(_mm_unpacklo_ps(x_lo, y_lo), _mm_shuffle_ps(z_lo, x_lo, _MM_SHUFFLE(2, 2, 1, 1)),
                                   _MM_SHUFFLE(2, 0, 1, 0));
  const __m128 s1 = _mm_shuffle_ps(_mm_shuffle_ps(y_lo, z_lo, _MM_SHUFFLE(3, 3, 2, 2)), _mm_unpacklo_ps(x_hi, y_hi),
                                   _MM_SHUFFLE(1, 0, 2, 0));
  const __m128 s2 = _mm_shuffle_ps(_mm_shuffle_ps(z_hi, x_hi, _MM_SHUFFLE(2, 2, 1, 1)),
                                   _mm_shuffle_ps(y_hi, z_hi, _MM_SHUFFLE(3, 3, 2, 2)), _MM_SHUFFLE(2, 0, 2, 0));
  float* d = reinterpret_cast<float*>(destination);
  _mm_storeu_ps(d, s0);
  _mm_storeu_ps(d + 4, s1);
  _mm_storeu_ps(d + 8, s2);
}

// Sixteen pixels as one register of R bytes, one of G, one of B.
inline void rgb24_store_16(u8* destination, __m128i r, __m128i g, __m128i b) {
  const __m128i low = _mm_set1_epi16(0x00ff), high = _mm_set1_epi16(s16(0xff00));
  rgb24_store_16_words(destination, _mm_or_si128(_mm_and_si128(r, low), _mm_slli_epi16(g, 8)),
                       _mm_or_si128(_mm_and_si128(b, low), _mm_and_si128(r, high)),
                       _mm_or_si128(_mm_srli_epi16(g, 8), _mm_and_si128(b, high)));
}

// The same for 32 pixels: the two halves of each 256-bit register hold the words of pixels
// 0-15 and 16-31; 96 bytes in three stores.
ZEPT_AVX2 inline void rgb24_store_32_words(u8* destination, __m256i rg, __m256i br, __m256i gb) {
  const __m256 x_lo = _mm256_castsi256_ps(_mm256_unpacklo_epi16(rg, br)),
               x_hi = _mm256_castsi256_ps(_mm256_unpackhi_epi16(rg, br));
  const __m256i rg_next = _mm256_srli_si256(rg, 2);
  const __m256 y_lo = _mm256_castsi256_ps(_mm256_unpacklo_epi16(gb, rg_next)),
               y_hi = _mm256_castsi256_ps(_mm256_unpackhi_epi16(gb, rg_next));
  const __m256 z_lo = _mm256_castsi256_ps(_mm256_unpacklo_epi16(br, gb)),
               z_hi = _mm256_castsi256_ps(_mm256_unpackhi_epi16(br, gb));
  const __m256 s0 = _mm256_shuffle_ps(_mm256_unpacklo_ps(x_lo, y_lo),
                                      _mm256_shuffle_ps(z_lo, x_lo, _MM_SHUFFLE(2, 2, 1, 1)), _MM_SHUFFLE(2, 0, 1, 0));
  const __m256 s1 = _mm256_shuffle_ps(_mm256_shuffle_ps(y_lo, z_lo, _MM_SHUFFLE(3, 3, 2, 2)),
                                      _mm256_unpacklo_ps(x_hi, y_hi), _MM_SHUFFLE(1, 0, 2, 0));
  const __m256 s2 = _mm256_shuffle_ps(_mm256_shuffle_ps(z_hi, x_hi, _MM_SHUFFLE(2, 2, 1, 1)),
                                      _mm256_shuffle_ps(y_hi, z_hi, _MM_SHUFFLE(3, 3, 2, 2)), _MM_SHUFFLE(2, 0, 2, 0));
  // Each of s0, s1, s2 holds 16 bytes of the first 48 in its low half and of the second 48 in
  // its high half.
  float* d = reinterpret_cast<float*>(destination);
  _mm256_storeu_ps(d, _mm256_permute2f128_ps(s0, s1, 0x20));
  _mm256_storeu_ps(d + 8, _mm256_permute2f128_ps(s2, s0, 0x30));
  _mm256_storeu_ps(d + 16, _mm256_permute2f128_ps(s1, s2, 0x31));
}

// Thirty-two pixels as one register of R bytes, one of G, one of B (pixels 0-15 in the low
// halves).
ZEPT_AVX2 inline void rgb24_store_32(u8* destination, __m256i r, __m256i g, __m256i b) {
  const __m256i low = _mm256_set1_epi16(0x00ff), high = _mm256_set1_epi16(s16(0xff00));
  rgb24_store_32_words(destination, _mm256_or_si256(_mm256_and_si256(r, low), _mm256_slli_epi16(g, 8)),
                       _mm256_or_si256(_mm256_and_si256(b, low), _mm256_and_si256(r, high)),
                       _mm256_or_si256(_mm256_srli_epi16(g, 8), _mm256_and_si256(b, high)));
}
