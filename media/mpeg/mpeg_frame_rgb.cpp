#include <emmintrin.h>
#include <immintrin.h>

#include "media/mdec/rgb24_pack.h"
#include "media/mpeg/mpeg_frame.h"
#include "runtime/core/simd_level.h"

namespace {

// The per-value products of the conversion, and a clamp over every sum they can make.
struct RgbTables {
  int y[256];
  int r[256], b[256];           // by Cr and by Cb
  int g_cb[256], g_cr[256];     // the two terms of g before the shift
  u8 clamp[1280];               // clamp[v + 512] = v limited to 0..255
  RgbTables() {
    for (int v = 0; v < 256; ++v) {
      y[v] = ((v - 16) * 76309) >> 16;
      r[v] = ((v - 128) * 104597) >> 16;
      b[v] = ((v - 128) * 132201) >> 16;
      g_cb[v] = (v - 128) * 25674;
      g_cr[v] = (v - 128) * 53278;
    }
    for (int v = -512; v < 768; ++v) clamp[v + 512] = u8(v < 0 ? 0 : v > 255 ? 255 : v);
  }
};
const RgbTables tables;

inline void put_pixel(u8* d, int y, int r, int g, int b) {
  const u8* clamp = tables.clamp + 512;
  d[0] = clamp[y + r];
  d[1] = clamp[y - g];
  d[2] = clamp[y + b];
}

// One row of sixteen pixels from its luma and the chroma terms of its column pairs.
inline void convert_row(const u8* y, u8* d, __m128i r, __m128i g, __m128i b) {
  const __m128i c16 = _mm_set1_epi16(16), low = _mm_set1_epi16(0x00ff);
  const __m128i yv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
  __m128i ye = _mm_sub_epi16(_mm_and_si128(yv, low), c16);
  __m128i yo = _mm_sub_epi16(_mm_srli_epi16(yv, 8), c16);
  ye = _mm_add_epi16(ye, _mm_mulhi_epi16(ye, _mm_set1_epi16(10773)));
  yo = _mm_add_epi16(yo, _mm_mulhi_epi16(yo, _mm_set1_epi16(10773)));
  // Bytes: R even | B even, G even | R odd, G odd | B odd; interleaved into the words of the
  // packed store.
  const __m128i rb = _mm_packus_epi16(_mm_add_epi16(ye, r), _mm_add_epi16(ye, b));
  const __m128i gr = _mm_packus_epi16(_mm_sub_epi16(ye, g), _mm_add_epi16(yo, r));
  const __m128i gb = _mm_packus_epi16(_mm_sub_epi16(yo, g), _mm_add_epi16(yo, b));
  rgb24_store_16_words(d, _mm_unpacklo_epi8(rb, gr), _mm_unpackhi_epi8(rb, gr),
                       _mm_unpacklo_epi8(gb, _mm_srli_si128(gb, 8)));
}

// Sixteen columns of two rows at once, in 16-bit lanes: the even columns in one register, the
// odd ones in another, so each lane of the chroma terms serves its two columns as they are.
// Each 16.16 product is split into whole multiples of 65536 and a high-half multiply, which
// gives the same floor:
//   76309 = 65536 + 10773, 104597 = 2 x 65536 - 26475, 132201 = 2 x 65536 + 1129,
//   cb x 25674 + cr x 53278 = cr x 65536 + (cb x 25674 - cr x 12258).
inline void convert_16(const u8* y0, const u8* y1, const u8* cb, const u8* cr, u8* d0, u8* d1) {
  const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128);
  const __m128i vcb = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb)), zero), c128);
  const __m128i vcr = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr)), zero), c128);
  const __m128i r = _mm_add_epi16(_mm_add_epi16(vcr, vcr), _mm_mulhi_epi16(vcr, _mm_set1_epi16(-26475)));
  const __m128i b = _mm_add_epi16(_mm_add_epi16(vcb, vcb), _mm_mulhi_epi16(vcb, _mm_set1_epi16(1129)));
  const __m128i k = _mm_set_epi16(-12258, 25674, -12258, 25674, -12258, 25674, -12258, 25674);
  const __m128i glo = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(vcb, vcr), k), 16);
  const __m128i ghi = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(vcb, vcr), k), 16);
  const __m128i g = _mm_add_epi16(vcr, _mm_packs_epi32(glo, ghi));
  convert_row(y0, d0, r, g, b);
  convert_row(y1, d1, r, g, b);
}

