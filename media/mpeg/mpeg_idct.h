// The integer inverse DCT of 8 x 8 coefficients that were multiplied by the premultiplier
// matrix, so the butterfly needs no scaling: columns first, then rows; and the
// dequantisation that makes its input.
#pragma once

#include "runtime/core/types.h"

// Entry (u, v) = round(32 a(u) a(v)), a(0) = 1, a(k) = sqrt 2 cos(k pi / 16).
extern const int* const mpeg_premultiplier_table;
// The rows come out saturated to 16 bits.
void mpeg_idct(const int block[64], s16 out[64]);

// A block's coded levels (by position, 0 where none; cleared on the way) to the IDCT's input:
// 2 level + sign(level) for non-intra blocks (2 level for intra), times the quantiser scale x
// matrix entry, over 16 (rounding down); an even result steps one towards zero (0 steps to
// 1); limited to -2048..2047; times the premultiplier. Positions without a level stay 0.
void mpeg_dequantise(s16 levels[64], const s16 quantiser[64], bool intra, int out[64]);

// A block from its levels to the picture, in registers all the way: dequantised (the levels
// cleared), an intra block's DC coefficient (at position 0, which holds no level) set to `dc`,
// transformed, and stored (intra) or added to the prediction at `dest`, clamped to 0..255.
// Exactly mpeg_dequantise, then mpeg_idct, then the store or sum.
void mpeg_block_pixels(s16 levels[64], const s16 quantiser[64], bool intra, int dc, u8* dest, u32 stride);
