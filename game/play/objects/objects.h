// Script-driven level objects: scripted and bouncy platforms, script-only objects, traffic cars
// and the script-switched backgrounds. Their base record, CBaddy, is the engine's
// (game/engine/object/baddy.h).
#pragma once

#include "game/engine/object/baddy.h"
#include "game/engine/object/object.h"
#include "game/engine/trigger/trigger.h"
#include "gpu/geom/geom_types.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

struct CBit;
struct CRindo;

// A platform: a model that its script moves, turns, scales and sounds (lifts, moving ramps,
// spinning parts), a bouncy one the skater knocks flying, or a destructible one that shatters.
struct CPlatform : CBaddy {
  u16 scale_frames[3];   // 540: frames left of the scale change per axis
  s16 scale_rate[3];     // 546: scale change per frame per axis
  u16 pad552;
  u16 bounces;           // 554: since the knock
  u16 bounce_kind;       // 556: 0-5 (402 at construction)
  s16 extents[3];        // 558: model size per axis, whole units
  u16 death_timer;       // 564: frames until a settled bouncy platform dies
  s16 target_angles[3];  // 566: of a knocked bouncy platform
  u8 pad572[4];
  s32 frames;            // 576: counted by AI
  u32 sound_voices;      // 580: the platform's sound, 0 = none
  s32 sound_period;      // 584: frames between re-placings of the sound, -1 = never
  u8 pad588[12];
};
ZEPT_OFFSET(CPlatform, scale_frames, 540);
ZEPT_OFFSET(CPlatform, scale_rate, 546);
ZEPT_OFFSET(CPlatform, bounces, 554);
ZEPT_OFFSET(CPlatform, bounce_kind, 556);
ZEPT_OFFSET(CPlatform, extents, 558);
ZEPT_OFFSET(CPlatform, death_timer, 564);
ZEPT_OFFSET(CPlatform, target_angles, 566);
ZEPT_OFFSET(CPlatform, frames, 576);
ZEPT_OFFSET(CPlatform, sound_voices, 580);
ZEPT_OFFSET(CPlatform, sound_period, 584);
ZEPT_SIZE(CPlatform, PLATFORM_SIZE);

// Platform script flags and parameter slots.
inline constexpr u32 PLATFORM_MOVING = 0x01;
inline constexpr u32 PLATFORM_FLAG_4302 = 0x04;
inline constexpr u32 PLATFORM_BANKING = 0x20;  // a moving platform in mode 1 banks into its turns
inline constexpr u32 PLATFORM_SLOT_SPEED = 0, PLATFORM_SLOT_DESTRUCTIBLE = 1, PLATFORM_SLOT_MODE = 2;

void CPlatform_CPlatform(void* object, const u8* data, s32 node);
void CPlatform_Destructor(CPlatform* self, s32 flags);
void CPlatform_AI(CPlatform* self);
void CPlatform_DoPhysics(CPlatform* self);
void CPlatform_MoveTo(CPlatform* self, const CVector& target);
s32 CPlatform_Hit(CPlatform* self, s16 damage, const CVector* direction, s32 strength);
// A bouncy platform not yet knocked is knocked flying by the skater's velocity (also by the
// trigger kill of a node it is linked to); BouncyAI is its frame while bouncy.
void CPlatform_Bounce(CPlatform* self, CRindo* skater, const CVector* velocity);
void CPlatform_BouncyAI(CPlatform* self);
// From the skater's physics each physics frame: the bouncy platforms the skaters' boxes touch.
void Platform_HandleBounce();
s32 CPlatform_ExecuteCommand(CPlatform* self, u16 token);
void CPlatform_SetVariable(CPlatform* self, u16 token);
s32 CPlatform_GetVariable(CPlatform* self, u16 token);

// An invisible script runner: level logic that counts signals, waits, pulses, starts movies and
// sounds, and drives a smoke jet or a rain of streaks around the skater.
struct CScriptOnlyBaddy : CBaddy {
  u8 pad540[4];
  u16 rain_count;      // 544
  u16 pad546;
  u32 rain;            // 548: streak records (16 bytes each), 0 = none
  CBit* jet;           // 552: the smoke jet, 0 = none
  u32 sound_voices;    // 556: 0 = none
  s32 sound_period;    // 560: -1 = not re-placed
  s32 sound_volume;    // 564: percentage of the sound's table volume
};
ZEPT_OFFSET(CScriptOnlyBaddy, rain_count, 544);
ZEPT_OFFSET(CScriptOnlyBaddy, rain, 548);
ZEPT_OFFSET(CScriptOnlyBaddy, jet, 552);
ZEPT_OFFSET(CScriptOnlyBaddy, sound_voices, 556);
ZEPT_OFFSET(CScriptOnlyBaddy, sound_period, 560);
ZEPT_OFFSET(CScriptOnlyBaddy, sound_volume, 564);
ZEPT_SIZE(CScriptOnlyBaddy, SCRIPT_ONLY_BADDY_SIZE);
inline constexpr u32 SCRIPT_ONLY_FLAG_4700 = 0x100;

