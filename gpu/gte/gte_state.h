// The GTE register file: one process-wide instance that the game's coprocessor instructions,
// the geometry library and the renderers share. Its bytes are also the GTE block of a
// snapshot, so the layout is fixed.
#pragma once

#include "runtime/core/types.h"

struct GteState {
  s16 v[3][3];      // V0, V1, V2: VX, VY, VZ
  u8 rgbc[4];       // R, G, B, CODE
  u16 otz;
  s16 ir[4];        // IR0 .. IR3
  s16 sx[3];        // screen FIFO, oldest first
  s16 sy[3];
  u16 sz[4];        // depth FIFO SZ0 .. SZ3
  u8 rgb[3][4];     // colour FIFO RGB0 .. RGB2
  u32 res1;
  s32 mac[4];       // MAC0 .. MAC3
  s32 lzcs;
  s32 lzcr;
  s16 rt[3][3];     // rotation matrix, row by row
  u16 rt_pad;
  s32 tr[3];
  s16 llm[3][3];    // light matrix
  u16 llm_pad;
  s32 bk[3];        // background colour
  s16 lcm[3][3];    // light colour matrix
  u16 lcm_pad;
  s32 fc[3];        // far colour
  s32 ofx;          // 16.16 screen offset
  s32 ofy;
  u16 h;            // projection distance
  s16 dqa;
  s32 dqb;
  s16 zsf3;
  s16 zsf4;
  u32 flag;
};
ZEPT_OFFSET(GteState, rgbc, 18);
ZEPT_OFFSET(GteState, otz, 22);
ZEPT_OFFSET(GteState, ir, 24);
ZEPT_OFFSET(GteState, sx, 32);
ZEPT_OFFSET(GteState, sy, 38);
ZEPT_OFFSET(GteState, sz, 44);
ZEPT_OFFSET(GteState, rgb, 52);
ZEPT_OFFSET(GteState, res1, 64);
ZEPT_OFFSET(GteState, mac, 68);
ZEPT_OFFSET(GteState, lzcs, 84);
ZEPT_OFFSET(GteState, lzcr, 88);
ZEPT_OFFSET(GteState, rt, 92);
ZEPT_OFFSET(GteState, tr, 112);
ZEPT_OFFSET(GteState, llm, 124);
ZEPT_OFFSET(GteState, bk, 144);
ZEPT_OFFSET(GteState, lcm, 156);
ZEPT_OFFSET(GteState, fc, 176);
ZEPT_OFFSET(GteState, ofx, 188);
ZEPT_OFFSET(GteState, ofy, 192);
ZEPT_OFFSET(GteState, h, 196);
ZEPT_OFFSET(GteState, dqa, 198);
ZEPT_OFFSET(GteState, dqb, 200);
ZEPT_OFFSET(GteState, zsf3, 204);
ZEPT_OFFSET(GteState, zsf4, 206);
ZEPT_OFFSET(GteState, flag, 208);
ZEPT_SIZE(GteState, 212);

extern GteState gte_state;

// FLAG bits.
namespace gte_flag {
inline constexpr u32 error = 1u << 31;
inline constexpr u32 mac1_pos = 1u << 30;  // MAC2, MAC3: the next two bits down
inline constexpr u32 mac1_neg = 1u << 27;
inline constexpr u32 ir1_sat = 1u << 24;   // IR2, IR3: 23, 22
inline constexpr u32 ir2_sat = 1u << 23;
inline constexpr u32 ir3_sat = 1u << 22;
inline constexpr u32 color_r = 1u << 21;   // G, B: 20, 19
inline constexpr u32 sz_otz = 1u << 18;
inline constexpr u32 divide = 1u << 17;
inline constexpr u32 mac0_pos = 1u << 16;
inline constexpr u32 mac0_neg = 1u << 15;
inline constexpr u32 sx2 = 1u << 14;
inline constexpr u32 sy2 = 1u << 13;
inline constexpr u32 ir0_sat = 1u << 12;
inline constexpr u32 error_bits = 0x7F87E000u;  // the bits that raise the error summary
inline constexpr u32 writable = 0x7FFFF000u;
}  // namespace gte_flag
