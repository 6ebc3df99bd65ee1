#include "media/mpeg/mpeg_video_decoder.h"

#include <emmintrin.h>

#include <cstdlib>
#include <cstring>

#include "media/mpeg/mpeg_idct.h"
#include "media/mpeg/mpeg_vlc.h"
#include "runtime/log/log.h"

namespace {

constexpr int START_PICTURE = 0x00, START_SLICE_LAST = 0xAF, START_USER_DATA = 0xB2,
              START_SEQUENCE = 0xB3, START_EXTENSION = 0xB5;
constexpr u32 SEQUENCE_HEADER_BITS = 64 + 2 * 64 * 8;

struct ZigZag {
  u8 at[64];  // scan index -> row-major position
  ZigZag() {
    int i = 0;
    for (int s = 0; s < 15; ++s) {
      const int lo = s > 7 ? s - 7 : 0, hi = s < 7 ? s : 7;
      if (s & 1)
        for (int r = lo; r <= hi; ++r) at[i++] = u8(r * 8 + (s - r));
      else
        for (int r = hi; r >= lo; --r) at[i++] = u8(r * 8 + (s - r));
    }
  }
};
const ZigZag zigzag;

const u8 default_intra_matrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

const double picture_rates[16] = {0, 23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 0, 0, 0, 0, 0, 0, 0};
const double pel_aspect_ratios[14] = {1.0000, 0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                                      0.9157, 0.9815, 1.0255, 1.0695, 1.0950, 1.1575, 1.2015};
// Used for times when the stream's rate code names no rate.
constexpr double FALLBACK_PICTURE_RATE = 30.0;

bool read_sequence_header(MpegVideoDecoder* d) {
  MpegBitBuffer* b = d->buffer;
  if (!mpeg_buffer_has(b, SEQUENCE_HEADER_BITS)) return false;
  const u32 width = mpeg_bits_get(b, 12), height = mpeg_bits_get(b, 12);
  if (width == 0 || height == 0 || width > MPEG_MAX_DIMENSION || height > MPEG_MAX_DIMENSION) {
    if (!d->refused)
      log_line("mpeg: picture size %ux%u refused (at most %ux%u)", width, height, MPEG_MAX_DIMENSION,
               MPEG_MAX_DIMENSION);
    d->refused = true;
    d->start_code = -1;  // look for a later sequence header
    return false;
  }
  int aspect = int(mpeg_bits_get(b, 4)) - 1;
  if (aspect < 0) aspect = 0;
  if (aspect > 13) aspect = 13;
  d->pixel_aspect = pel_aspect_ratios[aspect];
  const u32 rate_code = mpeg_bits_get(b, 4);
  d->picture_rate = picture_rates[rate_code];
  if (d->picture_rate == 0) {
    log_line("mpeg: unknown picture rate code %u; %g pictures per second assumed", rate_code,
             FALLBACK_PICTURE_RATE);
    d->picture_rate = FALLBACK_PICTURE_RATE;
  }
  mpeg_bits_advance(b, 30);
  if (mpeg_bits_get(b, 1))
    for (int i = 0; i < 64; ++i) d->intra_matrix[zigzag.at[i]] = u8(mpeg_bits_get(b, 8));
  else
    std::memcpy(d->intra_matrix, default_intra_matrix, 64);
  if (mpeg_bits_get(b, 1))
    for (int i = 0; i < 64; ++i) d->non_intra_matrix[zigzag.at[i]] = u8(mpeg_bits_get(b, 8));
  else
    std::memset(d->non_intra_matrix, 16, 64);
  d->quantiser_matrix_scale[0] = d->quantiser_matrix_scale[1] = -1;

  d->width = width;
  d->height = height;
  d->mb_width = (width + 15) >> 4;
  d->mb_height = (height + 15) >> 4;
  d->mb_count = d->mb_width * d->mb_height;
  d->luma_width = d->mb_width * 16;
  d->luma_height = d->mb_height * 16;
  d->chroma_width = d->mb_width * 8;
  d->chroma_height = d->mb_height * 8;
  const u32 luma = d->luma_width * d->luma_height, chroma = d->chroma_width * d->chroma_height;
  const u32 frame_bytes = luma + 2 * chroma;
  d->frame_memory = static_cast<u8*>(std::calloc(3, frame_bytes));
  if (!d->frame_memory) {
    log_line("mpeg: out of memory for %ux%u pictures", width, height);
    d->start_code = -1;
    return false;
  }
  MpegFrame* frames[3] = {&d->current, &d->forward_frame, &d->backward_frame};
  for (int i = 0; i < 3; ++i) {
    MpegFrame* f = frames[i];
    u8* base = d->frame_memory + i * frame_bytes;
    f->width = width;
    f->height = height;
    f->y = {d->luma_width, d->luma_height, base};
    f->cr = {d->chroma_width, d->chroma_height, base + luma};
    f->cb = {d->chroma_width, d->chroma_height, base + luma + chroma};
  }
  d->has_header = true;
  return true;
}

// ---- motion compensation -----------------------------------------------------------------

// Rows of 8 or 16 pixels in SSE2 registers. The byte average rounds up, (a + b + 1) >> 1,
// exactly as half-pel interpolation and bidirectional averaging do.
template <int Size>
inline __m128i load_row(const u8* p) {
  if constexpr (Size == 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  else return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
template <int Size>
inline void store_row(u8* p, __m128i v) {
  if constexpr (Size == 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  else _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}
// (a + b + c + d + 2) >> 2 of four rows of bytes, in 16-bit lanes.
inline __m128i average4(__m128i a, __m128i b, __m128i c, __m128i d) {
  const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
  auto half = [&](auto unpack) {
    __m128i sum = _mm_add_epi16(unpack(a, zero), unpack(b, zero));
    sum = _mm_add_epi16(sum, _mm_add_epi16(unpack(c, zero), unpack(d, zero)));
    return _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
  };
  return _mm_packus_epi16(half([](__m128i x, __m128i z) { return _mm_unpacklo_epi8(x, z); }),
                          half([](__m128i x, __m128i z) { return _mm_unpackhi_epi8(x, z); }));
}

template <int Size, bool OddH, bool OddV, bool Average>
[[gnu::always_inline]] inline void copy_block(const u8* s, u8* d, u32 stride) {
#pragma GCC unroll 16
  for (int y = 0; y < Size; ++y, s += stride, d += stride) {
    __m128i v;
    if (OddH && OddV)
      v = average4(load_row<Size>(s), load_row<Size>(s + 1), load_row<Size>(s + stride),
                   load_row<Size>(s + stride + 1));
    else if (OddH) v = _mm_avg_epu8(load_row<Size>(s), load_row<Size>(s + 1));
    else if (OddV) v = _mm_avg_epu8(load_row<Size>(s), load_row<Size>(s + stride));
    else v = load_row<Size>(s);
    if (Average) v = _mm_avg_epu8(v, load_row<Size>(d));
    store_row<Size>(d, v);
  }
}

// `count` blocks side by side, the first read from `s + at` and written to `d`; a block whose
// source reaches outside the plane's `width` columns is left alone.
template <int Size, bool OddH, bool OddV, bool Average>
void copy_blocks(const u8* s, u8* d, u32 stride, int at, int count, int width) {
  for (int i = 0; i < count; ++i, at += Size, d += Size)
    if (at >= 0 && at + Size + int(OddH) <= width) copy_block<Size, OddH, OddV, Average>(s + at, d, stride);
}

// `count` macroblocks side by side from (x, y) on, all with the vector (h, v) in half pels.
template <int Size, bool Average>
void predict_plane(const MpegPlane& src, const MpegPlane& dst, int x, int y, int h, int v, int count) {
  const int odd_h = h & 1, odd_v = v & 1;
  const int sx = x + (h >> 1), sy = y + (v >> 1);
  // Vectors of a damaged stream may point outside the reference plane; such a macroblock's
  // prediction is skipped rather than read past the plane.
  if (sy < 0 || sy + Size + odd_v > int(src.height)) return;
  using Copy = void (*)(const u8*, u8*, u32, int, int, int);
  static constexpr Copy copies[4] = {copy_blocks<Size, false, false, Average>, copy_blocks<Size, false, true, Average>,
                                     copy_blocks<Size, true, false, Average>, copy_blocks<Size, true, true, Average>};
  const u32 stride = src.width;
  copies[odd_h * 2 + odd_v](src.bytes + sy * stride, dst.bytes + y * stride + x, stride, sx, count, int(src.width));
}

template <bool Average>
void predict_from(MpegVideoDecoder* d, const MpegFrame& ref, int h, int v, int count) {
  const int x = d->mb_col * 16, y = d->mb_row * 16;
  predict_plane<16, Average>(ref.y, d->current.y, x, y, h, v, count);
  predict_plane<8, Average>(ref.cr, d->current.cr, x >> 1, y >> 1, h / 2, v / 2, count);
  predict_plane<8, Average>(ref.cb, d->current.cb, x >> 1, y >> 1, h / 2, v / 2, count);
}

// The prediction of the current macroblock and the count - 1 after it in its row (skipped
// macroblocks keep the vectors).
void predict_macroblocks(MpegVideoDecoder* d, int count) {
  int fh = d->forward.h, fv = d->forward.v;
  if (d->forward.full_pel) fh *= 2, fv *= 2;
  if (d->picture_type == MPEG_PICTURE_B) {
    int bh = d->backward.h, bv = d->backward.v;
    if (d->backward.full_pel) bh *= 2, bv *= 2;
    if (d->mb_type & MPEG_MB_FORWARD) {
      predict_from<false>(d, d->forward_frame, fh, fv, count);
      if (d->mb_type & MPEG_MB_BACKWARD) predict_from<true>(d, d->backward_frame, bh, bv, count);
    } else {
      predict_from<false>(d, d->backward_frame, bh, bv, count);
    }
  } else {
    predict_from<false>(d, d->forward_frame, fh, fv, count);
  }
}

int decode_motion_component(MpegBitBuffer* b, int r_size, int motion) {
  const int fscale = 1 << r_size;
  int code = mpeg_vlc_read(b, mpeg_vlc_motion);
  if (code == MPEG_VLC_INVALID) code = 0;
  int delta = code;
  if (code != 0 && r_size != 0) {
    const int r = int(mpeg_bits_get(b, u32(r_size)));
    delta = (((code < 0 ? -code : code) - 1) << r_size) + r + 1;
    if (code < 0) delta = -delta;
  }
  motion += delta;
  if (motion > (fscale << 4) - 1) motion -= fscale << 5;
  else if (motion < -(fscale << 4)) motion += fscale << 5;
  return motion;
}

void decode_motion_vectors(MpegVideoDecoder* d) {
  MpegBitBuffer* b = d->buffer;
  if (d->mb_type & MPEG_MB_FORWARD) {
    d->forward.h = decode_motion_component(b, d->forward.r_size, d->forward.h);
    d->forward.v = decode_motion_component(b, d->forward.r_size, d->forward.v);
  } else if (d->picture_type == MPEG_PICTURE_P) {
    d->forward.h = d->forward.v = 0;
  }
  if (d->mb_type & MPEG_MB_BACKWARD) {
    d->backward.h = decode_motion_component(b, d->backward.r_size, d->backward.h);
    d->backward.v = decode_motion_component(b, d->backward.r_size, d->backward.v);
  }
}

// ---- blocks ------------------------------------------------------------------------------

inline void clear_levels(s16* levels) {
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < 64; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + i), zero);
}

// Stores (intra) or adds 8 rows of 8 values, each clamped to 0..255. The values come as
// saturated 16-bit lanes, which clamps to the same bytes.
template <class Row>
inline void put_block(u8* dest, u32 stride, bool intra, Row row) {
  const __m128i zero = _mm_setzero_si128();
#pragma GCC unroll 8
  for (int y = 0; y < 8; ++y, dest += stride) {
    __m128i v = row(y);
    if (!intra) v = _mm_adds_epi16(v, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dest)), zero));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dest), _mm_packus_epi16(v, zero));
  }
}