// A rain streak of a script-only object: a gouraud line from its position back along its fall.
struct SRainStreak {
  CVector fall;  // 0: per frame
  u32 line;      // 12: CGPolyLine*, 0 = none (the effects had no room)
};
ZEPT_OFFSET(SRainStreak, line, 12);
ZEPT_SIZE(SRainStreak, 16);

void CScriptOnlyBaddy_CScriptOnlyBaddy(void* object, const u8* data, s32 node);
void CScriptOnlyBaddy_Destructor(CScriptOnlyBaddy* self, s32 flags);
void CScriptOnlyBaddy_AI(CScriptOnlyBaddy* self);
s32 CScriptOnlyBaddy_ExecuteCommand(CScriptOnlyBaddy* self, u16 token);
void CScriptOnlyBaddy_SetVariable(CScriptOnlyBaddy* self, u16 token);

// A traffic car: drives for ever along a chain of trigger nodes (each node's first link is the
// next), 110 units above them, honks at skaters ahead, knocks over skaters that run into it and
// gives a "Car plant" to one that lands on its roof. Its engine sound is the CBaddy's voices
// (+528), re-placed every engine_period (+532) frames.
struct CCar : CBaddy {
  s32 last_node;     // 540: the start of the segment it drives along
  s32 horn_sounded;  // 544: for the skater now ahead
};
ZEPT_OFFSET(CCar, last_node, 540);
ZEPT_OFFSET(CCar, horn_sounded, 544);
ZEPT_SIZE(CCar, CAR_SIZE);
inline constexpr u16 CAR_TAXI = 213, CAR_POLICE = 214, CAR_VAN = 215, CAR_CABLE = 216;
inline constexpr s32 CAR_RIDE_HEIGHT = 0x6e000;  // above the path's nodes
inline constexpr s32 CAR_TOP_SPEED = 0x4ffff;    // the speed stops growing above it
inline constexpr u32 CAR_PASSES_MAX = 8;         // segments one frame may cross

void CCar_CCar(void* object, const u8* data, s32 node, s32 type);
void CCar_Destructor(CCar* self, s32 flags);
void CCar_AI(CCar* self);
s32 CCar_ExecuteCommand(CCar* self, u16 token);
s32 GetDeltaAngle(s32 from, s32 to);  // to - from in -2048..2047
void CollideWithSkaters(CCar* self);
void CollideWithSkater(CCar* self, CRindo* skater, const MATRIX* m, const s16* bounds);
void HonkAtSkaters(CCar* self, const CVector& dir);
// The volume percentage of the cars' engine sounds.
PSX_VAR(s32, CarEngineVolume, 0x800d1e44);

// A sky or distant-scenery model, drawn centred on the camera before the world of each view.
// Trigger commands create backgrounds (numbered in creation order from 0) and show or hide them
// by number.
struct CBackground : CBody {
  s16 number;  // 308: its place in creation order
  u16 pad310;
};
ZEPT_OFFSET(CBackground, number, 308);
ZEPT_SIZE(CBackground, BACKGROUND_SIZE);

// On the item heap's zeroed memory (null: the allocation failed and nothing is made). The
// position is not used: backgrounds are drawn around the camera.
void CBackground_CBackground(void* object, u32 checksum, const CSVector& position);
void CBackground_Destructor(CBackground* self, s32 flags);
void CBackground_AI(CBackground* self);
// Show or hide the newest background of that number; a number no background has changes nothing.
void Backgrnd_On(u16 number);
void Backgrnd_Off(u16 number);


// The classes' tables in the executable.
PSX_VAR(PsxVtableEntry[11], CBaddy_vtable, 0x800a0270);
PSX_VAR(PsxVtableEntry[11], CPlatform_vtable, 0x800a013c);
PSX_VAR(PsxVtableEntry[11], CScriptOnlyBaddy_vtable, 0x800a0218);
PSX_VAR(PsxVtableEntry[11], CCar_vtable, 0x800a233c);
PSX_VAR(PsxVtableEntry[8], CBackground_vtable, 0x800a3494);
// The number of live script-switched backgrounds (the next one created takes it as its number).
PSX_VAR(u16, BackgroundCount, 0x800d1fe8);
