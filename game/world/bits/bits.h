// The effect objects ("bits"): small heap objects derived from CBit, kept on thirteen intrusive
// lists by their drawing kind, moved once per logic step in a fixed list order, destroyed the
// step they die and at the level's end (except the persistent ones their owners delete), and
// drawn in every view, one drawing routine per list. The records the drawing reads are here; the
// kinds' constructors and motion live with the effects (game/world/effects), except the sprite
// segments and the body shadows' quads, which are this module's.
#pragma once

#include "game/engine/math/vector.h"
#include "gpu/geom/geom_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

// ---- the base record and the lists (bit_system.cpp) -----------------------------------------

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
PSX_VAR(u32[2], Bit_SemiTransPage, 0x800d1900);  // draw-mode packet with the additive page
PSX_VAR(u32[6], Bit_AnimNames, 0x800a7220);      // "SHADOW", "SMOKE", "orbit", "ribbon", "smtile", "Buttons"
PSX_VAR(u32[6], Bit_Anims, 0x800a7238);          // the animations of those names
PSX_VAR(u32, Bit_ButtonsAnim, 0x800d1420);       // "Buttons" again, for the front end's prompts
PSX_VAR(u32, Bit_ShadowTexture, 0x800d18a0);     // texture entry of checksum BIT_SHADOW_TEXTURE
inline constexpr u32 BIT_ANIM_COUNT = 6;
inline constexpr u32 BIT_SHADOW_TEXTURE = 0x2a3b2550;

PSX_VAR(PsxVtableEntry[3], CBit_vtable, 0x8009f8b0);

// Allocation (zero-filled, fatal on failure), construction (friction 1, 1, 1; the CBit table;
// one more live bit; on no list) and destruction (one fewer; flag bit 0 frees the memory).
void* CBit_New(u32 size);
void CBit_Delete(void* block);
void CBit_CBit(CBit* self);
void CBit_Destructor(CBit* self, s32 flags);
PSX_FN(0x80027d08, CBit_New, void*(u32));
PSX_FN(0x80027e80, CBit_Destructor, void(CBit*, s32));
// At the head of a list / off it (the head's address).
void CBit_AttachTo(CBit* self, CBit** list);
void CBit_DeleteFrom(CBit* self, CBit** list);
// Marks the bit dead: it stays on its list and is drawn until the next removal pass.
void CBit_Die(CBit* self);
void CBit_SetPos(CBit* self, const CVector* position);
void CBit_Move(CBit* self);  // the base Move (row 2): nothing

// Per level start, before any bit is made: no bits, the page packet, the animations.
void Bit_Init();
// One list: Move of every live bit / delete the dead ones / delete all but the persistent ones.
void MoveBitList(CBit* first);
void RemoveDeadBits(CBit* first);
void DeleteBitList(CBit* first);
// All lists, each in its fixed order.
void Bit_MoveAll();
void Bit_RemoveDeadBits();
void Bit_DeleteAll();
PSX_FN(0x8002aa6c, Bit_MoveAll, void());
PSX_FN(0x80027c54, Bit_RemoveDeadBits, void());
PSX_FN(0x80027b28, Bit_DeleteAll, void());

// ---- drawing every list for the current view (bit_display*.cpp) ----------------------------

void Bit_DisplayAll();
PSX_FN(0x8002ab20, Bit_DisplayAll, void());

// For the kinds that draw themselves (row 3, called by Bit_DisplayAll with the view's GTE set
// up): the projection of a world position (screen word out: x low, y high; the view depth
// returned), `words` free words of the primitive buffer (null when they do not fit: the rest of
// the view's bits are then not drawn), a packet put in front of an ordering-table slot, and a
// copy of the additive page packet.
s32 Transform(const CVector& position, s32& screen);
u32* Bit_TakePrimWords(u32 words);
void Bit_LinkPrim(u32 slot, void* packet);
void Bit_CopySemiTransPage(u32* two_words);

// ---- the kinds' records as the drawing reads them --------------------------------------------

// A texture record, reached through an animation frame or a texture entry.
struct STextureRecord {
  u32 uv0_clut;  // u0, v0, CLUT << 16
  u32 uv1_page;  // u1, v1, page << 16
  u16 uv2;
  u16 uv3;
};
ZEPT_SIZE(STextureRecord, 12);

