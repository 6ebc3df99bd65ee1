// Sixteen pixels' 8-bit R, G and B stored as 48 bytes of packed R, G, B, with SSE2 alone: in
// three stores, touching nothing past the 48 bytes.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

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
