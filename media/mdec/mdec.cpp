#include "media/mdec/mdec.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "media/mdec/mdec_tables.h"
#include "runtime/bind/psx_call.h"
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


inline int signed10(u16 code) { return static_cast<s16>(code << 6) >> 6; }

}  // namespace

// One block: its codes are read and each coefficient goes straight into the first pass of the
// inverse DCT, out = T C T^transposed. Both passes use the symmetry of the basis, T[7 - x][u] =
// (-1)^u T[x][u]: even and odd frequencies are summed apart for half the positions, and the
// other half follows from their sum and difference.
void mdec_decode_block(float out[64]) {
  build_idct_when_missing();
  const __m128 zero = _mm_setzero_ps();
  const u16* read = psx_ptr<const u16>(mdec.read);
  const u16* const end = psx_ptr<const u16>(mdec.end);
  while (read < end && *read == MDEC_END_OF_BLOCK) ++read;
  if (read >= end) {
    // The stream has ended: a block of DC -1024 alone.
    mdec.read = psx_addr(read);
    const __m128 v = _mm_set1_ps(idct_t[0][0] * -1024.0f * idct_t[0][0]);
    for (int i = 0; i < 64; i += 4) _mm_storeu_ps(out + i, v);
    return;
  }
  const u16 dc = *read++;
  const int q = dc >> 10;
  const float dc_value = static_cast<float>(signed10(dc) * 2);

  // First pass, row u of C: rows[u][c] = sum over v of C[u][v] T[c][v], for c = 0..3 from the
  // even and odd v apart. Positions in a block never repeat (the scan only moves on).
  alignas(16) float even[8][4], odd[8][4];
  u8 row_used = 1;
  bool any_ac = false;
  _mm_store_ps(even[0], _mm_mul_ps(_mm_set1_ps(dc_value), _mm_load_ps(&idct_basis[0][0])));
  _mm_store_ps(odd[0], zero);
  for (int pos = 0; read < end;) {
    const u16 code = *read++;
    if (code == MDEC_END_OF_BLOCK) break;
    pos += (code >> 10) + 1;
    if (pos > 63) break;
    const int p = mdec_zigzag[pos];
    int level = (signed10(code) * q * mdec_quant[p] + 4) / 8;
    level = level < -1024 ? -1024 : level > 1023 ? 1023 : level;
    if (level == 0) continue;
    any_ac = true;
    const int u = p >> 3, v = p & 7;
    if (!(row_used & (1u << u))) {
      row_used |= static_cast<u8>(1u << u);
      _mm_store_ps(even[u], zero);
      _mm_store_ps(odd[u], zero);
    }
    float* acc = (v & 1) ? odd[u] : even[u];
    const __m128 cv = _mm_set1_ps(static_cast<float>(level));
    _mm_store_ps(acc, _mm_add_ps(_mm_load_ps(acc), _mm_mul_ps(cv, _mm_load_ps(&idct_basis[v][0]))));
  }
  mdec.read = psx_addr(read);
  if (!any_ac) {
    // DC alone: every pixel is T[x][0] C00 T[y][0].
    const __m128 v = _mm_set1_ps(idct_t[0][0] * dc_value * idct_t[0][0]);
    for (int i = 0; i < 64; i += 4) _mm_storeu_ps(out + i, v);
    return;
  }
  alignas(16) float rows[8][8];
  int used_even[4], used_odd[4], n_even = 0, n_odd = 0;
  for (int u = 0; u < 8; ++u) {
    if (!(row_used & (1u << u))) continue;
    const __m128 e = _mm_load_ps(even[u]), o = _mm_load_ps(odd[u]);
    const __m128 d = _mm_sub_ps(e, o);
    _mm_store_ps(&rows[u][0], _mm_add_ps(e, o));
    _mm_store_ps(&rows[u][4], _mm_shuffle_ps(d, d, _MM_SHUFFLE(0, 1, 2, 3)));
    if (u & 1) used_odd[n_odd++] = u;
    else used_even[n_even++] = u;
  }
  // Second pass, output rows x and 7 - x: the sums over the even and the odd u.
  for (int x = 0; x < 4; ++x) {
    __m128 e_lo = zero, e_hi = zero, o_lo = zero, o_hi = zero;
    for (int i = 0; i < n_even; ++i) {
      const int u = used_even[i];
      const __m128 t = _mm_set1_ps(idct_t[x][u]);
      e_lo = _mm_add_ps(e_lo, _mm_mul_ps(t, _mm_load_ps(&rows[u][0])));
      e_hi = _mm_add_ps(e_hi, _mm_mul_ps(t, _mm_load_ps(&rows[u][4])));
    }
    for (int i = 0; i < n_odd; ++i) {
      const int u = used_odd[i];
      const __m128 t = _mm_set1_ps(idct_t[x][u]);
      o_lo = _mm_add_ps(o_lo, _mm_mul_ps(t, _mm_load_ps(&rows[u][0])));
      o_hi = _mm_add_ps(o_hi, _mm_mul_ps(t, _mm_load_ps(&rows[u][4])));
    }
    _mm_storeu_ps(&out[x * 8], _mm_add_ps(e_lo, o_lo));
    _mm_storeu_ps(&out[x * 8 + 4], _mm_add_ps(e_hi, o_hi));
    _mm_storeu_ps(&out[(7 - x) * 8], _mm_sub_ps(e_lo, o_lo));
    _mm_storeu_ps(&out[(7 - x) * 8 + 4], _mm_sub_ps(e_hi, o_hi));
  }
}

