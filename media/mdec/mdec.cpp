#include "media/mdec/mdec.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <cstring>

#include "media/mdec/mdec_tables.h"
#include "media/mdec/rgb24_pack.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bios/libc_replacements.h"
#include "runtime/core/simd_level.h"
#include "runtime/memory/psx_memory.h"

MdecState mdec;

namespace {

inline int signed10(u16 code) { return static_cast<s16>(code << 6) >> 6; }

// The console's inverse DCT in its own fixed point. The coefficients come with four more
// fraction bits (x 16, see the dequantisation); each of the two passes sums the products with
// the 13-bit basis K[u][x] = scale table >> 3 and rounds as (sum + 0x4000) >> 15. The first pass
// runs down the columns (over the first index of the coefficients), the second along the rows;
// the result wraps to 9 bits and is then clamped to a signed byte.
// The basis is even in x for even u and, for odd u, K[u][7 - x] = -K[u][x] - 1 (the table is
// rounded down), so output 7 - x is E - O - S where output x is E + O (E and O the sums over
// the even and the odd u, S the sum of the odd coefficients): half the products give all eight
// outputs, exactly. The sums are pairs of 16-bit products, which is what pmaddwd does.
struct IdctBasis {
  s16 k[8][8];
  // First pass, output x < 4: (K[0][x], K[2][x]), (K[4][x], K[6][x]), (K[1][x], K[3][x]) and
  // (K[5][x], K[7][x]) in every lane pair.
  __m128i by_x[4][4];
  // Second pass: the same four pairs for x = 0..3 in the four lanes, and the two odd pairs for
  // outputs 7 - x (so that output 7 - x is E plus their sum).
  __m128i across[4];
  __m128i across_back[2];
  IdctBasis() {
    for (int u = 0; u < 8; ++u)
      for (int x = 0; x < 8; ++x) k[u][x] = static_cast<s16>(mdec_scale_table[u][x] >> 3);
    static const int first[4] = {0, 4, 1, 5};  // the pairs (u, u + 2)
    auto pair = [&](int p, int x) {
      const int u = first[p];
      return static_cast<int>(static_cast<u16>(k[u][x]) | static_cast<u32>(static_cast<u16>(k[u + 2][x])) << 16);
    };
    for (int p = 0; p < 4; ++p) {
      for (int x = 0; x < 4; ++x) by_x[x][p] = _mm_set1_epi32(pair(p, x));
      across[p] = _mm_setr_epi32(pair(p, 0), pair(p, 1), pair(p, 2), pair(p, 3));
    }
    for (int p = 2; p < 4; ++p) across_back[p - 2] = _mm_setr_epi32(pair(p, 7), pair(p, 6), pair(p, 5), pair(p, 4));
  }
};
const IdctBasis basis;

constexpr int kIdctShift = 15;
constexpr s32 kIdctRound = 1 << (kIdctShift - 1);
inline s32 idct_round(s32 sum) { return (sum + kIdctRound) >> kIdctShift; }
// An output of the transform as the decoder hands it on: its low 9 bits as a signed number,
// clamped to a signed byte.
inline s32 wrap9_clamp8(s32 v) {
  v = static_cast<s32>(static_cast<u32>(v) << 23) >> 23;
  return v < -128 ? -128 : v > 127 ? 127 : v;
}
inline __m128i wrap9_clamp8(__m128i v) {
  v = _mm_srai_epi16(_mm_slli_epi16(v, 7), 7);
  return _mm_max_epi16(_mm_min_epi16(v, _mm_set1_epi16(127)), _mm_set1_epi16(-128));
}

// A block whose only coefficient is its DC (x 16): every pixel alike.
void flat_block(s32 dc, s16 out[64]) {
  const s32 k = basis.k[0][0];
  const __m128i v = _mm_set1_epi16(static_cast<s16>(wrap9_clamp8(idct_round(idct_round(dc * k) * k))));
  for (int i = 0; i < 64; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
}

inline __m128i row_of(const s16* c, int u) { return _mm_load_si128(reinterpret_cast<const __m128i*>(c + 8 * u)); }

// kAllRows: rows 4-7 of the coefficients may hold something (else they are all zero);
// kAllColumns: the same for columns 4-7. Most blocks of a movie keep to rows and columns 0-3:
// the products of the zero quarters are left out, which changes no sum.
template <bool kAllRows, bool kAllColumns>
void idct(const s16 c[64], s16 out[64]) {
  const __m128i round = _mm_set1_epi32(kIdctRound), ones = _mm_set1_epi16(1), zero = _mm_setzero_si128();
  // The row pairs (0, 2), (4, 6), (1, 3), (5, 7), interleaved, for columns 0-3 and 4-7.
  static constexpr int pair_first[4] = {0, 4, 1, 5};
  constexpr int kStep = kAllRows ? 1 : 2;  // without rows 4-7, only the pairs 0 and 2
  __m128i lo[4], hi[4];
  for (int p = 0; p < 4; p += kStep) {
    const __m128i a = row_of(c, pair_first[p]), b = row_of(c, pair_first[p] + 2);
    lo[p] = _mm_unpacklo_epi16(a, b);
    if (kAllColumns) hi[p] = _mm_unpackhi_epi16(a, b);
  }
  __m128i s_lo = _mm_madd_epi16(lo[2], ones), s_hi = zero;  // the odd rows' sum, for outputs 4-7
  if (kAllRows) s_lo = _mm_add_epi32(s_lo, _mm_madd_epi16(lo[3], ones));
  if (kAllColumns) {
    s_hi = _mm_madd_epi16(hi[2], ones);
    if (kAllRows) s_hi = _mm_add_epi32(s_hi, _mm_madd_epi16(hi[3], ones));
  }
  // w[x], lane y: the first pass's result for output x of column y.
  __m128i w[8];
  for (int x = 0; x < 4; ++x) {
    auto sums = [&](const __m128i* half, __m128i& e, __m128i& o) {
      e = _mm_add_epi32(round, _mm_madd_epi16(half[0], basis.by_x[x][0]));
      o = _mm_madd_epi16(half[2], basis.by_x[x][2]);
      if (kAllRows) {
        e = _mm_add_epi32(e, _mm_madd_epi16(half[1], basis.by_x[x][1]));
        o = _mm_add_epi32(o, _mm_madd_epi16(half[3], basis.by_x[x][3]));
      }
    };
    __m128i e_lo, o_lo, e_hi, o_hi;
    sums(lo, e_lo, o_lo);
    const __m128i front_lo = _mm_srai_epi32(_mm_add_epi32(e_lo, o_lo), kIdctShift);
    const __m128i back_lo = _mm_srai_epi32(_mm_sub_epi32(_mm_sub_epi32(e_lo, o_lo), s_lo), kIdctShift);
    if (kAllColumns) {
      sums(hi, e_hi, o_hi);
      w[x] = _mm_packs_epi32(front_lo, _mm_srai_epi32(_mm_add_epi32(e_hi, o_hi), kIdctShift));
      w[7 - x] = _mm_packs_epi32(back_lo, _mm_srai_epi32(_mm_sub_epi32(_mm_sub_epi32(e_hi, o_hi), s_hi), kIdctShift));
    } else {
      // Columns 4-7 give (0 + 0x4000) >> 15 = 0.
      w[x] = _mm_packs_epi32(front_lo, zero);
      w[7 - x] = _mm_packs_epi32(back_lo, zero);
    }
  }
  // Second pass: row y of the picture from w[y], whose lanes run over the first pass's rows
  // (the columns of the coefficients), taken in the pairs (0, 2), (4, 6), (1, 3), (5, 7).
  for (int y = 0; y < 8; ++y) {
    __m128i e, o, o_back;
    if (kAllColumns) {
      __m128i v = _mm_shufflelo_epi16(w[y], _MM_SHUFFLE(3, 1, 2, 0));
      v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
      v = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));  // lanes 0, 2, 4, 6, 1, 3, 5, 7
      const __m128i b13 = _mm_shuffle_epi32(v, 0xAA), b57 = _mm_shuffle_epi32(v, 0xFF);
      e = _mm_add_epi32(round, _mm_madd_epi16(_mm_shuffle_epi32(v, 0x00), basis.across[0]));
      e = _mm_add_epi32(e, _mm_madd_epi16(_mm_shuffle_epi32(v, 0x55), basis.across[1]));
      o = _mm_add_epi32(_mm_madd_epi16(b13, basis.across[2]), _mm_madd_epi16(b57, basis.across[3]));
      o_back = _mm_add_epi32(_mm_madd_epi16(b13, basis.across_back[0]), _mm_madd_epi16(b57, basis.across_back[1]));
    } else {
      const __m128i v = _mm_shufflelo_epi16(w[y], _MM_SHUFFLE(3, 1, 2, 0));  // lanes 0, 2, 1, 3
      const __m128i b13 = _mm_shuffle_epi32(v, 0x55);
      e = _mm_add_epi32(round, _mm_madd_epi16(_mm_shuffle_epi32(v, 0x00), basis.across[0]));
      o = _mm_madd_epi16(b13, basis.across[2]);
      o_back = _mm_madd_epi16(b13, basis.across_back[0]);
    }
    const __m128i low = _mm_add_epi32(e, o);
    // Outputs 7, 6, 5, 4 -> 4, 5, 6, 7.
    const __m128i high = _mm_shuffle_epi32(_mm_add_epi32(e, o_back), _MM_SHUFFLE(0, 1, 2, 3));
    // The sums of the second pass stay within 16 bits after the shift (the first pass's
    // outputs are at most 11,585 in size), so the pack saturates nothing before the wrap.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * y),
                     wrap9_clamp8(_mm_packs_epi32(_mm_srai_epi32(low, kIdctShift), _mm_srai_epi32(high, kIdctShift))));
  }
}

