#include "media/mdec/mdec.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "media/mdec/mdec_tables.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bios/libc_replacements.h"
#include "runtime/memory/psx_memory.h"

MdecState mdec;

namespace {

// T[x][u] = 0.5 cos((2x + 1) u pi / 16), T[x][0] = 1 / (2 sqrt 2). Built on first use.
alignas(16) float idct_t[8][8];
// Column u of T as a row (basis[u][x] = T[x][u]), for the first pass.
alignas(16) float idct_basis[8][8];

void build_idct_when_missing() {
  if (idct_t[0][0] != 0.0f) return;
  for (int x = 0; x < 8; ++x)
    for (int u = 0; u < 8; ++u) {
      float v = u == 0 ? 0.35355339f : static_cast<float>(0.5 * std::cos((2 * x + 1) * u * M_PI / 16.0));
      idct_basis[u][x] = v;
    }
  for (int x = 0; x < 8; ++x)
    for (int u = 0; u < 8; ++u) idct_t[x][u] = idct_basis[u][x];
}

inline u16 code_at(u32 address) { return *psx_ptr<const u16>(address); }

inline int signed10(u16 code) { return static_cast<s16>(code << 6) >> 6; }

// out = T C T^transposed: a pass over the rows of C that are not all zero, then over columns.
void inverse_dct(const s16 coefficients[64], u8 row_used, float out[64]) {
  alignas(16) float rows[8][8];
  const __m128 zero = _mm_setzero_ps();
  __m128 acc[8][2];
  for (int x = 0; x < 8; ++x) acc[x][0] = acc[x][1] = zero;
  for (int u = 0; u < 8; ++u) {
    if (!(row_used & (1u << u))) continue;
    // rows[u][c] = sum over v of C[u][v] T[c][v]
    __m128 lo = zero, hi = zero;
    for (int v = 0; v < 8; ++v) {
      s16 c = coefficients[u * 8 + v];
      if (c == 0) continue;
      __m128 cv = _mm_set1_ps(static_cast<float>(c));
      lo = _mm_add_ps(lo, _mm_mul_ps(cv, _mm_load_ps(&idct_basis[v][0])));
      hi = _mm_add_ps(hi, _mm_mul_ps(cv, _mm_load_ps(&idct_basis[v][4])));
    }
    _mm_store_ps(&rows[u][0], lo);
    _mm_store_ps(&rows[u][4], hi);
    // out[x][c] += T[x][u] rows[u][c]
    for (int x = 0; x < 8; ++x) {
      __m128 t = _mm_set1_ps(idct_t[x][u]);
      acc[x][0] = _mm_add_ps(acc[x][0], _mm_mul_ps(t, lo));
      acc[x][1] = _mm_add_ps(acc[x][1], _mm_mul_ps(t, hi));
    }
  }
  for (int x = 0; x < 8; ++x) {
    _mm_storeu_ps(&out[x * 8], acc[x][0]);
    _mm_storeu_ps(&out[x * 8 + 4], acc[x][1]);
  }
}

// Rounded to nearest (ties to even, the SSE default), then below -128 -> 0, above 127 -> 255,
// else + 128: four values at once, saturating through 16 bits.
inline __m128i to_pixel_bytes(__m128 v) {
  __m128i i = _mm_cvtps_epi32(v);
  __m128i s = _mm_packs_epi32(i, i);                         // clamp to s16
  s = _mm_max_epi16(_mm_min_epi16(s, _mm_set1_epi16(127)), _mm_set1_epi16(-128));
  s = _mm_add_epi16(s, _mm_set1_epi16(128));
  return s;  // four 16-bit values 0..255 in the low half
}

}  // namespace

void mdec_decode_block(float out[64]) {
  build_idct_when_missing();
  s16 c[64];
  std::memset(c, 0, sizeof c);
  u8 row_used = 0;
  u32 read = mdec.read;
  const u32 end = mdec.end;
  while (read < end && code_at(read) == MDEC_END_OF_BLOCK) read += 2;
  if (read >= end) {
    c[0] = -1024;
    row_used = 1;
  } else {
    u16 dc = code_at(read);
    read += 2;
    const int q = dc >> 10;
    c[0] = static_cast<s16>(signed10(dc) * 2);
    row_used = 1;
    int k = 0;
    while (read < end) {
      u16 code = code_at(read);
      read += 2;
      if (code == MDEC_END_OF_BLOCK) break;
      k += (code >> 10) + 1;
      if (k > 63) break;
      const int p = mdec_zigzag[k];
      const int v = signed10(code) * q * mdec_quant[p];
      int level = (v + 4) / 8;
      if (level < -1024) level = -1024;
      if (level > 1023) level = 1023;
      c[p] = static_cast<s16>(level);
      if (level) row_used |= static_cast<u8>(1u << (p >> 3));
    }
  }
  mdec.read = read;
  inverse_dct(c, row_used, out);
}

