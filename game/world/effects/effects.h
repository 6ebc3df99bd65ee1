// The particle and effect objects: sparks, trails, smoke, lights, ripples and shattering. Each
// kind is a bit (game/world/bits) with its constructor, its per-step Move and its destructor;
// the bit system draws the records.
#pragma once

#include "game/engine/math/vector.h"
#include "game/world/bits/bits.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

PSX_FN(0x80022440, Shatter_MaybeMakeGlassShatterSound, void());

// The next sparks' direction, spread, size, semi-transparency and colours.
PSX_VAR(CSVector, Bit_SparkTrajectory, 0x800d18a4);
PSX_VAR(CSVector, Bit_SparkCone, 0x800d18ac);
PSX_VAR(u32, Bit_SparkSize, 0x800d18b4);  // width in the low half, height in the high half
PSX_VAR(s32, Bit_SparkSemiTrans, 0x800d18b8);
PSX_VAR(u8[3], Bit_SparkRGB, 0x800d18bc);
PSX_VAR(u8[3], Bit_SparkFadeRGB, 0x800d18c0);  // subtracted from each channel per step
inline constexpr s32 BIT_SPARK_LIMIT = 200;  // no sparks are made while this many bits live

void Bit_SetSparkTrajectory(const CSVector* angles);
void Bit_SetSparkTrajectoryCone(const CSVector* spread);
void Bit_SetSparkSize(u32 n);  // n x n pixels; 1 (or any n whose low four bits are 1): one pixel
void Bit_SetSparkRGB(u8 r, u8 g, u8 b);
void Bit_SetSparkFadeRGB(u8 r, u8 g, u8 b);
// A 20.12 vector of that many whole units along the trajectory, spread at random by the cone.
void Bit_CalculateSparkVelocity(CVector* out, s32 magnitude);

// ---- sparks (sparks.cpp) ---------------------------------------------------------------------

// A dot flying under gravity, fading by its steps, stopped by a floor height (0 = none).
struct CSpark : CPixel {
  u8 fade[3];  // 84: subtracted from red, green, blue each step
  u8 pad87;
  s32 floor;   // 88: y, 20.12; 0 = no floor
};
ZEPT_OFFSET(CSpark, fade, 84);
ZEPT_OFFSET(CSpark, floor, 88);
ZEPT_SIZE(CSpark, 92);

void CPixel_CPixel(CPixel* self);
void CPixel_Destructor(CPixel* self, s32 flags);
PSX_FN(0x800294a8, CPixel_Destructor, void(CPixel*, s32));
void CSpark_CSpark(CSpark* self, const CVector* position, s32 speed, s32 gravity, s32 lifetime);
// A spark made as the game's new does (null when there is no room).
CSpark* CSpark_New(const CVector* position, s32 speed, s32 gravity, s32 lifetime);
void CSpark_Destructor(CSpark* self, s32 flags);
void CSpark_Move(CSpark* self);

// ---- grind sparks (grind_sparks.cpp) ---------------------------------------------------------

// A streak that follows a body: its position and previous position are relative to the body.
struct CBody;
struct CGrindSpark : CGLine {
  CVector previous;  // 104
  u32 body;          // 116: CBody*
};
ZEPT_OFFSET(CGrindSpark, previous, 104);
ZEPT_OFFSET(CGrindSpark, body, 116);
ZEPT_SIZE(CGrindSpark, 120);

void CGLine_CGLine(CGLine* self);
void CGLine_Destructor(CGLine* self, s32 flags);
PSX_FN(0x800275ec, CGLine_Destructor, void(CGLine*, s32));
void CGrindSpark_CGrindSpark(CGrindSpark* self, CBody* body, const CVector* offset, s32 speed, s32 gravity,
                             s32 lifetime);
void CGrindSpark_Destructor(CGrindSpark* self, s32 flags);
// A body that is no longer a live block, or is dead, ends the spark where it was.
void CGrindSpark_Move(CGrindSpark* self);
// A burst of grind sparks following a body from the offset: along the trajectory of the angles,
// spread by the cone (450, 900), flying back at speed 40 under gravity for up to 5 steps; the
// bit-creation flag is 0 while they are made and 1 after, when the caller asks for it.
void CGrindSpark_Burst(CBody* body, const CSVector* angles, const CVector* offset, s32 count, bool clear_creation_flag);