// The same transform with AVX2, both halves of the block at once. First pass: the low half of
// a register holds columns 0-3, the high half columns 4-7; the outputs x and 7 - x come out as
// one register (w[x] low, w[7 - x] high). Second pass: rows x and 7 - x side by side in the two
// halves, the same steps as above on each half.
ZEPT_AVX2 inline __m256i wrap9_clamp8(__m256i v) {
  v = _mm256_srai_epi16(_mm256_slli_epi16(v, 7), 7);
  return _mm256_max_epi16(_mm256_min_epi16(v, _mm256_set1_epi16(127)), _mm256_set1_epi16(-128));
}
// Rows u and u + 2 of the coefficients interleaved (columns 0-3 low, 4-7 high), from the
// registers holding rows u - u % 2 .. + 1 and those two rows further on.
ZEPT_AVX2 inline __m256i row_pair_of(__m256i rows_from_u, __m256i rows_from_u_2, bool odd) {
  const __m256i a = odd ? _mm256_permute4x64_epi64(rows_from_u, _MM_SHUFFLE(3, 3, 2, 2))
                        : _mm256_permute4x64_epi64(rows_from_u, _MM_SHUFFLE(1, 1, 0, 0));
  const __m256i b = odd ? _mm256_permute4x64_epi64(rows_from_u_2, _MM_SHUFFLE(3, 3, 2, 2))
                        : _mm256_permute4x64_epi64(rows_from_u_2, _MM_SHUFFLE(1, 1, 0, 0));
  return _mm256_unpacklo_epi16(a, b);
}
ZEPT_AVX2 inline __m256i both_halves(const __m128i& v) { return _mm256_broadcastsi128_si256(v); }

