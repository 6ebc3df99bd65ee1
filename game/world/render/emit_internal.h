// The polygon emitters' shared pieces: the primitive buffer and the ordering table they fill,
// a face as it is about to be drawn, and the two ways a large or crossing face is drawn (the
// subdivision lattice and the water split, emit_large.cpp).
#pragma once

#include "game/world/render/render_internal.h"

namespace m3d {

// Room the emitters keep free at the end of the primitive buffer: a face's packets never need
// more.
inline constexpr u32 emitter_room = 100;

struct Emitter {
  u32 prim;    // next free byte
  u32 limit;   // the primitive limit less the room
  u32* ot;
  bool full = false;

  bool room() {
    if (prim >= limit) full = true;
    return !full;
  }
  // `words` GPU words after a tag word with that count; the address of the tag.
  u32* take(u32 words) {
    u32* p = psx_ptr<u32>(prim);
    p[0] = words << 24;
    prim += 4 * (words + 1);
    return p;
  }
  // A packet at the head of an entry (drawn before what the entry held).
  void link(u32 entry, u32* packet) {
    packet[0] = (packet[0] & 0xff000000u) | (ot[entry] & 0x00ffffffu);
    ot[entry] = (ot[entry] & 0xff000000u) | (psx_addr(packet) & 0x00ffffffu);
  }
};

// One corner of a face to draw: screen word, colour (0x00BBGGRR, depth-cued) and texture
// coordinates u + (v << 8).
struct Corner {
  u32 screen;
  u32 colour;
  u32 uv;
};

// A face ready for packets: effective flags, its corners, the high halves of the first two
// texture words (palette, page with the blending mode) and its window word.
struct FaceDraw {
  u32 flags;
  bool triangle;
  bool gouraud;
  bool textured;  // texture words: a textured or a reflection-mapped face
  bool has_window;
  u32 window;
  u32 clut_high;
  u32 page_high;
  u32 entry;      // ordering-table entry
  Corner c[4];
};

// A polygon of the face's kind over 3 or 4 corners (in the quad order top-left, top-right,
// bottom-left, bottom-right) at the face's entry.
void emit_polygon(Emitter& e, const FaceDraw& f, const Corner* corners, bool triangle);

// A face of face flag 0x1000 drawn as a lattice of pieces about 32 pixels a side: `view` holds
// the corners' view positions; `pieces` receives the number of polygons emitted. False when the
// primitive buffer filled up.
bool emit_subdivided(Emitter& e, const FaceDraw& f, const s32 (*view)[3], u32 winding, u32* pieces);

// The water split of a face with corners on the culled side: its kept part is written to the
// generated faces (and their new vertices after the transformed ones). False when it does not
// fit (the face is then drawn whole).
bool split_at_water(const u8* face, u32 flags, const u8* corner);

// The flags a face is drawn with: the mask's high half ANDed, its low half ORed in.
inline u32 effective_flags(u16 face_flags) {
  const u32 mask = Scratch_FaceFlagMask;
  return (face_flags & static_cast<u32>(static_cast<s32>(static_cast<s16>(mask >> 16)))) | (mask & 0xffffu);
}

inline s32 winding(u32 a, u32 b, u32 c) {
  const s64 ax = m3d_gte::lo16(a), ay = m3d_gte::hi16(a), bx = m3d_gte::lo16(b), by = m3d_gte::hi16(b);
  const s64 cx = m3d_gte::lo16(c), cy = m3d_gte::hi16(c);
  return static_cast<s32>(ax * by + bx * cy + cx * ay - ax * cy - bx * ay - cx * by);
}

}  // namespace m3d