// An animation frame (Spool_FindAnim's frames); the frame count is the byte 4 bytes before
// the first frame.
struct SAnimFrame {
  s8 x_offset, y_offset;
  u8 width, height;
  u32 texture;  // STextureRecord*
};
ZEPT_SIZE(SAnimFrame, 8);

// A textured quad laid in 3D around a centre and a normal (the body shadows; list 4).
struct CQuadBit : CBit {
  CVector corners[3];  // 72: corners 1 to 3 (corner 0 is the position)
  u8 pad108[36];
  u32 colour;          // 144: grey level, code 0x2c or 0x2e
  u32 texture;         // 148: STextureRecord*, null = not drawn
  u8 flags;            // 152: QUAD_SUBTRACTIVE
  u8 pad153[3];
};
ZEPT_OFFSET(CQuadBit, corners, 72);
ZEPT_OFFSET(CQuadBit, colour, 144);
ZEPT_OFFSET(CQuadBit, texture, 148);
ZEPT_OFFSET(CQuadBit, flags, 152);
ZEPT_SIZE(CQuadBit, 156);
inline constexpr u8 QUAD_SUBTRACTIVE = 0x04;

// A textured sprite from a named animation (joins no list itself).
struct CFT4Bit : CBit {
  u32 pad72;
  u32 colour;       // 76: code 0x2c, or 0x2e semi-transparent
  u32 first_frame;  // 80: SAnimFrame*
  u32 frame_ptr;    // 84: the current frame, first + 8 x frame
  u8 strip_flags;   // 88: STRIP_* (segments)
  u8 frame_count;   // 89
  u8 frame;         // 90
  u8 fraction;      // 91: of a frame, 1/256
  s16 rate;         // 92: frames per 30 fps frame, 8.8
  s16 scale;        // 94: strip width (400 = default)
};
ZEPT_OFFSET(CFT4Bit, colour, 76);
ZEPT_OFFSET(CFT4Bit, first_frame, 80);
ZEPT_OFFSET(CFT4Bit, frame_ptr, 84);
ZEPT_OFFSET(CFT4Bit, strip_flags, 88);
ZEPT_OFFSET(CFT4Bit, frame_count, 89);
ZEPT_OFFSET(CFT4Bit, rate, 92);
ZEPT_OFFSET(CFT4Bit, scale, 94);
ZEPT_SIZE(CFT4Bit, 96);

// Strip flags of a segment: 0x10 starts a strip, 0x20 closes it on the strip's first edge, 0x02
// turns the texture across the strip, 0x01 mirrors it.
inline constexpr u8 STRIP_MIRROR = 0x01, STRIP_ACROSS = 0x02, STRIP_START = 0x10, STRIP_CLOSE = 0x20;

// A sprite stretched between two world points; consecutive ones on list 2 are one strip.
struct CLinked2EndedBit : CFT4Bit {
  CVector end_a;  // 96
  CVector end_b;  // 108
};
ZEPT_OFFSET(CLinked2EndedBit, end_a, 96);
ZEPT_OFFSET(CLinked2EndedBit, end_b, 108);
ZEPT_SIZE(CLinked2EndedBit, 120);

// A segment whose Move advances its animation (the ribbons' segments).
struct CRibbonBit : CLinked2EndedBit {};
ZEPT_SIZE(CRibbonBit, 120);

// A dot (list 3): TILE_1 when the size's low four bits are 1, else TILE.
struct CPixel : CBit {
  u32 tag_template;  // 72: only the word count
  u32 colour;        // 76: code 0x68, 0x6a, 0x60 or 0x62
  u32 size;          // 80: width low, height high
};
ZEPT_OFFSET(CPixel, tag_template, 72);
ZEPT_OFFSET(CPixel, size, 80);
ZEPT_SIZE(CPixel, 84);

// A gouraud line between two world points (list 12).
struct CGLine : CBit {
  u32 colour0;   // 72: with the code
  u32 colour1;   // 76
  CVector end1;  // 80
  CVector end2;  // 92
};
ZEPT_OFFSET(CGLine, colour0, 72);
ZEPT_OFFSET(CGLine, end1, 80);
ZEPT_OFFSET(CGLine, end2, 92);
ZEPT_SIZE(CGLine, 104);