// two_rows[k]: rows 2k and 2k + 1 of the coefficients (k < 2 without rows 4-7).
template <bool kAllRows, bool kAllColumns>
ZEPT_AVX2 void idct_avx2(const __m256i (&two_rows)[4], s16 out[64]) {
  const __m256i round = _mm256_set1_epi32(kIdctRound), ones = _mm256_set1_epi16(1);
  // The pairs (0, 2), (4, 6), (1, 3), (5, 7).
  __m256i rows[4];
  rows[0] = row_pair_of(two_rows[0], two_rows[1], false);
  rows[2] = row_pair_of(two_rows[0], two_rows[1], true);
  if (kAllRows) {
    rows[1] = row_pair_of(two_rows[2], two_rows[3], false);
    rows[3] = row_pair_of(two_rows[2], two_rows[3], true);
  }
  __m256i s = _mm256_madd_epi16(rows[2], ones);
  if (kAllRows) s = _mm256_add_epi32(s, _mm256_madd_epi16(rows[3], ones));
  __m256i w[4];  // w[x] low, w[7 - x] high
  for (int x = 0; x < 4; ++x) {
    __m256i e = _mm256_add_epi32(round, _mm256_madd_epi16(rows[0], both_halves(basis.by_x[x][0])));
    __m256i o = _mm256_madd_epi16(rows[2], both_halves(basis.by_x[x][2]));
    if (kAllRows) {
      e = _mm256_add_epi32(e, _mm256_madd_epi16(rows[1], both_halves(basis.by_x[x][1])));
      o = _mm256_add_epi32(o, _mm256_madd_epi16(rows[3], both_halves(basis.by_x[x][3])));
    }
    const __m256i front = _mm256_srai_epi32(_mm256_add_epi32(e, o), kIdctShift);
    const __m256i back = _mm256_srai_epi32(_mm256_sub_epi32(_mm256_sub_epi32(e, o), s), kIdctShift);
    // (front 0-3, back 0-3 | front 4-7, back 4-7) -> (front 0-7 | back 0-7).
    w[x] = _mm256_permute4x64_epi64(_mm256_packs_epi32(front, back), _MM_SHUFFLE(3, 1, 2, 0));
  }
  const __m256i across0 = both_halves(basis.across[0]), across2 = both_halves(basis.across[2]);
  const __m256i back2 = both_halves(basis.across_back[0]);
  for (int x = 0; x < 4; ++x) {
    __m256i e, o, o_back;
    if (kAllColumns) {
      __m256i v = _mm256_shufflelo_epi16(w[x], _MM_SHUFFLE(3, 1, 2, 0));
      v = _mm256_shufflehi_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
      v = _mm256_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));
      const __m256i b13 = _mm256_shuffle_epi32(v, 0xAA), b57 = _mm256_shuffle_epi32(v, 0xFF);
      e = _mm256_add_epi32(round, _mm256_madd_epi16(_mm256_shuffle_epi32(v, 0x00), across0));
      e = _mm256_add_epi32(e, _mm256_madd_epi16(_mm256_shuffle_epi32(v, 0x55), both_halves(basis.across[1])));
      o = _mm256_add_epi32(_mm256_madd_epi16(b13, across2), _mm256_madd_epi16(b57, both_halves(basis.across[3])));
      o_back = _mm256_add_epi32(_mm256_madd_epi16(b13, back2),
                                _mm256_madd_epi16(b57, both_halves(basis.across_back[1])));
    } else {
      const __m256i v = _mm256_shufflelo_epi16(w[x], _MM_SHUFFLE(3, 1, 2, 0));
      const __m256i b13 = _mm256_shuffle_epi32(v, 0x55);
      e = _mm256_add_epi32(round, _mm256_madd_epi16(_mm256_shuffle_epi32(v, 0x00), across0));
      o = _mm256_madd_epi16(b13, across2);
      o_back = _mm256_madd_epi16(b13, back2);
    }
    const __m256i low = _mm256_add_epi32(e, o);
    const __m256i high = _mm256_shuffle_epi32(_mm256_add_epi32(e, o_back), _MM_SHUFFLE(0, 1, 2, 3));
    const __m256i rows_out =
        wrap9_clamp8(_mm256_packs_epi32(_mm256_srai_epi32(low, kIdctShift), _mm256_srai_epi32(high, kIdctShift)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * x), _mm256_castsi256_si128(rows_out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * (7 - x)), _mm256_extracti128_si256(rows_out, 1));
  }
}

