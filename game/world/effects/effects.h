// The particle and effect objects: sparks, trails, smoke, lights, ripples and shattering.
#pragma once

#include "game/engine/math/vector.h"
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
