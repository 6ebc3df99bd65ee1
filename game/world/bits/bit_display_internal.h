// What the drawing routines of the bit lists share: the view they draw into, the projection of
// a point through the GTE as Bit_DisplayAll loaded it, the depth range, ordering-table slots,
// the primitive buffer and the packets' words.
#pragma once

#include "game/engine/display/display.h"
#include "game/world/bits/bits.h"

namespace bit_display {

// The current view, read once per Bit_DisplayAll.
struct View {
  s32 camera[3];  // whole units
  s32 near_z, far_z;
  s32 h;          // projection distance
  s32 centre_x, centre_y;
  u32* ot;        // the view's 4096 entries
  bool full;      // the primitive buffer filled: nothing more is drawn in this view
};
extern View view;

struct Point {
  u32 screen;  // SXY2: x low, y high
  s32 depth;   // MAC3
  s32 x, y;    // MAC1, MAC2
};
// A 20.12 world position (shifted to whole units), or whole units as they are; minus the
// camera, through RTPS.
Point project(const CVector& world);
Point project_units(const CVector& units);
inline bool in_range(s32 depth) { return depth >= view.near_z && depth <= view.far_z; }

inline constexpr u32 SLOT_MASK = 0xfff;
inline u32 slot_of(s32 depth, u16 bias = 0) { return static_cast<u32>((depth - bias) >> 2) & SLOT_MASK; }

// The primitive buffer: `words` free words, or null when they do not fit (the view's drawing
// then ends); whether that many would fit; handing words back after a failed test.
u32* take(u32 words);
bool room_for(u32 words);
inline void give_back(const u32* words) { PrimPtr = psx_addr(words); }

// In front of the slot's chain: drawn before whatever the slot held.
inline void link(u32 slot, u32* packet) {
  u32& entry = view.ot[slot & SLOT_MASK];
  packet[0] = (packet[0] & 0xff000000u) | (entry & 0xffffffu);
  entry = (entry & 0xff000000u) | (psx_addr(packet) & 0xffffffu);
}
inline u32 tag(u32 words) { return words << 24; }
inline void copy_page(u32* two) {
  two[0] = Bit_SemiTransPage[0];
  two[1] = Bit_SemiTransPage[1];
}
inline u32 screen_word(s32 x, s32 y) { return static_cast<u16>(x) | static_cast<u32>(static_cast<u16>(y)) << 16; }
inline s32 screen_x(u32 word) { return static_cast<s16>(word); }
inline s32 screen_y(u32 word) { return static_cast<s16>(word >> 16); }
inline u32 with_code(u32 colour, u8 code) { return (colour & 0xffffffu) | static_cast<u32>(code) << 24; }
inline bool semi_transparent(u32 colour) { return colour & SEMI_TRANSPARENT_BIT; }

// The lists' routines; each returns false when the buffer filled (nothing more is drawn).
bool draw_special(CBit* first);
bool draw_glows(CBit* first);
bool draw_g_poly_lines(CBit* first);
bool draw_poly_lines(CBit* first);
bool draw_glass(CBit* first);
bool draw_g_lines(CBit* first);
bool draw_quads(CBit* first);
bool draw_chunks(CBit* first);
bool draw_pixels(CBit* first);
bool draw_strips(CBit* first);

}  // namespace bit_display