// What a coefficient's scan position marks in the block: MARK_AC for every coefficient after the
// DC, MARK_ROWS_4_7 / MARK_COLUMNS_4_7 for one in rows / columns 4-7.
constexpr u32 MARK_AC = 1u << 8, MARK_ROWS_4_7 = 1u << 9, MARK_COLUMNS_4_7 = 1u << 10;
// Where a scan position past the last coefficient writes: a slot beyond the block's 64.
constexpr int SPARE_SLOT = 64;

// For each scan position: the marks in bits 8-10 and the position in row-major order in bits
// 0-6. A code's run can take the scan up to position 62 + 64: those positions past 63 write the
// spare slot, unmarked.
struct ScanEntries {
  s32 entry[128];
  ScanEntries() {
    for (int pos = 0; pos < 128; ++pos) {
      if (pos > 63) {
        entry[pos] = SPARE_SLOT;
        continue;
      }
      const int p = mdec_zigzag[pos];
      const u32 marks = (pos ? MARK_AC : 0) | (p >= 32 ? MARK_ROWS_4_7 : 0) | ((p & 7) >= 4 ? MARK_COLUMNS_4_7 : 0);
      entry[pos] = static_cast<s32>(marks | static_cast<u32>(p));
    }
  }
};
const ScanEntries scan;

// The quantisation steps of a block with quantiser scale q, in row-major order: q x matrix for
// the AC coefficients, and 16 for the DC, whose value x 16 / 8 is the DC value x 2 (its matrix
// entry); kept for the last q (a movie frame has one q for all its blocks).
struct QuantSteps {
  int q = -1;
  alignas(32) s16 step[64];
  void set(int scale) {
    q = scale;
    for (int p = 0; p < 64; ++p) step[p] = static_cast<s16>(p ? scale * mdec_quant[p] : 16);  // at most 63 x 83
  }
};
QuantSteps quant_steps;

// A dequantised coefficient t with the transform's four more fraction bits: t x 16, less 8 in
// size (a bias of half a step toward zero), clamped to -0x4000 .. 0x3FFF.
inline s32 with_fraction(s32 t) {
  s32 v = t * 16 - (t > 0 ? 8 : 0) + (t < 0 ? 8 : 0);
  return v < -0x4000 ? -0x4000 : v > 0x3FFF ? 0x3FFF : v;
}