// The coefficient codes of a block from bit `index` on (up to and with its end of block), each
// level placed at its position: gives the position past the last level, or -1 when the block is
// abandoned (a code no table holds, or a run past the 64th coefficient; its levels are cleared).
// Every code with its sign is at most 17 bits: one 32-bit read serves each coefficient (an
// escape reads its run and level again after the escape code). kChecked: the reads may reach
// the end of the bytes held (bits past it read as 0); else they are known to stay inside.
template <bool kChecked>
int read_coefficients(const u8* bytes, u32 length, u32& bit_index, int n, s16* levels) {
  const MpegVlc& table = mpeg_vlc_dct_coefficient;
  u32 index = bit_index;  // in a register: the level stores could otherwise alias it
  auto peek = [&](u32 at) {
    if (kChecked) return mpeg_bits_peek25_at(bytes, length, at);
    u32 v;
    std::memcpy(&v, bytes + (at >> 3), 4);
    return __builtin_bswap32(v) << (at & 7);
  };
  constexpr u32 kShift = 32 - MPEG_DCT_SHORT_BITS;
  for (;;) {
    const u32 w = peek(index);
    int level;
    MpegDctCode code = mpeg_dct_short_codes.at[w >> kShift];
    if (code.length) {
      index += code.length;
      n += code.step;  // past 64 at the end of the block
      if (n > 64) break;
      levels[zigzag.at[n - 1]] = code.level;
      // A read holds at least 25 bits of the stream and a short code takes at most 11: a short
      // code after it is in the same read.
      code = mpeg_dct_short_codes.at[(w << code.length) >> kShift];
      if (!code.length) continue;
      index += code.length;
      n += code.step;
      level = code.level;
    } else {
      const MpegVlcEntry* e = &table.first[w >> 24];
      if (e->sub) e = &table.second[e->sub - 1][(w >> 16) & 255];
      if (e->length == 0) {
        n = -1;
        break;
      }
      u32 used = e->length;
      int run;
      if (e->value == MPEG_DCT_ESCAPE) {
        const u32 rest = peek(index + used);  // 6 + 8 + 8 bits
        run = int(rest >> 26);
        level = int((rest >> 18) & 255);
        used += 14;
        if (level == 0) level = int((rest >> 10) & 255), used += 8;
        else if (level == 128) level = int((rest >> 10) & 255) - 256, used += 8;
        else if (level > 128) level -= 256;
      } else {
        run = e->value >> 8;
        level = e->value & 255;
        if ((w << used) & 0x80000000u) level = -level;
        used += 1;
      }
      index += used;
      n += run + 1;
    }
    if (n > 64) break;
    levels[zigzag.at[n - 1]] = s16(level);
  }
  // The end of the block moved the position MPEG_DCT_END_STEP on; anything else past 64 is a
  // run too long.
  if (n > 64) n = n >= MPEG_DCT_END_STEP ? n - MPEG_DCT_END_STEP : -1;
  bit_index = index;
  if (n < 0) clear_levels(levels);
  return n;
}

