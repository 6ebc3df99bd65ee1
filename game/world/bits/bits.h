// The effect objects ("bits"): small heap objects derived from CBit, kept on thirteen intrusive
// lists by their drawing kind, moved once per logic step in a fixed list order, destroyed the
// step they die and at the level's end (except the persistent ones their owners delete), and
// drawn in every view, one drawing routine per list. The records the drawing reads are here; the
// kinds' constructors and motion live with the effects (game/world/effects), except the sprite
// segments and the body shadows' quads, which are this module's.
#pragma once

#include "game/engine/math/vector.h"
#include "game/engine/object/bit_lists.h"
#include "gpu/geom/geom_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

// ---- the lists (bit_system.cpp; the base record and the list heads are the engine's,
// game/engine/object/bit_lists.h) -----------------------------------------------------------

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