// The same for eight levels at once, from level x step: t = level x step / 8 rounded down, then
// with its fraction. A t beyond +-1025 gives the clamp's value, as +-1025 does, so t is first
// limited to that, and all that follows fits 16 bits.
inline __m128i with_fraction(__m128i level, __m128i step) {
  const __m128i low = _mm_mullo_epi16(level, step), high = _mm_mulhi_epi16(level, step);
  const __m128i t32_lo = _mm_srai_epi32(_mm_unpacklo_epi16(low, high), 3);
  const __m128i t32_hi = _mm_srai_epi32(_mm_unpackhi_epi16(low, high), 3);
  const __m128i t = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(t32_lo, t32_hi), _mm_set1_epi16(-1025)),
                                  _mm_set1_epi16(1025));
  const __m128i zero = _mm_setzero_si128();
  // 16 t, less 8 where t > 0 (the compare gives -1), plus 8 where t < 0.
  __m128i v = _mm_add_epi16(_mm_slli_epi16(t, 4), _mm_slli_epi16(_mm_cmpgt_epi16(t, zero), 3));
  v = _mm_sub_epi16(v, _mm_slli_epi16(_mm_cmpgt_epi16(zero, t), 3));
  return _mm_max_epi16(_mm_min_epi16(v, _mm_set1_epi16(0x3FFF)), _mm_set1_epi16(-0x4000));
}
ZEPT_AVX2 inline __m256i with_fraction(__m256i level, __m256i step) {
  const __m256i low = _mm256_mullo_epi16(level, step), high = _mm256_mulhi_epi16(level, step);
  const __m256i t32_lo = _mm256_srai_epi32(_mm256_unpacklo_epi16(low, high), 3);
  const __m256i t32_hi = _mm256_srai_epi32(_mm256_unpackhi_epi16(low, high), 3);
  const __m256i t = _mm256_min_epi16(_mm256_max_epi16(_mm256_packs_epi32(t32_lo, t32_hi), _mm256_set1_epi16(-1025)),
                                     _mm256_set1_epi16(1025));
  const __m256i zero = _mm256_setzero_si256();
  __m256i v = _mm256_add_epi16(_mm256_slli_epi16(t, 4), _mm256_slli_epi16(_mm256_cmpgt_epi16(t, zero), 3));
  v = _mm256_sub_epi16(v, _mm256_slli_epi16(_mm256_cmpgt_epi16(zero, t), 3));
  return _mm256_max_epi16(_mm256_min_epi16(v, _mm256_set1_epi16(0x3FFF)), _mm256_set1_epi16(-0x4000));
}

// A block's AC codes from `read` on, each level placed at its position in `c` and the marks of
// its position added to `used`; gives where the next block begins. The block ends at the end
// code, at a run past the last coefficient (that code dropped), or once the scan has reached the
// last coefficient. kCheckEnd: the stream may end first.
template <bool kCheckEnd>
const u16* place_levels(const u16* read, const u16* end, s16* c, u32& used) {
  const s32* const entry = scan.entry;
  u32 marks = 0;
  for (int pos = 0; !kCheckEnd || read < end;) {
    const u32 code = *read++;
    pos += static_cast<int>(code >> 10) + 1;  // the end code's run is 63: it always lands past the last
    const s32 e = entry[pos];
    marks |= static_cast<u32>(e);
    c[e & 0x7F] = static_cast<s16>(static_cast<s32>(code << 22) >> 22);
    if (pos >= 63) break;
  }
  used = marks;
  return read;
}

// The block's levels (rows 0-3, or all eight) dequantised in place, then transformed.
template <bool kAllRows, bool kAllColumns>
void dequantise_idct(s16 c[64], s16 out[64]) {
  __m128i* const rows = reinterpret_cast<__m128i*>(c);
  const __m128i* const steps = reinterpret_cast<const __m128i*>(quant_steps.step);
  for (int r = 0; r < (kAllRows ? 8 : 4); ++r)
    _mm_store_si128(rows + r, with_fraction(_mm_load_si128(rows + r), _mm_load_si128(steps + r)));
  idct<kAllRows, kAllColumns>(c, out);
}
// With AVX2 the dequantised rows go to the transform in registers.
template <bool kAllRows, bool kAllColumns>
ZEPT_AVX2 void dequantise_idct_avx2(const s16 c[64], s16 out[64]) {
  const __m256i* const rows = reinterpret_cast<const __m256i*>(c);
  const __m256i* const steps = reinterpret_cast<const __m256i*>(quant_steps.step);
  __m256i two_rows[4];
  for (int r = 0; r < (kAllRows ? 4 : 2); ++r)
    two_rows[r] = with_fraction(_mm256_load_si256(rows + r), _mm256_load_si256(steps + r));
  idct_avx2<kAllRows, kAllColumns>(two_rows, out);
}

}  // namespace