const s16* quantiser_matrix(MpegVideoDecoder* d, bool intra) {
  const int k = intra ? 0 : 1, scale = d->quantiser_scale;
  s16* q = d->quantiser_matrix[k];
  if (d->quantiser_matrix_scale[k] != scale) {
    const u8* matrix = intra ? d->intra_matrix : d->non_intra_matrix;
    for (int i = 0; i < 64; ++i) q[i] = s16(scale * matrix[i]);  // at most 31 x 255
    d->quantiser_matrix_scale[k] = scale;
  }
  return q;
}

void decode_block(MpegVideoDecoder* d, int block) {
  MpegBitBuffer* b = d->buffer;
  s16* levels = d->levels;
  const bool intra = d->mb_type & MPEG_MB_INTRA;
  int dc = 0;
  if (intra) {
    const int size = mpeg_vlc_read(b, block < 4 ? mpeg_vlc_dc_size_luma : mpeg_vlc_dc_size_chroma);
    if (size == MPEG_VLC_INVALID) return;
    int diff = 0;
    if (size > 0) {
      diff = int(mpeg_bits_get(b, u32(size)));
      if (!(diff & (1 << (size - 1)))) diff -= (1 << size) - 1;
    }
    int& predictor = d->dc_predictor[block < 4 ? 0 : block - 3];
    predictor += diff;
    dc = predictor * 256;
  }
  const u8* const bytes = b->bytes;
  const u32 length = b->length;
  u32 index = b->bit_index;
  int n = intra ? 1 : 0;
  if (!intra) {
    // A non-intra block's first code "1s" is run 0, level +-1 (no end of block yet).
    const u32 w = mpeg_bits_peek25_at(bytes, length, index);
    if (w & 0x80000000u) {
      levels[0] = (w & 0x40000000u) ? -1 : 1;
      index += 2;
      n = 1;
    }
  }
  // A block's codes take at most 64 x 28 bits (224 bytes), and a read takes 5 bytes from where
  // it starts: a block that starts 232 bytes or more before the end reads without checks.
  n = (index >> 3) + 232 <= length ? read_coefficients<false>(bytes, length, index, n, levels)
                                   : read_coefficients<true>(bytes, length, index, n, levels);
  b->bit_index = index;
  if (n < 0) return;

  u8* dest;
  u32 stride;
  if (block < 4) {
    stride = d->luma_width;
    dest = d->current.y.bytes + (d->mb_row * 16 + ((block & 2) ? 8 : 0)) * stride + d->mb_col * 16 +
           (block & 1) * 8;
  } else {
    stride = d->chroma_width;
    dest = (block == 4 ? d->current.cb : d->current.cr).bytes + d->mb_row * 8 * stride + d->mb_col * 8;
  }
  const s16* quantiser = quantiser_matrix(d, intra);
  if (n == 1) {
    // The DC coefficient alone: every pixel of the transform is (DC + 128) >> 8.
    int v = dc;
    if (!intra) {
      // The level's dequantisation as mpeg_dequantise makes it.
      const int level = levels[0];
      levels[0] = 0;
      v = ((2 * level + (level < 0 ? -1 : 1)) * quantiser[0]) >> 4;
      v = v > 0 ? (v - 1) | 1 : v | 1;
      v = level == 0 ? 0 : (v < -2048 ? -2048 : v > 2047 ? 2047 : v) * mpeg_premultiplier_table[0];
    }
    v = (v + 128) >> 8;
    put_block(dest, stride, intra, [v](int) { return _mm_set1_epi16(s16(v < -32768 ? -32768 : v > 32767 ? 32767 : v)); });
    return;
  }
  mpeg_block_pixels(levels, quantiser, intra, dc, dest, stride);
}

