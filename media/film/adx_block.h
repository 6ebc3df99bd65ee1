// ADX audio as the films carry it: the stream header, the prediction coefficients and the
// decoding of one 18-byte block of 32 four-bit samples.
#pragma once

#include "runtime/core/types.h"

inline constexpr u32 ADX_HEADER_MIN_BYTES = 20;
// Every block is read as a 2-byte scale and 16 bytes of samples, so no smaller block size can
// be decoded without reading past the block group.
inline constexpr u32 ADX_BLOCK_READ_BYTES = 18;
inline constexpr u32 ADX_SAMPLES_PER_BLOCK = 32;

struct AdxHeader {
  u32 data_start;     // offset of the first block in the audio stream
  u32 block_size;
  u32 channels;       // 1 or 2
  u32 sample_rate;
  u32 total_samples;  // per channel; 0 = not given
  u32 highpass;
};

// Parses the first bytes of an audio stream (at least ADX_HEADER_MIN_BYTES). False for
// anything that is not a 4-bit ADX stream the decoder can play; `why` names the reason.
bool adx_parse_header(const u8* bytes, u32 size, AdxHeader* header, const char** why);

// The two fixed-point prediction coefficients of the high-pass filter rule.
void adx_coefficients(u32 highpass, u32 sample_rate, s32* coef1, s32* coef2);

// Decodes one block into 32 samples written `step` apart; history[0] is the last sample,
// history[1] the one before. False (nothing written) when the scale marks the end of audio.
bool adx_decode_block(const u8* block, s32 coef1, s32 coef2, s32 history[2], s16* out, u32 step);
