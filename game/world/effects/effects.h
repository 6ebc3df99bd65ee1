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

// The effect classes' tables in the executable.
PSX_VAR(PsxVtableEntry[3], CShatterBit_vtable, 0x8009f280);
PSX_VAR(PsxVtableEntry[3], CLight_vtable, 0x8009f0b0);
PSX_VAR(PsxVtableEntry[4], CSmokeJet_vtable, 0x8009e2c0);
PSX_VAR(PsxVtableEntry[3], CFlatRipple_vtable, 0x800a1308);