// ---- macroblocks, slices, pictures --------------------------------------------------------

// False ends the slice (its end, or data that cannot be decoded).
bool decode_macroblock(MpegVideoDecoder* d) {
  MpegBitBuffer* b = d->buffer;
  int t = mpeg_vlc_read(b, mpeg_vlc_address_increment);
  while (t == MPEG_MBA_STUFFING) t = mpeg_vlc_read(b, mpeg_vlc_address_increment);
  int increment = 0;
  while (t == MPEG_MBA_ESCAPE) {
    increment += 33;
    t = mpeg_vlc_read(b, mpeg_vlc_address_increment);
  }
  if (t == MPEG_VLC_INVALID || t == MPEG_MBA_STUFFING) return false;
  increment += t;
  const int mb_count = int(d->mb_count), mb_width = int(d->mb_width);
  if (d->slice_begin) {
    d->slice_begin = false;
    d->mb_address += increment;
  } else {
    if (d->mb_address + increment >= mb_count) return false;
    if (increment > 1) {
      d->dc_predictor[0] = d->dc_predictor[1] = d->dc_predictor[2] = 128;
      if (d->picture_type == MPEG_PICTURE_P) d->forward.h = d->forward.v = 0;
    }
    // The skipped macroblocks, a row's run at a time.
    for (int skipped = increment - 1; skipped > 0;) {
      const int first = d->mb_address + 1;
      d->mb_row = first / mb_width;
      d->mb_col = first % mb_width;
      const int run = skipped < mb_width - d->mb_col ? skipped : mb_width - d->mb_col;
      predict_macroblocks(d, run);
      d->mb_address += run;
      skipped -= run;
    }
    d->mb_address++;
  }
  if (d->mb_address < 0 || d->mb_address >= mb_count) return false;
  d->mb_row = d->mb_address / mb_width;
  d->mb_col = d->mb_address % mb_width;

  const int type = mpeg_vlc_read(b, mpeg_vlc_macroblock_type[d->picture_type]);
  if (type == MPEG_VLC_INVALID) return false;
  d->mb_type = type;
  if (type & MPEG_MB_QUANT) d->quantiser_scale = int(mpeg_bits_get(b, 5));
  if (type & MPEG_MB_INTRA) {
    d->forward.h = d->forward.v = d->backward.h = d->backward.v = 0;
  } else {
    d->dc_predictor[0] = d->dc_predictor[1] = d->dc_predictor[2] = 128;
    decode_motion_vectors(d);
    predict_macroblocks(d, 1);
  }
  int pattern = (type & MPEG_MB_INTRA) ? 0x3f : 0;
  if (type & MPEG_MB_PATTERN) {
    pattern = mpeg_vlc_read(b, mpeg_vlc_coded_block_pattern);
    if (pattern == MPEG_VLC_INVALID) return false;
  }
  for (int block = 0; block < 6; ++block)
    if (pattern & (0x20 >> block)) decode_block(d, block);
  return true;
}

