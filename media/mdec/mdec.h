// The movie decoder (MDEC) and its library (libpress): run-length streams of 16-bit codes in PS1
// memory become 16 x 16 macroblocks of 15-bit or 24-bit pixels. Decoding is synchronous: a
// read-out decodes just as many macroblocks as it copies, then runs the out-callback.
// Main thread only.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

inline constexpr u32 MDEC_MACROBLOCK_BYTES_24 = 768;  // 16 x 16 x R, G, B
inline constexpr u32 MDEC_MACROBLOCK_BYTES_15 = 512;  // 16 x 16 halfwords

struct MdecState {
  u32 read;  // PS1 address of the next 16-bit code; 0 after a reset
  u32 end;   // PS1 address past the last code
  bool rgb24;
  bool stp;  // 15-bit pixels get bit 15 set
  u8 pixels[MDEC_MACROBLOCK_BYTES_24 + 4];  // the macroblock being read out (and a spare word)
  u32 out_length;                       // 768, 512, or 0 when empty
  u32 out_pos;
  u32 callback;  // PS1 address of a function of no arguments; 0 = none
  int pending;   // callback runs still owed
  bool in_callback;
};
extern MdecState mdec;

// One block's codes into its 64 pixel values (row-major, signed, before the colour
// conversion), as the console's fixed-point inverse DCT gives them.
void mdec_decode_block(s16 out[64]);
// The next macroblock into mdec.pixels (or `to`, 768 or 512 bytes) in the current depth;
// out_pos = 0.
void mdec_decode_macroblock(u8* to = mdec.pixels);
// The pixels of six decoded blocks (Cr, Cb, Y0 .. Y3; 16-byte aligned) into mdec.pixels (or
// `to`).
void mdec_macroblock_pixels(const s16 (*blocks)[64], u8* to = mdec.pixels);

// ---- libpress, bound at the game's PS1 addresses --------------------------------------------
void DecDCTReset(s32 mode);
void DecDCTin(u32 stream, s32 mode);
void DecDCTReadOut(u32 destination, s32 words);
u32 DecDCToutCallback(u32 callback);
PSX_FN(0x8009028c, DecDCTReset, void(s32));
PSX_FN(0x800902c0, DecDCTin, void(u32, s32));
PSX_FN(0x8009033c, DecDCTReadOut, void(u32, s32));
PSX_FN(0x8009035c, DecDCToutCallback, u32(u32));
