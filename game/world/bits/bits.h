// The effect objects ("bits") on their 13 lists: moving, drawing and removing them.
#pragma once

#include "game/engine/math/vector.h"
#include "gpu/geom/geom_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

PSX_FN(0x80027b28, Bit_DeleteAll, void());
PSX_FN(0x8002ab20, Bit_DisplayAll, void());
PSX_FN(0x8002aa6c, Bit_MoveAll, void());
PSX_FN(0x80027c54, Bit_RemoveDeadBits, void());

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
  u16 depth_bias;      // 64
  u8 persistent;       // 66: owned by another bit or object, which deletes it
  u8 kind;             // 67: BIT_KIND_LIGHT for lights
  u32 vtable;          // 68
};
ZEPT_OFFSET(CBit, next, 4);
ZEPT_OFFSET(CBit, lifetime, 10);
ZEPT_OFFSET(CBit, position, 24);
ZEPT_OFFSET(CBit, friction, 60);
ZEPT_OFFSET(CBit, dead, 63);
ZEPT_OFFSET(CBit, depth_bias, 64);
ZEPT_OFFSET(CBit, persistent, 66);
ZEPT_OFFSET(CBit, kind, 67);
ZEPT_OFFSET(CBit, vtable, 68);
ZEPT_SIZE(CBit, 72);

inline constexpr u8 BIT_KIND_LIGHT = 2;

// A light (on the non-rendered list): glows while a skater is within its range.
struct CLight : CBit {
  u8 pad72[14];
  u8 on;               // 86: shown
  u8 pad87[13];
};
ZEPT_OFFSET(CLight, on, 86);
ZEPT_SIZE(CLight, 100);

// A textured quad laid in 3D around a centre and a normal (the body shadows).
struct CQuadBit : CBit {
  CVector corners[3];  // 72: corners 1 to 3 (corner 0 is the position)
  u8 pad108[36];
  u32 colour;          // 144: code 0x2c or 0x2e and the grey level
  u32 texture;         // 148: texture record
  u8 flags;            // 152
  u8 pad153[3];
};
ZEPT_OFFSET(CQuadBit, corners, 72);
ZEPT_OFFSET(CQuadBit, colour, 144);
ZEPT_OFFSET(CQuadBit, flags, 152);
ZEPT_SIZE(CQuadBit, 156);

inline constexpr u32 BIT_LIST_COUNT = 13;
PSX_VAR(CBit*[BIT_LIST_COUNT], BitLists, 0x800d18cc);
PSX_VAR(CBit*, NonRenderedBitList, 0x800d18cc);  // list 0: lights, ribbons, smoke trails
PSX_VAR(CBit*, FlatBitList, 0x800d18d0);         // list 1: nothing places a bit here
PSX_VAR(CBit*, Linked2EndedBitList, 0x800d18d4);
PSX_VAR(CBit*, PixelBitList, 0x800d18d8);
PSX_VAR(CBit*, QuadBitList, 0x800d18dc);         // list 4
PSX_VAR(CBit*, GenPolyBitList, 0x800d18e0);      // list 5: nothing places a bit here
PSX_VAR(CBit*, ChunkBitList, 0x800d18e4);
PSX_VAR(CBit*, GlowBitList, 0x800d18e8);
PSX_VAR(CBit*, GlassBitList, 0x800d18ec);
PSX_VAR(CBit*, SpecialDisplayBitList, 0x800d18f0);
PSX_VAR(CBit*, PolyLineBitList, 0x800d18f4);
PSX_VAR(CBit*, GPolyLineBitList, 0x800d18f8);
PSX_VAR(CBit*, GLineBitList, 0x800d18fc);

PSX_VAR(s32, Bit_LiveCount, 0x800d1868);         // constructed bits; sparks stop at 200
PSX_VAR(s32, Bit_CreationFlag, 0x800d186c);      // 0 while a creator makes a batch of bits, else 1
PSX_VAR(u32[2], Bit_SemiTransPage, 0x800d1900);  // texture-page packet for semi-transparent bits
PSX_VAR(u32[6], Bit_AnimNames, 0x800a7220);      // "SHADOW", "SMOKE", "orbit", "ribbon", "smtile", "Buttons"
PSX_VAR(u32[6], Bit_Anims, 0x800a7238);          // the animations of those names
PSX_VAR(u32, Bit_ButtonsAnim, 0x800d1420);       // "Buttons" again, for the front end's prompts
PSX_VAR(u32, Bit_ShadowTexture, 0x800d18a0);     // texture entry of checksum 0x2a3b2550

PSX_FN(0x80027d08, CBit_New, void*(u32));               // zero-filled, fatal on failure
PSX_FN(0x80028394, CQuadBit_CQuadBit, void(CQuadBit*));
PSX_FN(0x80028440, CQuadBit_SetTexture, void(CQuadBit*, const char*, s32));
PSX_FN(0x80028484, CQuadBit_FlagOn, void(CQuadBit*, u8));
PSX_FN(0x80028498, CQuadBit_SetSemiTransparent, void(CQuadBit*));
PSX_FN(0x800284ac, CQuadBit_SetTransparency, void(CQuadBit*, u8));
PSX_FN(0x800284d8, CQuadBit_OrientUsing, void(CQuadBit*, const CVector*, const SVECTOR*, s32, s32, s32));

PSX_VAR(PsxVtableEntry[3], CBit_vtable, 0x8009f8b0);
