// The game's utility module: its vertical-blank callback (MyVSync) with the strobe and reverb
// countdowns, the random number generator, distances, angles and direction vectors in fixed
// point, line-of-sight and ground-height queries against the world, box queries over the
// object lists, the volume and pan of a sound at a position, and two string routines.
#pragma once

#include "game/engine/math/vector.h"
#include "game/engine/object/object.h"
#include "game/engine/game/game.h"             // GameClock and the run state
#include "runtime/clock/game_vblank_count.h"  // VblankCount
#include "runtime/memory/psx_memory.h"

PSX_VAR(s32, VblankExtrasOn, 0x800d1a30);     // 1 in the game's data: MyVSync runs the countdowns
PSX_VAR(s32, StrobeCountdown, 0x800d1a1c);    // blanks of the full-screen strobe still to draw
PSX_VAR(s32, ReverbCountdown, 0x800d1ac4);    // blanks until the reverb depth is restored
PSX_VAR(s32[3], RandomState, 0x800d2238);     // s0, s1, s2; zero until the first seeding
PSX_VAR(s32, FrameFlag, 0x800d1a18);          // cleared at the start of every logic step

inline constexpr s32 RANDOM_LEVEL_SEED = 0x12A6CC58;

// ---- vertical blank ----------------------------------------------------------------------------
void MyVSync();
void Utils_VblankProcessing();
void Utils_ClearFrameFlag();

// ---- random numbers ----------------------------------------------------------------------------
void Redbook_InitialRand(s32 seed);
s32 Redbook_Rnd(s32 n);  // 0..n-1

// ---- distances, angles and directions ---------------------------------------------------------
s32 Utils_Dist(const CVector& a, const CVector& b);      // whole units
s32 Utils_XZDist(const CVector& a, const CVector& b);    // whole units, ground plane
s32 Utils_CrapDist(const CVector& a, const CVector& b);  // cheap estimate, whole units
s32 Utils_ArcCos(s32 cosine);                            // 4.12 cosine -> angle 1..2047
void Utils_RotateY(CVector& out, const CVector& in, s32 angle);
void Utils_GetVecFromMagDir(CVector& out, s32 magnitude, const CSVector& angles);
void Utils_CalcUnit(CVector& out, const CVector& in);
void Utils_CalcAim(CSVector& out, const CVector& from, const CVector& to);
void Utils_TurnTowards(CSVector current, CSVector& rest, CSVector& rate, CSVector target, s32 factor);

// ---- box queries ---------------------------------------------------------------------------------
s32 Utils_KillObjectsInBox(const CVector& min, const CVector& max, CBody* first, bool die);
s32 Utils_KillEverythingInBox(const CVector& min, const CVector& max);
void Utils_SetVisibilityInBox(const CVector& min, const CVector& max, bool visible, bool inside);

// ---- sound at a position -------------------------------------------------------------------------
// Left volume in bits 0-15, right in 16-30, bit 31 set for a sound behind the camera.
u32 Utils_CalculateSpatialAttenuation(const CVector& p, s32 near, s32 far);

// ---- strings -------------------------------------------------------------------------------------
s32 Utils_CompareStrings(const char* a, const char* b, u32 n);  // 1 when equal (A-Z folded)
void Utils_CopyString(const char* source, char* destination);