void mdec_decode_macroblock() {
  alignas(16) float blocks[6][64];  // Cr, Cb, Y0 .. Y3
  for (auto& b : blocks) mdec_decode_block(b);
  const float* cr = blocks[0];
  const float* cb = blocks[1];
  const __m128 kRCr = _mm_set1_ps(1.402f), kGCb = _mm_set1_ps(-0.3437f), kGCr = _mm_set1_ps(-0.7143f),
               kBCb = _mm_set1_ps(1.772f);
  u16* out15 = reinterpret_cast<u16*>(mdec.pixels);
  const u16 stp = mdec.stp ? 0x8000 : 0;
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; c += 4) {
      const float* y = blocks[2 + (r >> 3) * 2 + (c >> 3)] + (r & 7) * 8 + (c & 7);
      const int chroma = (r >> 1) * 8 + (c >> 1);
      // Each chroma sample covers two pixels of the row.
      __m128 vcr = _mm_set_ps(cr[chroma + 1], cr[chroma + 1], cr[chroma], cr[chroma]);
      __m128 vcb = _mm_set_ps(cb[chroma + 1], cb[chroma + 1], cb[chroma], cb[chroma]);
      __m128 vy = _mm_loadu_ps(y);
      __m128 vr = _mm_add_ps(vy, _mm_mul_ps(kRCr, vcr));
      __m128 vg = _mm_add_ps(_mm_add_ps(vy, _mm_mul_ps(kGCb, vcb)), _mm_mul_ps(kGCr, vcr));
      __m128 vb = _mm_add_ps(vy, _mm_mul_ps(kBCb, vcb));
      alignas(16) u16 rr[8], gg[8], bb[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(rr), to_pixel_bytes(vr));
      _mm_store_si128(reinterpret_cast<__m128i*>(gg), to_pixel_bytes(vg));
      _mm_store_si128(reinterpret_cast<__m128i*>(bb), to_pixel_bytes(vb));
      if (mdec.rgb24) {
        u8* p = mdec.pixels + (r * 16 + c) * 3;
        for (int i = 0; i < 4; ++i) {
          p[i * 3 + 0] = static_cast<u8>(rr[i]);
          p[i * 3 + 1] = static_cast<u8>(gg[i]);
          p[i * 3 + 2] = static_cast<u8>(bb[i]);
        }
      } else {
        u16* p = out15 + r * 16 + c;
        for (int i = 0; i < 4; ++i)
          p[i] = static_cast<u16>((rr[i] >> 3) | (gg[i] >> 3) << 5 | (bb[i] >> 3) << 10 | stp);
      }
    }
  }
  mdec.out_length = mdec.rgb24 ? MDEC_MACROBLOCK_BYTES_24 : MDEC_MACROBLOCK_BYTES_15;
  mdec.out_pos = 0;
}

void DecDCTReset(s32 mode) {
  build_idct_when_missing();
  mdec.read = mdec.end = 0;
  mdec.out_length = mdec.out_pos = 0;
}
PSX_HLE(0x8009028c, "DecDCTReset", DecDCTReset);

void DecDCTin(u32 stream, s32 mode) {
  build_idct_when_missing();
  const u32 room = psx_room_from(stream);
  if (room < 4) {
    // Not PS1 memory: an empty picture (every block decodes as the end of the stream).
    mdec.read = mdec.end = 0;
  } else {
    mdec.read = stream + 4;
    u32 bytes = static_cast<u32>(*psx_ptr<const u16>(stream)) * 4;
    // The length word comes from the movie's data: codes past the memory holding the stream
    // are not read.
    if (bytes > room - 4) bytes = (room - 4) & ~1u;
    mdec.end = mdec.read + bytes;
  }
  mdec.out_length = mdec.out_pos = 0;
  mdec.rgb24 = (mode & 1) != 0;
  mdec.stp = (mode & 2) != 0;
}
PSX_HLE(0x800902c0, "DecDCTin", DecDCTin);

void DecDCTReadOut(u32 destination, s32 words) {
  u32 n = words > 0 ? static_cast<u32>(words) * 4 : 0;
  u8* to = psx_ptr<u8>(destination);
  while (n > 0) {
    if (mdec.out_pos >= mdec.out_length) mdec_decode_macroblock();
    u32 take = mdec.out_length - mdec.out_pos;
    if (take > n) take = n;
    std::memcpy(to, mdec.pixels + mdec.out_pos, take);
    to += take;
    mdec.out_pos += take;
    n -= take;
  }
  if (mdec.callback == 0) return;
  mdec.pending += 1;
  // A read-out made from inside the callback only copies: its callback runs after the current
  // one returns, from the outermost call's loop.
  if (mdec.in_callback) return;
  mdec.in_callback = true;
  while (mdec.pending > 0) {
    mdec.pending -= 1;
    u32 fn = mdec.callback;
    if (fn) psx_fn<void()>(fn)();
  }
  mdec.in_callback = false;
}
PSX_HLE(0x8009033c, "DecDCTReadOut", DecDCTReadOut);

u32 DecDCToutCallback(u32 callback) {
  u32 previous = mdec.callback;
  mdec.callback = callback;
  return previous;
}
PSX_HLE(0x8009035c, "DecDCToutCallback", DecDCToutCallback);