// The same with AVX2 for 32 columns: the low halves of the registers hold columns 0-15, the
// high halves 16-31, each half the steps above.
ZEPT_AVX2 inline void convert_row_32(const u8* y, u8* d, __m256i r, __m256i g, __m256i b) {
  const __m256i c16 = _mm256_set1_epi16(16), low = _mm256_set1_epi16(0x00ff), k = _mm256_set1_epi16(10773);
  const __m256i yv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
  __m256i ye = _mm256_sub_epi16(_mm256_and_si256(yv, low), c16);
  __m256i yo = _mm256_sub_epi16(_mm256_srli_epi16(yv, 8), c16);
  ye = _mm256_add_epi16(ye, _mm256_mulhi_epi16(ye, k));
  yo = _mm256_add_epi16(yo, _mm256_mulhi_epi16(yo, k));
  const __m256i rb = _mm256_packus_epi16(_mm256_add_epi16(ye, r), _mm256_add_epi16(ye, b));
  const __m256i gr = _mm256_packus_epi16(_mm256_sub_epi16(ye, g), _mm256_add_epi16(yo, r));
  const __m256i gb = _mm256_packus_epi16(_mm256_sub_epi16(yo, g), _mm256_add_epi16(yo, b));
  rgb24_store_32_words(d, _mm256_unpacklo_epi8(rb, gr), _mm256_unpackhi_epi8(rb, gr),
                       _mm256_unpacklo_epi8(gb, _mm256_srli_si256(gb, 8)));
}

ZEPT_AVX2 inline void convert_32(const u8* y0, const u8* y1, const u8* cb, const u8* cr, u8* d0, u8* d1) {
  const __m256i c128 = _mm256_set1_epi16(128);
  // Chroma samples 0-7 in the low half, 8-15 in the high half.
  const __m256i vcb =
      _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb))), c128);
  const __m256i vcr =
      _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr))), c128);
  const __m256i r = _mm256_add_epi16(_mm256_add_epi16(vcr, vcr), _mm256_mulhi_epi16(vcr, _mm256_set1_epi16(-26475)));
  const __m256i b = _mm256_add_epi16(_mm256_add_epi16(vcb, vcb), _mm256_mulhi_epi16(vcb, _mm256_set1_epi16(1129)));
  const __m256i k = _mm256_set1_epi32(static_cast<s32>(static_cast<u32>(static_cast<u16>(-12258)) << 16 | 25674));
  const __m256i glo = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(vcb, vcr), k), 16);
  const __m256i ghi = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(vcb, vcr), k), 16);
  const __m256i g = _mm256_add_epi16(vcr, _mm256_packs_epi32(glo, ghi));
  convert_row_32(y0, d0, r, g, b);
  convert_row_32(y1, d1, r, g, b);
}

ZEPT_AVX2 u32 convert_rows_avx2(const u8* y0, const u8* y1, const u8* cb, const u8* cr, u8* d0, u8* d1, u32 cols) {
  u32 col = 0;
  for (; col + 32 <= cols; col += 32, d0 += 96, d1 += 96)
    convert_32(y0 + col, y1 + col, cb + (col >> 1), cr + (col >> 1), d0, d1);
  return col;
}

}  // namespace

void mpeg_frame_to_rgb(const MpegFrame* f, u8* destination, u32 stride) {
  const u32 cols = f->width & ~1u, rows = f->height & ~1u;
  const u32 yw = f->y.width, cw = f->cb.width;
  const bool avx2 = simd_avx2();
  for (u32 row = 0; row < rows; row += 2) {
    const u8* y0 = f->y.bytes + row * yw;
    const u8* y1 = y0 + yw;
    const u8* cb = f->cb.bytes + (row >> 1) * cw;
    const u8* cr = f->cr.bytes + (row >> 1) * cw;
    u8* d0 = destination + row * stride;
    u8* d1 = d0 + stride;
    u32 col = avx2 ? convert_rows_avx2(y0, y1, cb, cr, d0, d1, cols) : 0;
    d0 += col * 3;
    d1 += col * 3;
    for (; col + 16 <= cols; col += 16, d0 += 48, d1 += 48)
      convert_16(y0 + col, y1 + col, cb + (col >> 1), cr + (col >> 1), d0, d1);
    for (; col < cols; col += 2, d0 += 6, d1 += 6) {
      const int vcb = cb[col >> 1], vcr = cr[col >> 1];
      const int r = tables.r[vcr], b = tables.b[vcb];
      const int g = (tables.g_cb[vcb] + tables.g_cr[vcr]) >> 16;
      put_pixel(d0, tables.y[y0[col]], r, g, b);
      put_pixel(d0 + 3, tables.y[y0[col + 1]], r, g, b);
      put_pixel(d1, tables.y[y1[col]], r, g, b);
      put_pixel(d1 + 3, tables.y[y1[col + 1]], r, g, b);
    }
  }
}
