// STR frame bit-stream decoding: a video frame's variable-length bit stream (version 3, or the
// older version 2) becomes the run-length stream of 16-bit codes that the MDEC reads. The game's
// own decoder, bound at its PS1 address. Main thread only.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// The game's table of {run, level} pairs that DecDCTvlcBuild3 expands into the scratchpad.
struct StrVlcPair {
  u8 run;
  u8 level;
};
ZEPT_SIZE(StrVlcPair, 2);
inline constexpr int STR_VLC_PAIRS = 108;
inline constexpr int STR_VLC_PAIRS_EXPANDED = 109;  // the two bytes after the table go along
inline constexpr u32 STR_VLC_SCRATCH_BYTES = STR_VLC_PAIRS_EXPANDED * 4;  // 436

// A frame in progress, kept in the game's 13 words so that a later call can go on with it.
struct StrVlcSaved {
  u32 window;       // unread bits, most significant first
  u32 window_bits;  // how many of them
  u32 input;        // PS1 address of the next halfword of the bit stream
  u32 input_end;    // past the frame's data
  u32 output;       // PS1 address of the next code
  u32 output_end;   // where the frame's codes end: word 1 + N of the output
  s32 predictor[3]; // DC of Y, Cb, Cr (version 3)
  u32 q;
  u32 version;
  u32 block;        // block within the macroblock (version 3); 0 before the first block (version 2)
  u32 phase;        // StrVlcPhase
};
ZEPT_OFFSET(StrVlcSaved, output_end, 20);
ZEPT_OFFSET(StrVlcSaved, phase, 48);
ZEPT_SIZE(StrVlcSaved, 52);

enum StrVlcPhase : u32 { STR_VLC_DC = 0, STR_VLC_AC = 1, STR_VLC_PAD = 2, STR_VLC_DONE = 3 };

PSX_VAR(StrVlcPair[STR_VLC_PAIRS_EXPANDED], StrVlcPairs, 0x800a6278);
PSX_VAR(u32, StrVlcOutputLimit, 0x800a6350);  // halfwords one call may write (0x00FFFFFF)
PSX_VAR(StrVlcSaved, StrVlcState, 0x800a6354);

// Frame and output are PS1 addresses; returns 0 when the frame is complete, 1 when the output
// limit stopped it (DecDCTvlc3(0, any) goes on). The bit stream is read no further than
// `input_bytes` from the frame's start.
u32 str_vlc_decode(u32 frame, u32 input_bytes, u32 output);
// The decoder takes a frame's interior on a fast road and its edges (the input's last halfwords,
// the call's limit, a code no table holds) on its general road, with the same codes, results,
// log lines and saved state; false keeps to the general road alone (tests set one against the
// other).
void str_vlc_set_fast_road(bool on);
// The breaks in bit streams and the unresumable saved states reported so far are forgotten: the
// next of each is reported again.
void str_vlc_forget_reports();

void DecDCTvlcBuild3();
u32 DecDCTvlc3(u32 frame, u32 output);
PSX_FN(0x80022498, DecDCTvlcBuild3, void());
PSX_FN(0x800224e4, DecDCTvlc3, u32(u32, u32));
