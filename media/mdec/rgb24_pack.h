// Sixteen pixels' 8-bit R, G and B stored as 48 bytes of packed R, G, B, with SSE2 alone: in
// three stores, touching nothing past the 48 bytes.
#pragma once

#include <emmintrin.h>

#include "runtime/core/types.h"

// The 48 bytes as 24 words in three registers: word k of `rg` holds pixel 2k's R (low byte)
// and G, of `br` pixel 2k's B and pixel 2k + 1's R, of `gb` pixel 2k + 1's G and B. The
// packed bytes are the words in the order rg 0, br 0, gb 0, rg 1, br 1, gb 1, ...
inline void rgb24_store_16_words(u8* destination, __m128i rg, __m128i br, __m128i gb) {
  // Each store takes its words from the three registers with one double-word shuffle each
  // (after a word shift where a word must change halves of its double word) and a mask.
  const __m128i at_0_3_6 = _mm_set_epi16(0, -1, 0, 0, -1, 0, 0, -1);
  const __m128i at_1_4_7 = _mm_set_epi16(-1, 0, 0, -1, 0, 0, -1, 0);
  const __m128i at_2_5 = _mm_set_epi16(0, 0, -1, 0, 0, -1, 0, 0);
  const __m128i br_up = _mm_slli_si128(br, 2), br_down = _mm_srli_si128(br, 2);
  // Words 0..7: rg0 br0 gb0 rg1 br1 gb1 rg2 br2.
  const __m128i s0 = _mm_or_si128(
      _mm_or_si128(_mm_and_si128(_mm_shuffle_epi32(rg, 0x50), at_0_3_6),
                   _mm_and_si128(_mm_shuffle_epi32(br_up, 0x50), at_1_4_7)),
      _mm_and_si128(_mm_shuffle_epi32(gb, 0x00), at_2_5));
  // Words 8..15: gb2 rg3 br3 gb3 rg4 br4 gb4 rg5.
  const __m128i s1 = _mm_or_si128(
      _mm_or_si128(_mm_and_si128(_mm_shuffle_epi32(gb, 0xA5), at_0_3_6),
                   _mm_and_si128(_mm_shuffle_epi32(rg, 0xA5), at_1_4_7)),
      _mm_and_si128(_mm_shuffle_epi32(br_down, 0x54), at_2_5));
  // Words 16..23: br5 gb5 rg6 br6 gb6 rg7 br7 gb7.
  const __m128i s2 = _mm_or_si128(
      _mm_or_si128(_mm_and_si128(_mm_shuffle_epi32(br_down, 0xFA), at_0_3_6),
                   _mm_and_si128(_mm_shuffle_epi32(gb, 0xFE), at_1_4_7)),
      _mm_and_si128(_mm_shuffle_epi32(rg, 0xFF), at_2_5));
  __m128i* d = reinterpret_cast<__m128i*>(destination);
  _mm_storeu_si128(d, s0);
  _mm_storeu_si128(d + 1, s1);
  _mm_storeu_si128(d + 2, s2);
}

// Sixteen pixels as one register of R bytes, one of G, one of B.
inline void rgb24_store_16(u8* destination, __m128i r, __m128i g, __m128i b) {
  const __m128i low = _mm_set1_epi16(0x00ff), high = _mm_set1_epi16(s16(0xff00));
  rgb24_store_16_words(destination, _mm_or_si128(_mm_and_si128(r, low), _mm_slli_epi16(g, 8)),
                       _mm_or_si128(_mm_and_si128(b, low), _mm_and_si128(r, high)),
                       _mm_or_si128(_mm_srli_epi16(g, 8), _mm_and_si128(b, high)));
}
