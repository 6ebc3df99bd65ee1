// The effect objects' ("bits'") base record and the heads of their thirteen lists, and the
// light bit, which the trigger commands find on the first list by the node that made it. The
// bits' module (game/world/bits) makes, moves, draws and destroys them; the effects
// (game/world/effects) construct the kinds.
#pragma once

#include "game/engine/math/vector.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CBit {
  u32 prev;            // 0: CBit* of the same list (null at the head)
  u32 next;            // 4
  u16 counter;         // 8: age, bounces, ... by kind
  u16 lifetime;        // 10: remaining steps; for lights the trigger node that made it
  u8 pad12[12];
  CVector position;    // 24
  CVector velocity;    // 36
  CVector acceleration;  // 48
  CFriction friction;  // 60
  u8 dead;             // 63
  u16 depth_bias;      // 64: subtracted from the view depth before the slot is chosen
  u8 persistent;       // 66: owned by another bit or object, which deletes it
  u8 kind;             // 67: BIT_KIND_*
  u32 vtable;          // 68
};
ZEPT_OFFSET(CBit, next, 4);
ZEPT_OFFSET(CBit, lifetime, 10);
ZEPT_OFFSET(CBit, position, 24);
ZEPT_OFFSET(CBit, velocity, 36);
ZEPT_OFFSET(CBit, acceleration, 48);
ZEPT_OFFSET(CBit, friction, 60);
ZEPT_OFFSET(CBit, dead, 63);
ZEPT_OFFSET(CBit, depth_bias, 64);
ZEPT_OFFSET(CBit, persistent, 66);
ZEPT_OFFSET(CBit, kind, 67);
ZEPT_OFFSET(CBit, vtable, 68);
ZEPT_SIZE(CBit, 72);

inline constexpr u8 BIT_KIND_LIGHT = 2;  // looked up by trigger commands through the node (+10)
inline constexpr u8 BIT_KIND_CHUNK = 6;

inline CBit* next_bit(const CBit* bit) { return psx_ptr<CBit>(bit->next); }

// The list heads, by index.
inline constexpr u32 BIT_LIST_COUNT = 13;
enum : u32 {
  BIT_LIST_NON_RENDERED = 0, BIT_LIST_FLAT = 1, BIT_LIST_LINKED_2_ENDED = 2, BIT_LIST_PIXEL = 3, BIT_LIST_QUAD = 4,
  BIT_LIST_GEN_POLY = 5, BIT_LIST_CHUNK = 6, BIT_LIST_GLOW = 7, BIT_LIST_GLASS = 8, BIT_LIST_SPECIAL_DISPLAY = 9,
  BIT_LIST_POLY_LINE = 10, BIT_LIST_G_POLY_LINE = 11, BIT_LIST_G_LINE = 12,
};
PSX_VAR(CBit*[BIT_LIST_COUNT], BitLists, 0x800d18cc);
PSX_VAR(CBit*, NonRenderedBitList, 0x800d18cc);  // list 0: lights, ribbons, smoke trails
PSX_VAR(CBit*, FlatBitList, 0x800d18d0);         // list 1: nothing places a bit here
PSX_VAR(CBit*, Linked2EndedBitList, 0x800d18d4); // list 2: sprite segments, drawn as strips
PSX_VAR(CBit*, PixelBitList, 0x800d18d8);        // list 3: sparks
PSX_VAR(CBit*, QuadBitList, 0x800d18dc);         // list 4: body shadows
PSX_VAR(CBit*, GenPolyBitList, 0x800d18e0);      // list 5: nothing places a bit here
PSX_VAR(CBit*, ChunkBitList, 0x800d18e4);        // list 6: shards
PSX_VAR(CBit*, GlowBitList, 0x800d18e8);         // list 7
PSX_VAR(CBit*, GlassBitList, 0x800d18ec);        // list 8
PSX_VAR(CBit*, SpecialDisplayBitList, 0x800d18f0);  // list 9: kinds that draw themselves (row 3)
PSX_VAR(CBit*, PolyLineBitList, 0x800d18f4);     // list 10
PSX_VAR(CBit*, GPolyLineBitList, 0x800d18f8);    // list 11
PSX_VAR(CBit*, GLineBitList, 0x800d18fc);        // list 12: grind sparks

PSX_VAR(s32, Bit_LiveCount, 0x800d1868);         // constructed bits; sparks stop at 200
PSX_VAR(s32, Bit_CreationFlag, 0x800d186c);      // 0 while a creator makes a batch of bits, else 1

// A light (on the non-rendered list; +10 the trigger node that made it): glows while a skater
// is within its range.
struct CLight : CBit {
  s32 radius;          // 72: of its glow
  s32 ring_width;      // 76
  u8 centre_rgb[3];    // 80
  u8 edge_rgb[3];      // 83
  u8 on;               // 86: active; trigger visibility commands set and clear it
  u8 pad87;
  s32 wobble;          // 88: the glow's amplitude is radius x wobble / 256
  s32 range;           // 92: whole units
  u32 glow;            // 96: CWobblyGlow*, null when none
};
ZEPT_OFFSET(CLight, radius, 72);
ZEPT_OFFSET(CLight, centre_rgb, 80);
ZEPT_OFFSET(CLight, edge_rgb, 83);
ZEPT_OFFSET(CLight, on, 86);
ZEPT_OFFSET(CLight, wobble, 88);
ZEPT_OFFSET(CLight, range, 92);
ZEPT_OFFSET(CLight, glow, 96);
ZEPT_SIZE(CLight, 100);