// ---- poly-lines (poly_lines.cpp) -------------------------------------------------------------

// N white points at the origin; their owners write the points and the start point.
void CPolyLine_CPolyLine(CPolyLine* self, s32 count);
void CPolyLine_Destructor(CPolyLine* self, s32 flags);
void CPolyLine_SetSemiTransparent(CPolyLine* self);
void CGPolyLine_CGPolyLine(CGPolyLine* self, s32 count);
void CGPolyLine_Destructor(CGPolyLine* self, s32 flags);
void CGPolyLine_SetSemiTransparent(CGPolyLine* self);

// ---- glows (glows.cpp) -----------------------------------------------------------------------

// 2n points (n at least 1) and m rings, radii and colours left to the creator; or eight points
// of one radius and one ring at a position.
void CGlow_CGlow(CGlow* self, u32 n, u32 m);
void CGlow_CGlowAt(CGlow* self, const CVector* position, s32 radius, s32 ring_width, u8 r, u8 g, u8 b, u8 r2,
                   u8 g2, u8 b2);
void CGlow_Destructor(CGlow* self, s32 flags);
void CGlow_SetRadius(CGlow* self, s32 radius);
void CGlow_SetFringeWidth(CGlow* self, u32 ring, s32 width);
void CGlow_SetCentreRGB(CGlow* self, u8 r, u8 g, u8 b);
void CGlow_SetRGB(CGlow* self, u8 r, u8 g, u8 b);
void CGlow_SetFringeRGB(CGlow* self, u32 ring, u8 r, u8 g, u8 b);
void CGlow_SetRadialRGB(CGlow* self, u32 point, u8 r, u8 g, u8 b);

// A glow whose eight radii wobble about a base radius, each at its own speed.
struct CWobblyGlow : CGlow {
  s32 speed[8];    // 104
  s32 phase[8];    // 136
  s32 amplitude;   // 168
  s32 base_radius; // 172
};
ZEPT_OFFSET(CWobblyGlow, speed, 104);
ZEPT_OFFSET(CWobblyGlow, phase, 136);
ZEPT_OFFSET(CWobblyGlow, amplitude, 168);
ZEPT_OFFSET(CWobblyGlow, base_radius, 172);
ZEPT_SIZE(CWobblyGlow, 176);

void CWobblyGlow_CWobblyGlow(CWobblyGlow* self, const CVector* position, s32 radius, s32 ring_width, s32 wobble,
                             u8 r, u8 g, u8 b, u8 r2, u8 g2, u8 b2);
void CWobblyGlow_Destructor(CWobblyGlow* self, s32 flags);
void CWobblyGlow_Move(CWobblyGlow* self);

// Shattering: the face being broken and whether glass broke since the last sound.
PSX_VAR(u8[3], Shatter_RGB, 0x800d2228);
PSX_VAR(u32, Shatter_Clut, 0x800d2220);
PSX_VAR(u32, Shatter_TPage, 0x800d2224);
PSX_VAR(u32, Shatter_Normal, 0x800d1624);
PSX_VAR(CVector, Shatter_Centre, 0x800d2574);
PSX_VAR(s32, Shatter_GlassSoundPending, 0x800d1628);
struct Item;
// Breaks a world triangle (corners, their texture coordinates, a texture window) into
// 2^depth shards.
PSX_FN(0x80020f1c, Split,
       void(const CVector*, const CVector*, const CVector*, s32, s32, s32, s32, s32, s32, u32, s32));
// One face of an item's model: 0 not breakable, 1 done, 2 glass made.
PSX_FN(0x800218a4, Shatter_Face, s32(Item*, u32*, s32, s32, s32, s32, s32));

// A shard: a chunk that spins, falls and may drag a smoke trail (204 bytes; +10 its steps left).
struct CShatterBit : CChunkBit {
  CSVector spin;  // 192: added to the angles every step
  u16 pad198;
  u32 trail;      // 200: CSmokeTrail*, 0 = none
};
ZEPT_OFFSET(CShatterBit, spin, 192);
ZEPT_OFFSET(CShatterBit, trail, 200);
ZEPT_SIZE(CShatterBit, 204);

