// Sixteen pixels' 8-bit R, G and B (one register each) stored as 48 bytes of packed R, G, B,
// with SSE2 alone: in three stores, touching nothing past the 48 bytes.
#pragma once

#include <emmintrin.h>

#include "runtime/core/types.h"

// Four pixels as words 0x00BBGGRR closed up to their 12 bytes, in bytes 0..11 (12..15 zero).
inline __m128i rgb24_close_up(__m128i w) {
  const __m128i even = _mm_set_epi32(0, 0x00ffffff, 0, 0x00ffffff), odd = _mm_slli_epi64(even, 32);
  const __m128i t = _mm_or_si128(_mm_and_si128(w, even), _mm_srli_epi64(_mm_and_si128(w, odd), 8));
  const __m128i low = _mm_set_epi32(0, 0, -1, -1);
  return _mm_or_si128(_mm_and_si128(t, low), _mm_srli_si128(_mm_andnot_si128(low, t), 2));
}

inline void rgb24_store_16(u8* destination, __m128i r, __m128i g, __m128i b) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i rg_lo = _mm_unpacklo_epi8(r, g), rg_hi = _mm_unpackhi_epi8(r, g);
  const __m128i b_lo = _mm_unpacklo_epi8(b, zero), b_hi = _mm_unpackhi_epi8(b, zero);
  const __m128i p0 = rgb24_close_up(_mm_unpacklo_epi16(rg_lo, b_lo));
  const __m128i p1 = rgb24_close_up(_mm_unpackhi_epi16(rg_lo, b_lo));
  const __m128i p2 = rgb24_close_up(_mm_unpacklo_epi16(rg_hi, b_hi));
  const __m128i p3 = rgb24_close_up(_mm_unpackhi_epi16(rg_hi, b_hi));
  __m128i* d = reinterpret_cast<__m128i*>(destination);
  _mm_storeu_si128(d, _mm_or_si128(p0, _mm_slli_si128(p1, 12)));
  _mm_storeu_si128(d + 1, _mm_or_si128(_mm_srli_si128(p1, 4), _mm_slli_si128(p2, 8)));
  _mm_storeu_si128(d + 2, _mm_or_si128(_mm_srli_si128(p2, 8), _mm_slli_si128(p3, 4)));
}