void decode_slice(MpegVideoDecoder* d, int slice) {
  MpegBitBuffer* b = d->buffer;
  d->slice_begin = true;
  d->mb_address = (slice - 1) * int(d->mb_width) - 1;
  d->forward.h = d->forward.v = d->backward.h = d->backward.v = 0;
  d->dc_predictor[0] = d->dc_predictor[1] = d->dc_predictor[2] = 128;
  d->quantiser_scale = int(mpeg_bits_get(b, 5));
  while (mpeg_bits_get(b, 1)) mpeg_bits_advance(b, 8);
  do {
    if (!decode_macroblock(d)) break;
  } while (d->mb_address < int(d->mb_count) - 1 && mpeg_bits_peek(b, 23) != 0);
}

void decode_picture(MpegVideoDecoder* d) {
  MpegBitBuffer* b = d->buffer;
  mpeg_bits_advance(b, 10);
  d->picture_type = int(mpeg_bits_get(b, 3));
  mpeg_bits_advance(b, 16);
  const int type = d->picture_type;
  // A picture that cannot be decoded: the next search starts past its header.
  if (type < MPEG_PICTURE_I || type > MPEG_PICTURE_B) {
    d->start_code = -1;
    return;
  }
  if (type != MPEG_PICTURE_I) {
    d->forward.full_pel = mpeg_bits_get(b, 1);
    const int f_code = int(mpeg_bits_get(b, 3));
    if (f_code == 0) {
      d->start_code = -1;
      return;
    }
    d->forward.r_size = f_code - 1;
  }
  if (type == MPEG_PICTURE_B) {
    d->backward.full_pel = mpeg_bits_get(b, 1);
    const int f_code = int(mpeg_bits_get(b, 3));
    if (f_code == 0) {
      d->start_code = -1;
      return;
    }
    d->backward.r_size = f_code - 1;
  }
  const MpegFrame old_forward = d->forward_frame;
  if (type != MPEG_PICTURE_B) d->forward_frame = d->backward_frame;

  int code;
  do {
    code = mpeg_buffer_next_start_code(b);
  } while (code == START_EXTENSION || code == START_USER_DATA);
  while (code >= 0x01 && code <= START_SLICE_LAST) {
    decode_slice(d, code);
    if (d->mb_address >= int(d->mb_count) - 1) break;
    code = mpeg_buffer_next_start_code(b);
  }
  d->start_code = code;

  if (type != MPEG_PICTURE_B) {
    d->backward_frame = d->current;
    d->current = old_forward;
  }
}

}  // namespace