// Breaks the faces of an item's model (at most six make shards; glass does not count); with
// `remove` the item is hidden in the first view when any face broke. 1 when any face broke.
s32 Shatter_Item(Item* item, s32 breakable_only, s32 remove);
s32 Shatter_Face(Item* item, u32* face, s32 depth, s32 ignored, s32 breakable_only, s32 remove, s32 make_pieces);
void Split(const CVector* a, const CVector* b, const CVector* c, s32 ua, s32 va, s32 ub, s32 vb, s32 uc, s32 vc,
           u32 window, s32 depth);
// Glass slivers over the parallelogram of A, B and C, falling to the floor below the pane.
void Shatter_Glass(s32 count, const CVector& a, const CVector& b, const CVector& c, const CVector& normal, u8 r, u8 g,
                   u8 b_);
void CalcRGB(s32 vertex_colours, u32 colour, s32 corners, u32 colour_table);
void CChunkBit_CChunkBit(CChunkBit* self, const CSVector* a, const CSVector* b, const CSVector* c);
void CChunkBit_Destructor(CChunkBit* self, s32 flags);
void CChunkBit_SetRGB(CChunkBit* self, u8 r, u8 g, u8 b);
void CChunkBit_SetUVs(CChunkBit* self, u32 clut, u32 page, s32 ua, s32 va, s32 ub, s32 vb, s32 uc, s32 vc);
void CChunkBit_CalculateWorldCoords(CChunkBit* self);
void CShatterBit_CShatterBit(CShatterBit* self, const CSVector* a, const CSVector* b, const CSVector* c,
                             const CVector* centre, s32 ignored);
void CShatterBit_SetPos(CShatterBit* self, const CVector* p);
void CShatterBit_Destructor(CShatterBit* self, s32 flags);
void CShatterBit_Move(CShatterBit* self);

// The effect classes' tables in the executable.
PSX_VAR(PsxVtableEntry[3], CShatterBit_vtable, 0x8009f280);
PSX_VAR(PsxVtableEntry[3], CLight_vtable, 0x8009f0b0);
PSX_VAR(PsxVtableEntry[4], CSmokeJet_vtable, 0x8009e2c0);
PSX_VAR(PsxVtableEntry[3], CFlatRipple_vtable, 0x800a1308);

// ---- ribbons and trails (ribbons.cpp, textured_ribbons.cpp) -----------------------------------

// The kinds that are not drawn themselves (lights, ribbons) on list 0.
void CNonRenderedBit_CNonRenderedBit(CBit* self);
void CNonRenderedBit_Destructor(CBit* self, s32 flags);
PSX_FN(0x80027fa4, CNonRenderedBit_Destructor, void(CBit*, s32));

// A chain of S segments along a history of H = S x K + 1 head positions; segment 0 is the tail.
struct CRibbon : CBit {
  s32 segment_count;   // 72: S
  s32 steps;           // 76: K, history steps per segment (the spacing minus 1)
  s32 history_length;  // 80: H
  s32 newest;          // 84: index of the newest history entry
  u32 history;         // 88: CVector[H]
  u32 segments;        // 92: CRibbonBit*[S]
};
ZEPT_OFFSET(CRibbon, segment_count, 72);
ZEPT_OFFSET(CRibbon, steps, 76);
ZEPT_OFFSET(CRibbon, history_length, 80);
ZEPT_OFFSET(CRibbon, newest, 84);
ZEPT_OFFSET(CRibbon, history, 88);
ZEPT_OFFSET(CRibbon, segments, 92);
ZEPT_SIZE(CRibbon, 96);

struct CSmokeTrail : CRibbon {
  s32 fade;  // 96: stays 0
};
ZEPT_SIZE(CSmokeTrail, 100);

// S and the spacing count as at least 1.
void CRibbon_CRibbon(CRibbon* self, const CVector* position, s32 segments, s32 spacing, const char* segment_anim,
                     const char* tail_anim, s32 scale, s32 semi_transparent);
void CRibbon_Destructor(CRibbon* self, s32 flags);
void CRibbon_SetPos(CRibbon* self, const CVector* head);
void CRibbon_SetTint(CRibbon* self, u8 r, u8 g, u8 b);
void CRibbon_SetScale(CRibbon* self, s32 scale);
void CSmokeTrail_CSmokeTrail(CSmokeTrail* self, const CVector* position, s32 segments, u8 r, u8 g, u8 b);
void CSmokeTrail_Destructor(CSmokeTrail* self, s32 flags);

