// The fixed tables of the PS1 movie decoder: the zig-zag scan order, the quantisation matrix
// (the default intra matrix of MPEG-1 video, with 2 as its DC entry) and the inverse DCT's
// scale table.
#pragma once

#include "runtime/core/types.h"

// Scan position -> position in row-major order.
inline constexpr u8 mdec_zigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Row-major.
inline constexpr u8 mdec_quant[64] = {
    2,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
    19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
    22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
    26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

inline constexpr u16 MDEC_END_OF_BLOCK = 0xFE00;

// The inverse DCT's basis as the console's library hands it to the decoder: entry [u][x] is
// floor(32768 s(u) cos((2x + 1) u pi / 16)), s(0) = 1 / sqrt 2, s(u) = 1 otherwise. The decoder
// multiplies by entry >> 3 (thirteen fraction bits of the orthonormal basis).
inline constexpr s16 mdec_scale_table[8][8] = {
    {23170, 23170, 23170, 23170, 23170, 23170, 23170, 23170},
    {32138, 27245, 18204, 6392, -6393, -18205, -27246, -32139},
    {30273, 12539, -12540, -30274, -30274, -12540, 12539, 30273},
    {27245, -6393, -32139, -18205, 18204, 32138, 6392, -27246},
    {23170, -23171, -23171, 23170, 23170, -23171, -23171, 23170},
    {18204, -32139, 6392, 27245, -27246, -6393, 32138, -18205},
    {12539, -30274, 30273, -12540, -12540, 30273, -30274, 12539},
    {6392, -18205, 27245, -32139, 32138, -27246, 18204, -6393}};