// A point of a poly-line.
struct SPolyPoint {
  CVector position;
  u32 colour;  // code 0x40/0x42 (flat) or 0x50/0x52 (gouraud)
};
ZEPT_SIZE(SPolyPoint, 16);

// Flat and gouraud poly-lines (lists 10 and 11); a fixed slot of 0 sorts by depth.
struct CPolyLine : CBit {
  u8 fixed_slot;  // 72
  u8 pad73[3];
  s32 count;      // 76
  u32 points;     // 80: SPolyPoint[count]
  CVector start;  // 84
};
ZEPT_OFFSET(CPolyLine, count, 76);
ZEPT_OFFSET(CPolyLine, points, 80);
ZEPT_OFFSET(CPolyLine, start, 84);
ZEPT_SIZE(CPolyLine, 96);

struct CGPolyLine : CBit {
  s32 count;         // 72
  u32 points;        // 76: SPolyPoint[count]
  CVector start;     // 80
  u32 start_colour;  // 92
  u8 fixed_slot;     // 96
  u8 pad97[3];
};
ZEPT_OFFSET(CGPolyLine, points, 76);
ZEPT_OFFSET(CGPolyLine, start, 80);
ZEPT_OFFSET(CGPolyLine, start_colour, 92);
ZEPT_OFFSET(CGPolyLine, fixed_slot, 96);
ZEPT_SIZE(CGPolyLine, 100);

// A glow (list 7): a fan of gouraud triangles round its centre and fading fringe rings.
struct SGlowEntry {
  s32 radius;  // radius or ring width, whole units
  u32 colour;
};
ZEPT_SIZE(SGlowEntry, 8);
struct CGlow : CBit {
  u32 radial;         // 72: SGlowEntry[count]
  u32 rings;          // 76: SGlowEntry[ring_count x count], ring k from entry k x count
  u32 count;          // 80: N points
  u32 ring_count;     // 84: M
  u32 centre_colour;  // 88: code 0x32
  s16 angle_step;     // 92
  u8 hide_centre;     // 94
  u8 pad95;
  u16 start_angle;    // 96
  u16 pad98;
  u32 segment_mask;   // 100: bit i draws segment i
};
ZEPT_OFFSET(CGlow, radial, 72);
ZEPT_OFFSET(CGlow, ring_count, 84);
ZEPT_OFFSET(CGlow, centre_colour, 88);
ZEPT_OFFSET(CGlow, angle_step, 92);
ZEPT_OFFSET(CGlow, hide_centre, 94);
ZEPT_OFFSET(CGlow, start_angle, 96);
ZEPT_OFFSET(CGlow, segment_mask, 100);
ZEPT_SIZE(CGlow, 104);

// A falling glass sliver (list 8).
struct CGlassBit : CBit {
  CVector corners[3];  // 72
  s32 floor;           // 108: y, 0x7fffffff for none
  u8 base_rgb[3];      // 112
  u8 rgb[3];           // 115: drawn
  u8 fade_step;        // 118
  u8 pad119;
};
ZEPT_OFFSET(CGlassBit, corners, 72);
ZEPT_OFFSET(CGlassBit, floor, 108);
ZEPT_OFFSET(CGlassBit, rgb, 115);
ZEPT_OFFSET(CGlassBit, fade_step, 118);
ZEPT_SIZE(CGlassBit, 120);

// A four-cornered textured shard (list 6): corners A, B, C and apex D, drawn as four culled
// triangles.
struct SChunkCorner {
  s16 x, y, z, pad;
};
ZEPT_SIZE(SChunkCorner, 8);
struct CChunkBit : CBit {
  SChunkCorner local[4];  // 72: relative to the position, whole units
  CVector world[4];       // 104: whole units
  CSVector angles;        // 152
  u16 pad158;
  u32 uv0_clut;           // 160
  u32 uv1_page;           // 164
  u16 uv2;                // 168
  u16 pad170;
  u32 face_colour[4];     // 172
  u32 window;             // 188: texture-window command, 0 = none
};
ZEPT_OFFSET(CChunkBit, local, 72);
ZEPT_OFFSET(CChunkBit, world, 104);
ZEPT_OFFSET(CChunkBit, angles, 152);
ZEPT_OFFSET(CChunkBit, uv0_clut, 160);
ZEPT_OFFSET(CChunkBit, uv2, 168);
ZEPT_OFFSET(CChunkBit, face_colour, 172);
ZEPT_OFFSET(CChunkBit, window, 188);
ZEPT_SIZE(CChunkBit, 192);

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