// The kinds that draw themselves (row 3) on list 9.
void CSpecialDisplay_CSpecialDisplay(CBit* self);
void CSpecialDisplay_Destructor(CBit* self, s32 flags);
PSX_FN(0x80027f04, CSpecialDisplay_Destructor, void(CBit*, s32));

// A point of a textured ribbon.
struct SRibbonPoint {
  CVector position;
  u32 centre_colour;  // 12
  u16 inner;          // 16: half-widths, whole units
  u16 outer;          // 18
  u32 edge_colour;    // 20
  u8 pad24[12];
};
ZEPT_OFFSET(SRibbonPoint, inner, 16);
ZEPT_OFFSET(SRibbonPoint, edge_colour, 20);
ZEPT_SIZE(SRibbonPoint, 36);

// A band through N points, drawn by itself with a scrolling texture.
struct CTexturedRibbon : CBit {
  u32 pad72;
  u32 texture;    // 76: Texture*, null = not drawn
  u8 hidden;      // 80
  u8 pad81[3];
  s32 u_offset;   // 84: low 6 bits used
  s32 v_offset;   // 88: of the first segment, low 6 bits used
  s32 v_step;     // 92
  u32 pad96;
  s32 count;      // 100: N
  u32 points;     // 104: SRibbonPoint[N]
};
ZEPT_OFFSET(CTexturedRibbon, texture, 76);
ZEPT_OFFSET(CTexturedRibbon, hidden, 80);
ZEPT_OFFSET(CTexturedRibbon, u_offset, 84);
ZEPT_OFFSET(CTexturedRibbon, v_step, 92);
ZEPT_OFFSET(CTexturedRibbon, count, 100);
ZEPT_OFFSET(CTexturedRibbon, points, 104);
ZEPT_SIZE(CTexturedRibbon, 108);

// What the drawing works out per point: screen word, normal, depth, projected half-widths.
struct SCalcBuffer {
  s32 screen;
  s32 nx, ny;
  s32 depth;
  s32 inner, outer;
  s32 invalid;
};
ZEPT_SIZE(SCalcBuffer, 28);

void CTexturedRibbon_CTexturedRibbon(CTexturedRibbon* self, s32 count, s32 ignored);
void CTexturedRibbon_Destructor(CTexturedRibbon* self, s32 flags);
PSX_FN(0x8002e290, CTexturedRibbon_Destructor, void(CTexturedRibbon*, s32));
void CTexturedRibbon_SetTexture(CTexturedRibbon* self, u32 checksum);
void CTexturedRibbon_Display(CTexturedRibbon* self);
// The screen normal (64 long) of the segment from this record's point to the next one's;
// (0, 0) when it is shorter than the minimum or either end is invalid.
void CalcScreenNormal(const SCalcBuffer* record, s32& nx, s32& ny, s32 minimum);

// ---- smoke jets, lights and ripples (smoke_jets.cpp, lights.cpp, ripples.cpp) ----------------

// A ten-point textured ribbon shooting from a point along a direction: it wobbles, scrolls,
// swells towards its end and hurts skaters (and with the baddy flag baddies) in it. Its CBit
// +10 is its remaining lifetime in frames, SMOKE_JET_PERMANENT for none.
inline constexpr u32 SMOKE_JET_POINTS = 10;
inline constexpr u16 SMOKE_JET_PERMANENT = 0xffff;
struct SJetWidth {
  s32 pick_frame;  // 0..15: the frame counter's low bits at which a new target is picked
  s32 target;      // whole units
};
ZEPT_SIZE(SJetWidth, 8);
struct CSmokeJet : CTexturedRibbon {
  SJetWidth width[SMOKE_JET_POINTS];    // 108
  s32 rest_x[SMOKE_JET_POINTS];         // 188: 20.12
  s32 phase[SMOKE_JET_POINTS];          // 228
  s32 phase_speed[SMOKE_JET_POINTS];    // 268
  s32 amplitude[SMOKE_JET_POINTS];      // 308: whole units
  u8 scroll;                            // 348: v scroll per step
  u8 hurts_baddies;                     // 349
  u16 hit;                              // 350: passed to Hit, 0 = harmless
  s16 cooldown;                         // 352: frames
  CSVector direction;                   // 354
  s32 length;                           // 360: whole units
};
ZEPT_OFFSET(CSmokeJet, width, 108);
ZEPT_OFFSET(CSmokeJet, rest_x, 188);
ZEPT_OFFSET(CSmokeJet, phase, 228);
ZEPT_OFFSET(CSmokeJet, phase_speed, 268);
ZEPT_OFFSET(CSmokeJet, amplitude, 308);
ZEPT_OFFSET(CSmokeJet, scroll, 348);
ZEPT_OFFSET(CSmokeJet, hit, 350);
ZEPT_OFFSET(CSmokeJet, cooldown, 352);
ZEPT_OFFSET(CSmokeJet, direction, 354);
ZEPT_OFFSET(CSmokeJet, length, 360);
ZEPT_SIZE(CSmokeJet, 364);

