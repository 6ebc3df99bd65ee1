// Script-driven level objects: scripted and bouncy platforms, script-only objects, traffic cars
// and the script-switched backgrounds.
#pragma once

#include "game/engine/object/object.h"
#include "gpu/geom/geom_types.h"
#include "runtime/core/hook.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

// Item flag of a platform that takes part in the bounce tests.
inline constexpr u16 ITEM_BOUNCE_TESTED = 0x0100;
// Script flags (+428) of a platform.
inline constexpr u32 PLATFORM_BOUNCY = 0x10;
inline constexpr u32 PLATFORM_KNOCKED = 0x20;  // a bouncy platform that was knocked

struct CBit;
struct CRindo;

// The base of every script-running level object (CPlatform, CScriptOnlyBaddy, CCar): its script
// is a stream of u16 tokens inside its trigger node (game/play/script runs it).
struct CBaddy : CSuper {
  u8 pad408[4];
  u8 running;            // 412: 1 while the script runs
  u8 pad413;
  u8 gravity;            // 414: CPlatform: non-zero adds the gravity vector every frame
  u8 script_byte;        // 415: hits taken by a platform; a script variable too
  u8 signal_count;       // 416: frames that found the signal bit
  u8 death_pulse_sent;   // 417: also set by the trigger kill before it knocks a bouncy platform
  u8 pad418[2];
  u16 frame_input;       // 420: the input flags of this frame
  u16 pad422;
  u16 script_value;      // 424: 32 at construction; scripts alone use it
  u16 pad426;
  u32 script_flags;      // 428: class-specific mode bits
  u32 script_pos;        // 432: the next token
  u32 labels[8];         // 436: label positions
  u16 params[6];         // 468: parameter slots (meaning per class)
  u8 pad480[8];
  s16 field488;          // 488: 52 in a car
  s16 eye_height;        // 490: whole units above the position, for the line of sight
  u16 user_vars[6];      // 492
  u8 pad504[4];
  u16 wait;              // 508: frames the script step still skips
  u8 pad510[6];
  CVector target;        // 516: movement target (CPlatform)
  u32 voices;            // 528: the looping sound's voices, 0 = none
  s32 engine_period;     // 532: frames between re-placings of a car's engine sound; -1 at construction
  CRindo* owner;         // 536: the skater whose movement made the object, or null
};
ZEPT_OFFSET(CBaddy, running, 412);
ZEPT_OFFSET(CBaddy, gravity, 414);
ZEPT_OFFSET(CBaddy, script_byte, 415);
ZEPT_OFFSET(CBaddy, signal_count, 416);
ZEPT_OFFSET(CBaddy, death_pulse_sent, 417);
ZEPT_OFFSET(CBaddy, frame_input, 420);
ZEPT_OFFSET(CBaddy, script_value, 424);
ZEPT_OFFSET(CBaddy, script_flags, 428);
ZEPT_OFFSET(CBaddy, script_pos, 432);
ZEPT_OFFSET(CBaddy, labels, 436);
ZEPT_OFFSET(CBaddy, params, 468);
ZEPT_OFFSET(CBaddy, eye_height, 490);
ZEPT_OFFSET(CBaddy, user_vars, 492);
ZEPT_OFFSET(CBaddy, wait, 508);
ZEPT_OFFSET(CBaddy, target, 516);
ZEPT_OFFSET(CBaddy, voices, 528);
ZEPT_OFFSET(CBaddy, field488, 488);
ZEPT_OFFSET(CBaddy, engine_period, 532);
ZEPT_OFFSET(CBaddy, owner, 536);
ZEPT_SIZE(CBaddy, 540);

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
ZEPT_SIZE(CPlatform, 600);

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
ZEPT_SIZE(CScriptOnlyBaddy, 568);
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
ZEPT_SIZE(CCar, 548);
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
ZEPT_SIZE(CBackground, 312);

// On the item heap's zeroed memory (null: the allocation failed and nothing is made). The
// position is not used: backgrounds are drawn around the camera.
void CBackground_CBackground(void* object, u32 checksum, const CSVector& position);
void CBackground_Destructor(CBackground* self, s32 flags);
void CBackground_AI(CBackground* self);
// Show or hide the newest background of that number; a number no background has changes nothing.
void Backgrnd_On(u16 number);
void Backgrnd_Off(u16 number);

// Object sizes of the classes a trigger node makes.
inline constexpr u32 SCRIPT_ONLY_BADDY_SIZE = 568;
inline constexpr u32 CAR_SIZE = 548;
inline constexpr u32 PLATFORM_SIZE = 600;
inline constexpr u32 BACKGROUND_SIZE = 312;

// The classes' tables in the executable.
PSX_VAR(PsxVtableEntry[11], CBaddy_vtable, 0x800a0270);
PSX_VAR(PsxVtableEntry[11], CPlatform_vtable, 0x800a013c);
PSX_VAR(PsxVtableEntry[11], CScriptOnlyBaddy_vtable, 0x800a0218);
PSX_VAR(PsxVtableEntry[11], CCar_vtable, 0x800a233c);
PSX_VAR(PsxVtableEntry[8], CBackground_vtable, 0x800a3494);
// The number of live script-switched backgrounds (the next one created takes it as its number).
PSX_VAR(u16, BackgroundCount, 0x800d1fe8);
