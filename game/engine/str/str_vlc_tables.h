// The variable-length codes of STR video frames, as MPEG-1 video defines them: the DC size codes
// of luminance and chrominance blocks and the DCT coefficient codes that follow a block's first
// coefficient. Shared by the frame decoder and the test encoder.
#pragma once

#include "runtime/core/types.h"

struct StrVlcCode {
  u8 run;
  u8 level;  // magnitude; the sign bit follows the code (1 = negative)
  u8 length; // bits, without the sign
  u16 bits;
};

inline constexpr u16 STR_EOB_BITS = 0x2, STR_EOB_LENGTH = 2;        // "10"
inline constexpr u16 STR_ESCAPE_BITS = 0x1, STR_ESCAPE_LENGTH = 6;  // "000001", then 6-bit run, 10-bit level

inline constexpr int STR_AC_CODES = 111;
inline constexpr StrVlcCode str_ac_codes[STR_AC_CODES] = {
    {0, 1, 2, 0x3},    {0, 2, 4, 0x4},    {0, 3, 5, 0x5},    {0, 4, 7, 0x6},    {0, 5, 8, 0x26},
    {0, 6, 8, 0x21},   {0, 7, 10, 0xa},   {0, 8, 12, 0x1d},  {0, 9, 12, 0x18},  {0, 10, 12, 0x13},
    {0, 11, 12, 0x10}, {0, 12, 13, 0x1a}, {0, 13, 13, 0x19}, {0, 14, 13, 0x18}, {0, 15, 13, 0x17},
    {0, 16, 14, 0x1f}, {0, 17, 14, 0x1e}, {0, 18, 14, 0x1d}, {0, 19, 14, 0x1c}, {0, 20, 14, 0x1b},
    {0, 21, 14, 0x1a}, {0, 22, 14, 0x19}, {0, 23, 14, 0x18}, {0, 24, 14, 0x17}, {0, 25, 14, 0x16},
    {0, 26, 14, 0x15}, {0, 27, 14, 0x14}, {0, 28, 14, 0x13}, {0, 29, 14, 0x12}, {0, 30, 14, 0x11},
    {0, 31, 14, 0x10}, {0, 32, 15, 0x18}, {0, 33, 15, 0x17}, {0, 34, 15, 0x16}, {0, 35, 15, 0x15},
    {0, 36, 15, 0x14}, {0, 37, 15, 0x13}, {0, 38, 15, 0x12}, {0, 39, 15, 0x11}, {0, 40, 15, 0x10},
    {1, 1, 3, 0x3},    {1, 2, 6, 0x6},    {1, 3, 8, 0x25},   {1, 4, 10, 0xc},   {1, 5, 12, 0x1b},
    {1, 6, 13, 0x16},  {1, 7, 13, 0x15},  {1, 8, 15, 0x1f},  {1, 9, 15, 0x1e},  {1, 10, 15, 0x1d},
    {1, 11, 15, 0x1c}, {1, 12, 15, 0x1b}, {1, 13, 15, 0x1a}, {1, 14, 15, 0x19}, {1, 15, 16, 0x13},
    {1, 16, 16, 0x12}, {1, 17, 16, 0x11}, {1, 18, 16, 0x10}, {2, 1, 4, 0x5},    {2, 2, 7, 0x4},
    {2, 3, 10, 0xb},   {2, 4, 12, 0x14},  {2, 5, 13, 0x14},  {3, 1, 5, 0x7},    {3, 2, 8, 0x24},
    {3, 3, 12, 0x1c},  {3, 4, 13, 0x13},  {4, 1, 5, 0x6},    {4, 2, 10, 0xf},   {4, 3, 12, 0x12},
    {5, 1, 6, 0x7},    {5, 2, 10, 0x9},   {5, 3, 13, 0x12},  {6, 1, 6, 0x5},    {6, 2, 12, 0x1e},
    {6, 3, 16, 0x14},  {7, 1, 6, 0x4},    {7, 2, 12, 0x15},  {8, 1, 7, 0x7},    {8, 2, 12, 0x11},
    {9, 1, 7, 0x5},    {9, 2, 13, 0x11},  {10, 1, 8, 0x27},  {10, 2, 13, 0x10}, {11, 1, 8, 0x23},
    {11, 2, 16, 0x1a}, {12, 1, 8, 0x22},  {12, 2, 16, 0x19}, {13, 1, 8, 0x20},  {13, 2, 16, 0x18},
    {14, 1, 10, 0xe},  {14, 2, 16, 0x17}, {15, 1, 10, 0xd},  {15, 2, 16, 0x16}, {16, 1, 10, 0x8},
    {16, 2, 16, 0x15}, {17, 1, 12, 0x1f}, {18, 1, 12, 0x1a}, {19, 1, 12, 0x19}, {20, 1, 12, 0x17},
    {21, 1, 12, 0x16}, {22, 1, 13, 0x1f}, {23, 1, 13, 0x1e}, {24, 1, 13, 0x1d}, {25, 1, 13, 0x1c},
    {26, 1, 13, 0x1b}, {27, 1, 16, 0x1f}, {28, 1, 16, 0x1e}, {29, 1, 16, 0x1d}, {30, 1, 16, 0x1c},
    {31, 1, 16, 0x1b},
};

// DC size codes by size 0..8: {length, bits}.
struct StrDcSizeCode {
  u8 length;
  u8 bits;
};
inline constexpr StrDcSizeCode str_dc_luma[9] = {{3, 0x4}, {2, 0x0}, {2, 0x1}, {3, 0x5}, {3, 0x6},
                                                 {4, 0xe}, {5, 0x1e}, {6, 0x3e}, {7, 0x7e}};
inline constexpr StrDcSizeCode str_dc_chroma[9] = {{2, 0x0}, {2, 0x1}, {2, 0x2}, {3, 0x6}, {4, 0xe},
                                                   {5, 0x1e}, {6, 0x3e}, {7, 0x7e}, {8, 0xfe}};

// A version-3 frame ends where the 10 bits after a macroblock are all ones; a version-2 frame
// where the 10 bits of the next block's DC value are 0x1ff.
inline constexpr u32 STR_V3_END_MARK = 0x3ff;
inline constexpr u32 STR_V2_END_MARK = 0x1ff;