// A hit value of 1000 and more also hurts baddies, with 1000 less.
void CSmokeJet_CSmokeJet(CSmokeJet* self, const CVector* position, const CSVector* direction, s32 length,
                         u16 lifetime, s32 hit, s32 r, s32 g, s32 b, u8 scroll, u32 checksum);
// A script-only object's jet, made as the game's new does: for good (lifetime 0xffff) until its
// owner deletes it; null when there is no room.
CSmokeJet* CSmokeJet_New(const CVector* position, const CSVector* angles, s32 length, s32 hit, s32 r, s32 g, s32 b,
                         u8 scroll, u32 texture);
void CSmokeJet_Destructor(CSmokeJet* self, s32 flags);
void CSmokeJet_SetPos(CSmokeJet* self, const CVector* position);
void CSmokeJet_Move(CSmokeJet* self);

// A light node: a wobbling glow while the first skater is within range and the light is active.
void CLight_CLight(CLight* self, const CVector* position, s32 node, s32 range, s32 radius, s32 ring_width,
                   s32 wobble, u8 r, u8 g, u8 b, u8 r2, u8 g2, u8 b2);
void CLight_Destructor(CLight* self, s32 flags);
void CLight_Move(CLight* self);

// A ring on the water that widens and fades, dying at its maximum radius.
struct CFlatRipple : CPolyLine {
  u8 rgb[3];       // 96
  u8 pad99;
  s32 max_radius;  // 100: whole units
  s32 radius;      // 104
  s32 growth;      // 108: per step
  s32 start_angle; // 112
};
ZEPT_OFFSET(CFlatRipple, rgb, 96);
ZEPT_OFFSET(CFlatRipple, max_radius, 100);
ZEPT_OFFSET(CFlatRipple, radius, 104);
ZEPT_OFFSET(CFlatRipple, growth, 108);
ZEPT_OFFSET(CFlatRipple, start_angle, 112);
ZEPT_SIZE(CFlatRipple, 116);

// The maximum radius and the point count count as at least 1.
void CFlatRipple_CFlatRipple(CFlatRipple* self, const CVector* position, s32 max_radius, u8 r, u8 g, u8 b,
                             s32 points, s32 growth);
// A ripple made as the game's new does (null when there is no room): the skater's splash.
CFlatRipple* CFlatRipple_New(const CVector* centre, s32 radius, u8 r, u8 g, u8 b, s32 points, s32 growth);
void CFlatRipple_Destructor(CFlatRipple* self, s32 flags);
void CFlatRipple_Move(CFlatRipple* self);

// ---- glass (glass.cpp) -----------------------------------------------------------------------

inline constexpr s32 GLASS_NO_FLOOR = 0x7fffffff;
// Plays the glass sound when glass broke since the last call (once per logic step).
void Shatter_MaybeMakeGlassShatterSound();
// A sliver of three corners round the position (spread whole units per axis), falling from
// `velocity` onto the floor height (GLASS_NO_FLOOR for none) in a quarter of the colour given.
void CGlassBit_CGlassBit(CGlassBit* self, const CVector* position, const CVector* velocity, s32 floor, u8 r, u8 g,
                         u8 b, s32 sx, s32 sy, s32 sz);
void CGlassBit_Destructor(CGlassBit* self, s32 flags);
void CGlassBit_Move(CGlassBit* self);
