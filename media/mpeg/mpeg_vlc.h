// The variable-length code tables of MPEG-1 video (ISO/IEC 11172-2 Annex B), looked up 16
// bits at a time through two 8-bit levels.
#pragma once

#include "media/mpeg/mpeg_bit_buffer.h"
#include "runtime/core/types.h"

inline constexpr s16 MPEG_VLC_INVALID = -32768;

struct MpegVlcEntry {
  s16 value;
  u8 length;  // 0 = no code
  u8 sub;     // non-zero: the next 8 bits index second-level table sub - 1
};

struct MpegVlc {
  MpegVlcEntry first[256];
  MpegVlcEntry second[8][256];
};

// Values of the address increment table beyond 1..33.
inline constexpr s16 MPEG_MBA_STUFFING = 34, MPEG_MBA_ESCAPE = 35;
// Macroblock type flags.
inline constexpr int MPEG_MB_INTRA = 0x01, MPEG_MB_PATTERN = 0x02, MPEG_MB_BACKWARD = 0x04,
                     MPEG_MB_FORWARD = 0x08, MPEG_MB_QUANT = 0x10;
// DCT coefficient values: run << 8 | level, or these (the codes beginning with 1, the end of
// block and run 0 level 1, are handled by the block decoder).
inline constexpr s16 MPEG_DCT_ESCAPE = 0x7fff;

extern const MpegVlc mpeg_vlc_address_increment;
extern const MpegVlc mpeg_vlc_macroblock_type[4];  // by picture type 1 I, 2 P, 3 B
extern const MpegVlc mpeg_vlc_coded_block_pattern;
extern const MpegVlc mpeg_vlc_motion;
extern const MpegVlc mpeg_vlc_dc_size_luma;
extern const MpegVlc mpeg_vlc_dc_size_chroma;
extern const MpegVlc mpeg_vlc_dct_coefficient;

// The coefficient codes after a block's first, by their next 11 bits: the codes of up to 10
// bits with their sign in one look-up (length 0: a longer code, an escape or no code).
struct MpegDctCode {
  s16 level;
  u8 step;    // the run + 1: how far the position moves past the level; MPEG_DCT_END_STEP: the
              // end of the block
  u8 length;  // with the sign
};
// Beyond any position a level can reach (64 + a run of 63 + 1), so that one check past the
// last position ends the block at its end as well as at a run too long.
inline constexpr u8 MPEG_DCT_END_STEP = 192;
inline constexpr u32 MPEG_DCT_SHORT_BITS = 11;
struct MpegDctShortCodes {
  MpegDctCode at[1u << MPEG_DCT_SHORT_BITS];
  MpegDctShortCodes();
};
extern const MpegDctShortCodes mpeg_dct_short_codes;

inline int mpeg_vlc_read(MpegBitBuffer* b, const MpegVlc& table) {
  const u32 bits = mpeg_bits_peek25_at(b->bytes, b->length, b->bit_index) >> 16;
  const MpegVlcEntry* e = &table.first[bits >> 8];
  if (e->sub) e = &table.second[e->sub - 1][bits & 255];
  if (e->length == 0) return MPEG_VLC_INVALID;
  mpeg_bits_advance(b, e->length);
  return e->value;
}