// ---- sprite segments (sprite_segments.cpp) -------------------------------------------------

inline constexpr u32 SPRITE_COLOUR = 0x2c808080;  // grey 128, opaque POLY_FT4
inline constexpr u32 SEMI_TRANSPARENT_BIT = 0x02000000;

void CFT4Bit_CFT4Bit(CFT4Bit* self);
void CFT4Bit_Destructor(CFT4Bit* self, s32 flags);
PSX_FN(0x80028054, CFT4Bit_Destructor, void(CFT4Bit*, s32));
// No animation of that name: no frames (count 0, frame pointers null), nothing drawn.
void CFT4Bit_SetAnim(CFT4Bit* self, const char* name);
void CFT4Bit_IncFrameWithWrap(CFT4Bit* self);
void CFT4Bit_SetTint(CFT4Bit* self, u8 r, u8 g, u8 b);
void CFT4Bit_SetScale(CFT4Bit* self, u16 scale);
void CFT4Bit_SetSemiTransparent(CFT4Bit* self);
void CLinked2EndedBit_CLinked2EndedBit(CLinked2EndedBit* self);
void CLinked2EndedBit_Destructor(CLinked2EndedBit* self, s32 flags);
PSX_FN(0x80029408, CLinked2EndedBit_Destructor, void(CLinked2EndedBit*, s32));
void CRibbonBit_CRibbonBit(CRibbonBit* self);
void CRibbonBit_Destructor(CRibbonBit* self, s32 flags);
void CRibbonBit_Move(CRibbonBit* self);

// ---- shadow quads (shadow_quads.cpp) --------------------------------------------------------

void CQuadBit_CQuadBit(CQuadBit* self);
void CQuadBit_Destructor(CQuadBit* self, s32 flags);
// No animation or no such frame: no texture record, the quad is not drawn.
void CQuadBit_SetTexture(CQuadBit* self, const char* name, s32 frame);
void CQuadBit_FlagOn(CQuadBit* self, u8 bits);
void CQuadBit_SetSemiTransparent(CQuadBit* self);
void CQuadBit_SetTransparency(CQuadBit* self, u8 level);
void CQuadBit_OrientUsing(CQuadBit* self, const CVector* centre, const SVECTOR* normal, s32 size_a, s32 size_b,
                          s32 ignored);
PSX_FN(0x80028394, CQuadBit_CQuadBit, void(CQuadBit*));
PSX_FN(0x80028440, CQuadBit_SetTexture, void(CQuadBit*, const char*, s32));
PSX_FN(0x80028484, CQuadBit_FlagOn, void(CQuadBit*, u8));
PSX_FN(0x80028498, CQuadBit_SetSemiTransparent, void(CQuadBit*));
PSX_FN(0x800284ac, CQuadBit_SetTransparency, void(CQuadBit*, u8));
PSX_FN(0x800284d8, CQuadBit_OrientUsing, void(CQuadBit*, const CVector*, const SVECTOR*, s32, s32, s32));

// ---- body shadows (body_shadows.cpp) -----------------------------------------------------------

// A body's ground shadow: a "Shadow" quad the body owns, laid on the floor below it and fading
// with the height above the ground (the object pass updates it after each AI).
struct CBody;
void CBody_ShadowOn(CBody* self);
void CBody_KillShadow(CBody* self);
void CBody_UpdateShadow(CBody* self);
PSX_FN(0x80043ae0, CBody_ShadowOn, void(CBody*));
PSX_FN(0x80043af4, CBody_KillShadow, void(CBody*));
PSX_FN(0x80043b50, CBody_UpdateShadow, void(CBody*));