void mdec_decode_macroblock() {
  alignas(16) float blocks[6][64];  // Cr, Cb, Y0 .. Y3
  for (auto& b : blocks) mdec_decode_block(b);
  mdec_macroblock_pixels(blocks);
}

void mdec_macroblock_pixels(const float (*blocks)[64]) {
  const __m128 kRCr = _mm_set1_ps(1.402f), kGCb = _mm_set1_ps(-0.3437f), kGCr = _mm_set1_ps(-0.7143f),
               kBCb = _mm_set1_ps(1.772f);
  const __m128i k128 = _mm_set1_epi16(128);
  const bool rgb24 = mdec.rgb24;
  const __m128i stp = _mm_set1_epi16(mdec.stp ? static_cast<s16>(0x8000) : 0);
  // The chroma terms of each chroma sample, shared by its 2 x 2 pixels:
  // R = Y + 1.402 Cr, G = (Y - 0.3437 Cb) - 0.7143 Cr, B = Y + 1.772 Cb.
  alignas(16) float term_r[64], term_gb[64], term_gr[64], term_b[64];
  for (int i = 0; i < 64; i += 4) {
    const __m128 cr = _mm_load_ps(blocks[0] + i), cb = _mm_load_ps(blocks[1] + i);
    _mm_store_ps(term_r + i, _mm_mul_ps(kRCr, cr));
    _mm_store_ps(term_gb + i, _mm_mul_ps(kGCb, cb));
    _mm_store_ps(term_gr + i, _mm_mul_ps(kGCr, cr));
    _mm_store_ps(term_b + i, _mm_mul_ps(kBCb, cb));
  }
  for (int r = 0; r < 16; ++r) {
    // Pixels 0-7 of a row come from the left luminance block, 8-15 from the right one; each
    // chroma sample covers two pixels of the row.
    const float* y_left = blocks[2 + (r >> 3) * 2] + (r & 7) * 8;
    const int chroma_row = (r >> 1) * 8;
    __m128i r16[2], g16[2], b16[2];  // pixels 0-7 and 8-15 as 16-bit values + 128
    for (int half = 0; half < 2; ++half) {
      const float* y = y_left + half * 64;
      const int c = chroma_row + half * 4;
      const __m128 tr = _mm_load_ps(term_r + c), tgb = _mm_load_ps(term_gb + c), tgr = _mm_load_ps(term_gr + c),
                   tb = _mm_load_ps(term_b + c);
      __m128i ri[2], gi[2], bi[2];
      for (int q = 0; q < 2; ++q) {
        const __m128 vy = _mm_loadu_ps(y + q * 4);
        const __m128 r2 = q ? _mm_unpackhi_ps(tr, tr) : _mm_unpacklo_ps(tr, tr);
        const __m128 gb2 = q ? _mm_unpackhi_ps(tgb, tgb) : _mm_unpacklo_ps(tgb, tgb);
        const __m128 gr2 = q ? _mm_unpackhi_ps(tgr, tgr) : _mm_unpacklo_ps(tgr, tgr);
        const __m128 b2 = q ? _mm_unpackhi_ps(tb, tb) : _mm_unpacklo_ps(tb, tb);
        // Rounded to nearest, ties to even (the SSE default).
        ri[q] = _mm_cvtps_epi32(_mm_add_ps(vy, r2));
        gi[q] = _mm_cvtps_epi32(_mm_add_ps(_mm_add_ps(vy, gb2), gr2));
        bi[q] = _mm_cvtps_epi32(_mm_add_ps(vy, b2));
      }
      // Below -128 -> 0, above 127 -> 255, else + 128: saturations do it (here to 16 bits,
      // then to 0..255).
      r16[half] = _mm_adds_epi16(_mm_packs_epi32(ri[0], ri[1]), k128);
      g16[half] = _mm_adds_epi16(_mm_packs_epi32(gi[0], gi[1]), k128);
      b16[half] = _mm_adds_epi16(_mm_packs_epi32(bi[0], bi[1]), k128);
    }
    if (rgb24) {
      const __m128i zero = _mm_setzero_si128();
      const __m128i R = _mm_packus_epi16(r16[0], r16[1]), G = _mm_packus_epi16(g16[0], g16[1]),
                    B = _mm_packus_epi16(b16[0], b16[1]);
      const __m128i rg_lo = _mm_unpacklo_epi8(R, G), rg_hi = _mm_unpackhi_epi8(R, G);
      const __m128i b_lo = _mm_unpacklo_epi8(B, zero), b_hi = _mm_unpackhi_epi8(B, zero);
      alignas(16) u32 words[16];  // R | G << 8 | B << 16 per pixel
      _mm_store_si128(reinterpret_cast<__m128i*>(words + 0), _mm_unpacklo_epi16(rg_lo, b_lo));
      _mm_store_si128(reinterpret_cast<__m128i*>(words + 4), _mm_unpackhi_epi16(rg_lo, b_lo));
      _mm_store_si128(reinterpret_cast<__m128i*>(words + 8), _mm_unpacklo_epi16(rg_hi, b_hi));
      _mm_store_si128(reinterpret_cast<__m128i*>(words + 12), _mm_unpackhi_epi16(rg_hi, b_hi));
      // Overlapping 4-byte stores 3 bytes apart; the buffer has a spare word for the last one.
      u8* p = mdec.pixels + r * 48;
      for (int i = 0; i < 16; ++i) std::memcpy(p + i * 3, &words[i], 4);
    } else {
      const __m128i k255 = _mm_set1_epi16(255), zero = _mm_setzero_si128();
      for (int half = 0; half < 2; ++half) {
        const __m128i rr = _mm_srli_epi16(_mm_max_epi16(_mm_min_epi16(r16[half], k255), zero), 3);
        const __m128i gg = _mm_srli_epi16(_mm_max_epi16(_mm_min_epi16(g16[half], k255), zero), 3);
        const __m128i bb = _mm_srli_epi16(_mm_max_epi16(_mm_min_epi16(b16[half], k255), zero), 3);
        const __m128i px =
            _mm_or_si128(_mm_or_si128(rr, _mm_slli_epi16(gg, 5)), _mm_or_si128(_mm_slli_epi16(bb, 10), stp));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mdec.pixels + r * 32 + half * 16), px);
      }
    }
  }
  mdec.out_length = rgb24 ? MDEC_MACROBLOCK_BYTES_24 : MDEC_MACROBLOCK_BYTES_15;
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
    if (fn) psx_callee<void()>(fn)();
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