MpegVideoDecoder* mpeg_video_create(MpegBitBuffer* buffer, bool destroy_buffer) {
  MpegVideoDecoder* d = static_cast<MpegVideoDecoder*>(std::calloc(1, sizeof(MpegVideoDecoder)));
  if (!d) return nullptr;
  d->buffer = buffer;
  d->destroy_buffer = destroy_buffer;
  d->start_code = -1;
  mpeg_video_has_header(d);
  return d;
}

void mpeg_video_destroy(MpegVideoDecoder* d) {
  if (!d) return;
  if (d->destroy_buffer) mpeg_buffer_destroy(d->buffer);
  std::free(d->frame_memory);
  std::free(d);
}

bool mpeg_video_has_header(MpegVideoDecoder* d) {
  if (d->has_header) return true;
  if (d->start_code != START_SEQUENCE) d->start_code = mpeg_buffer_find_start_code(d->buffer, START_SEQUENCE);
  if (d->start_code == -1) return false;
  return read_sequence_header(d);
}

MpegFrame* mpeg_video_decode(MpegVideoDecoder* d) {
  if (!mpeg_video_has_header(d)) return nullptr;
  MpegBitBuffer* b = d->buffer;
  MpegFrame* out = nullptr;
  do {
    if (d->start_code != START_PICTURE) {
      d->start_code = mpeg_buffer_find_start_code(b, START_PICTURE);
      if (d->start_code == -1) {
        // The reference picture held back for display comes out at the end, also when B
        // pictures were decoded after it (the usual end of a film).
        if (d->has_reference && b->has_ended) {
          d->has_reference = false;
          out = &d->backward_frame;
          break;
        }
        return nullptr;
      }
    }
    if (!mpeg_buffer_has_start_code(b, START_PICTURE) && !b->has_ended) return nullptr;
    if (b->discard) mpeg_buffer_discard_read_bytes(b);
    decode_picture(d);
    if (d->picture_type == MPEG_PICTURE_B) out = &d->current;
    else if (d->has_reference) out = &d->forward_frame;
    else d->has_reference = true;
  } while (!out);
  out->time = d->time;
  d->pictures_output++;
  d->time = double(d->pictures_output) / d->picture_rate;
  return out;
}