void mdec_decode_block(s16 out[64]) {
  const u16* read = psx_ptr<const u16>(mdec.read);
  const u16* const end = psx_ptr<const u16>(mdec.end);
  while (read < end && *read == MDEC_END_OF_BLOCK) ++read;
  if (read >= end) {
    // The stream has ended: a block of DC -1024 alone.
    mdec.read = psx_addr(read);
    flat_block(with_fraction(-1024 * mdec_quant[0]), out);
    return;
  }
  const u16 dc = *read++;
  const int q = dc >> 10;
  if (q != quant_steps.q) quant_steps.set(q);
  // The levels by position as the codes give them (dequantised once the block's codes are read).
  alignas(32) s16 c[SPARE_SLOT + 16];
  const __m128i zero = _mm_setzero_si128();
  __m128i* const rows = reinterpret_cast<__m128i*>(c);
  _mm_store_si128(rows + 0, zero);
  _mm_store_si128(rows + 1, zero);
  _mm_store_si128(rows + 2, zero);
  _mm_store_si128(rows + 3, zero);
  _mm_store_si128(rows + 4, zero);
  _mm_store_si128(rows + 5, zero);
  _mm_store_si128(rows + 6, zero);
  _mm_store_si128(rows + 7, zero);
  c[0] = static_cast<s16>(signed10(dc));
  u32 used = 0;  // the marks of the coefficients set
  // At most 63 codes follow the DC: with as many left, the loop needs no look at the end.
  read = end - read >= 63 ? place_levels<false>(read, end, c, used) : place_levels<true>(read, end, c, used);
  mdec.read = psx_addr(read);
  if ((used & MARK_AC) == 0) {
    flat_block(with_fraction(c[0] * mdec_quant[0]), out);  // nothing beyond the DC
    return;
  }
  const u32 shape = used & (MARK_ROWS_4_7 | MARK_COLUMNS_4_7);
  if (simd_avx2()) {
    switch (shape) {
      case 0: dequantise_idct_avx2<false, false>(c, out); break;
      case MARK_ROWS_4_7: dequantise_idct_avx2<true, false>(c, out); break;
      case MARK_COLUMNS_4_7: dequantise_idct_avx2<false, true>(c, out); break;
      default: dequantise_idct_avx2<true, true>(c, out); break;
    }
    return;
  }
  switch (shape) {
    case 0: dequantise_idct<false, false>(c, out); break;
    case MARK_ROWS_4_7: dequantise_idct<true, false>(c, out); break;
    case MARK_COLUMNS_4_7: dequantise_idct<false, true>(c, out); break;
    default: dequantise_idct<true, true>(c, out); break;
  }
}

void mdec_decode_macroblock(u8* to) {
  alignas(16) s16 blocks[6][64];  // Cr, Cb, Y0 .. Y3
  for (auto& b : blocks) mdec_decode_block(b);
  mdec_macroblock_pixels(blocks, to);
}

namespace {

// The colour conversion below with AVX2: sixteen chroma samples a step for the terms, and two
// rows of pixels at once (the rows 2k and 2k + 1 share their chroma row; each block's row pair
// is 16 consecutive values).
ZEPT_AVX2 void macroblock_pixels_avx2(const s16 (*blocks)[64], u8* to) {
  alignas(32) s16 term_r[64], term_g[64], term_b[64];
  const __m256i kR = _mm256_set1_epi32(359 | 0x80 << 16), kB = _mm256_set1_epi32(454 | 0x80 << 16);
  const __m256i kGCb = _mm256_set1_epi32(static_cast<s32>(static_cast<u16>(-88))),
                kGCr = _mm256_set1_epi32(static_cast<s32>(static_cast<u32>(static_cast<u16>(-183)) << 16));
  const __m256i one = _mm256_set1_epi16(1), mask_cb = _mm256_set1_epi32(~0x1F), mask_cr = _mm256_set1_epi32(~7),
                half = _mm256_set1_epi32(0x80);
  for (int i = 0; i < 64; i += 16) {
    const __m256i cr16 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blocks[0] + i));
    const __m256i cb16 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blocks[1] + i));
    // The unpacks and packs work within each half, so the packs give the samples in order.
    const __m256i r0 = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(cr16, one), kR), 8);
    const __m256i r1 = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(cr16, one), kR), 8);
    const __m256i b0 = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(cb16, one), kB), 8);
    const __m256i b1 = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(cb16, one), kB), 8);
    const __m256i cbcr0 = _mm256_unpacklo_epi16(cb16, cr16), cbcr1 = _mm256_unpackhi_epi16(cb16, cr16);
    const __m256i g0 = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_add_epi32(_mm256_and_si256(_mm256_madd_epi16(cbcr0, kGCb), mask_cb),
                                          _mm256_and_si256(_mm256_madd_epi16(cbcr0, kGCr), mask_cr)),
                         half),
        8);
    const __m256i g1 = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_add_epi32(_mm256_and_si256(_mm256_madd_epi16(cbcr1, kGCb), mask_cb),
                                          _mm256_and_si256(_mm256_madd_epi16(cbcr1, kGCr), mask_cr)),
                         half),
        8);
    _mm256_store_si256(reinterpret_cast<__m256i*>(term_r + i), _mm256_packs_epi32(r0, r1));
    _mm256_store_si256(reinterpret_cast<__m256i*>(term_g + i), _mm256_packs_epi32(g0, g1));
    _mm256_store_si256(reinterpret_cast<__m256i*>(term_b + i), _mm256_packs_epi32(b0, b1));
  }
  const bool rgb24 = mdec.rgb24;
  const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80)), zero = _mm256_setzero_si256();
  const __m256i four = _mm256_set1_epi8(4), most = _mm256_set1_epi8(31);
  const __m256i stp = _mm256_set1_epi16(mdec.stp ? static_cast<s16>(0x8000) : 0);
  for (int row = 0; row < 16; row += 2) {
    const s16* y = blocks[2 + (row >> 3) * 2] + (row & 7) * 8;
    const int c = (row >> 1) * 8;
    const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
    const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + 64));
    __m256i rgb[3];
    const s16* terms[3] = {term_r + c, term_g + c, term_b + c};
    for (int k = 0; k < 3; ++k) {
      const __m256i t = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(terms[k])));
      const __m256i left = _mm256_srai_epi16(_mm256_slli_epi16(_mm256_add_epi16(y0, _mm256_unpacklo_epi16(t, t)), 7), 7);
      const __m256i right = _mm256_srai_epi16(_mm256_slli_epi16(_mm256_add_epi16(y1, _mm256_unpackhi_epi16(t, t)), 7), 7);
      rgb[k] = _mm256_xor_si256(_mm256_packs_epi16(left, right), flip);
    }
    if (rgb24) {
      rgb24_store_32(to + row * 48, rgb[0], rgb[1], rgb[2]);
    } else {
      __m256i five[3];
      for (int k = 0; k < 3; ++k)
        five[k] = _mm256_and_si256(_mm256_srli_epi16(_mm256_adds_epu8(rgb[k], four), 3), most);
      five[2] = _mm256_slli_epi16(five[2], 2);
      __m256i px[2];
      for (int h = 0; h < 2; ++h) {
        const __m256i rb = h ? _mm256_unpackhi_epi8(five[0], five[2]) : _mm256_unpacklo_epi8(five[0], five[2]);
        const __m256i g = h ? _mm256_unpackhi_epi8(five[1], zero) : _mm256_unpacklo_epi8(five[1], zero);
        px[h] = _mm256_or_si256(_mm256_or_si256(rb, _mm256_slli_epi16(g, 5)), stp);
      }
      // px[0]: pixels 0-7 of both rows, px[1]: pixels 8-15.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + row * 32), _mm256_permute2x128_si256(px[0], px[1], 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + row * 32 + 32), _mm256_permute2x128_si256(px[0], px[1], 0x31));
    }
  }
  mdec.out_length = rgb24 ? MDEC_MACROBLOCK_BYTES_24 : MDEC_MACROBLOCK_BYTES_15;
  mdec.out_pos = 0;
}

}  // namespace

void mdec_macroblock_pixels(const s16 (*blocks)[64], u8* to) {
  if (simd_avx2()) {
    macroblock_pixels_avx2(blocks, to);
    return;
  }
  // The chroma terms of each chroma sample, shared by its 2 x 2 pixels, in the console's
  // integer form: R = Y + (359 Cr + 0x80) >> 8, G = Y + (((-88 Cb) & ~0x1F) + ((-183 Cr) & ~7)
  // + 0x80) >> 8, B = Y + (454 Cb + 0x80) >> 8. The products are pairs of 16-bit values
  // (a component and 1, or Cb and Cr) with pmaddwd.
  alignas(16) s16 term_r[64], term_g[64], term_b[64];
  const __m128i kR = _mm_set1_epi32(359 | 0x80 << 16), kB = _mm_set1_epi32(454 | 0x80 << 16);
  const __m128i kGCb = _mm_set1_epi32(static_cast<s32>(static_cast<u16>(-88))),
                kGCr = _mm_set1_epi32(static_cast<s32>(static_cast<u32>(static_cast<u16>(-183)) << 16));
  const __m128i one = _mm_set1_epi16(1), mask_cb = _mm_set1_epi32(~0x1F), mask_cr = _mm_set1_epi32(~7),
                half = _mm_set1_epi32(0x80);
  for (int i = 0; i < 64; i += 8) {
    const __m128i cr16 = _mm_load_si128(reinterpret_cast<const __m128i*>(blocks[0] + i));
    const __m128i cb16 = _mm_load_si128(reinterpret_cast<const __m128i*>(blocks[1] + i));
    __m128i r[2], g[2], b[2];
    for (int h = 0; h < 2; ++h) {
      const __m128i cr1 = h ? _mm_unpackhi_epi16(cr16, one) : _mm_unpacklo_epi16(cr16, one);
      const __m128i cb1 = h ? _mm_unpackhi_epi16(cb16, one) : _mm_unpacklo_epi16(cb16, one);
      const __m128i cbcr = h ? _mm_unpackhi_epi16(cb16, cr16) : _mm_unpacklo_epi16(cb16, cr16);
      r[h] = _mm_srai_epi32(_mm_madd_epi16(cr1, kR), 8);
      b[h] = _mm_srai_epi32(_mm_madd_epi16(cb1, kB), 8);
      const __m128i gcb = _mm_and_si128(_mm_madd_epi16(cbcr, kGCb), mask_cb);
      const __m128i gcr = _mm_and_si128(_mm_madd_epi16(cbcr, kGCr), mask_cr);
      g[h] = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(gcb, gcr), half), 8);
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(term_r + i), _mm_packs_epi32(r[0], r[1]));
    _mm_store_si128(reinterpret_cast<__m128i*>(term_g + i), _mm_packs_epi32(g[0], g[1]));
    _mm_store_si128(reinterpret_cast<__m128i*>(term_b + i), _mm_packs_epi32(b[0], b[1]));
  }
  const bool rgb24 = mdec.rgb24;
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80)), zero = _mm_setzero_si128();
  const __m128i four = _mm_set1_epi8(4), most = _mm_set1_epi8(31);
  const __m128i stp = _mm_set1_epi16(mdec.stp ? static_cast<s16>(0x8000) : 0);
  for (int row = 0; row < 16; ++row) {
    // Pixels 0-7 of a row come from the left luminance block, 8-15 from the right one; each
    // chroma sample covers two pixels of the row.
    const s16* y = blocks[2 + (row >> 3) * 2] + (row & 7) * 8;
    const int c = (row >> 1) * 8;
    const __m128i tr = _mm_load_si128(reinterpret_cast<const __m128i*>(term_r + c));
    const __m128i tg = _mm_load_si128(reinterpret_cast<const __m128i*>(term_g + c));
    const __m128i tb = _mm_load_si128(reinterpret_cast<const __m128i*>(term_b + c));
    const __m128i y0 = _mm_load_si128(reinterpret_cast<const __m128i*>(y));
    const __m128i y1 = _mm_load_si128(reinterpret_cast<const __m128i*>(y + 64));
    // The sum wraps to 9 bits; then below -128 -> 0, above 127 -> 255, else + 128: a signed
    // saturation to 8 bits, then the top bit flipped.
    auto component = [&](__m128i t) {
      auto wrap9 = [](__m128i v) { return _mm_srai_epi16(_mm_slli_epi16(v, 7), 7); };
      const __m128i left = wrap9(_mm_add_epi16(y0, _mm_unpacklo_epi16(t, t)));
      const __m128i right = wrap9(_mm_add_epi16(y1, _mm_unpackhi_epi16(t, t)));
      return _mm_xor_si128(_mm_packs_epi16(left, right), flip);
    };
    const __m128i R = component(tr), G = component(tg), B = component(tb);
    if (rgb24) {
      rgb24_store_16(to + row * 48, R, G, B);
    } else {
      // Each 8-bit component rounded to five bits: (v + 4) >> 3, at most 31, which is the
      // byte sum saturated at 255, shifted (the bits a 16-bit shift brings down from the next
      // byte masked off). B x 4 still fits its byte: R | B << 10 is the bytes R, B x 4.
      auto five = [&](__m128i v8) { return _mm_and_si128(_mm_srli_epi16(_mm_adds_epu8(v8, four), 3), most); };
      const __m128i r5 = five(R), g5 = five(G), b5 = _mm_slli_epi16(five(B), 2);
      for (int half = 0; half < 2; ++half) {
        const __m128i rb = half ? _mm_unpackhi_epi8(r5, b5) : _mm_unpacklo_epi8(r5, b5);
        const __m128i g = half ? _mm_unpackhi_epi8(g5, zero) : _mm_unpacklo_epi8(g5, zero);
        const __m128i px = _mm_or_si128(_mm_or_si128(rb, _mm_slli_epi16(g, 5)), stp);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + row * 32 + half * 16), px);
      }
    }
  }
  mdec.out_length = rgb24 ? MDEC_MACROBLOCK_BYTES_24 : MDEC_MACROBLOCK_BYTES_15;
  mdec.out_pos = 0;
}

void DecDCTReset(s32 mode) {
  mdec.read = mdec.end = 0;
  mdec.out_length = mdec.out_pos = 0;
}
PSX_HLE(0x8009028c, "DecDCTReset", DecDCTReset);

void DecDCTin(u32 stream, s32 mode) {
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
    if (mdec.out_pos >= mdec.out_length) {
      const u32 size = mdec.rgb24 ? MDEC_MACROBLOCK_BYTES_24 : MDEC_MACROBLOCK_BYTES_15;
      if (n >= size) {
        // A whole macroblock is wanted: decoded straight into place (it leaves nothing to read).
        mdec_decode_macroblock(to);
        mdec.out_pos = mdec.out_length;
        to += size;
        n -= size;
        continue;
      }
      mdec_decode_macroblock();
    }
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
