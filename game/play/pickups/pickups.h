// Pick-ups: power-ups and letters, tapes and medals, and the goals they count towards.
#pragma once

#include "game/engine/math/vector.h"
#include "game/engine/object/object.h"
#include "runtime/core/hook.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

struct CGlow;
struct CRindo;

// A pick-up: the career letters, the hidden tape, bonus tokens, podium medals and markers.
struct CPowerUp : CBody {
  CGlow* glow;              // 308: 0 when none
  u16 fringe_base;          // 312
  u16 fringe_amplitude;     // 314
  u8 has_node;              // 316: a trigger node is attached
  u8 has_model;             // 317
  u8 falling;               // 318
  u8 no_ground;             // 319: falling without a ground
  u8 rest_height;           // 320: above the ground, whole units
  u8 pad321;
  u16 node;                 // 322: the attached trigger node
  s32 ground;               // 324: ground y (20.12); -1 to -4 while not found yet
  CVector base;             // 328: the position before hovering
  u16 hover_phase;          // 340
  u16 hover_amplitude;      // 342
  u16 hover_now;            // 344: shrinks in the last 60 frames
  u16 hover_step;           // 346
  u16 lifetime;             // 348: frames left; 0xFFFF = permanent
  u16 pad350;
  s32 age;                  // 352
};
ZEPT_OFFSET(CPowerUp, glow, 308);
ZEPT_OFFSET(CPowerUp, fringe_base, 312);
ZEPT_OFFSET(CPowerUp, has_node, 316);
ZEPT_OFFSET(CPowerUp, rest_height, 320);
ZEPT_OFFSET(CPowerUp, node, 322);
ZEPT_OFFSET(CPowerUp, ground, 324);
ZEPT_OFFSET(CPowerUp, base, 328);
ZEPT_OFFSET(CPowerUp, hover_phase, 340);
ZEPT_OFFSET(CPowerUp, hover_step, 346);
ZEPT_OFFSET(CPowerUp, lifetime, 348);
ZEPT_OFFSET(CPowerUp, age, 352);
ZEPT_SIZE(CPowerUp, 356);

// Creation flags.
inline constexpr u32 POWERUP_FALLS = 0x4, POWERUP_POPS_UP = 0x8, POWERUP_NO_GROUND = 0x10;
inline constexpr u16 POWERUP_PERMANENT = 0xffff;
// Pick-up types.
inline constexpr u16 PICKUP_K = 4, PICKUP_S = 5, PICKUP_A = 6, PICKUP_E = 10, PICKUP_NO_EFFECT = 14, PICKUP_T = 15,
                     PICKUP_TAPE = 16, PICKUP_MARKER = 18, PICKUP_BONUS_100 = 21, PICKUP_BONUS_200 = 22,
                     PICKUP_BONUS_500 = 23, PICKUP_MEDAL_GOLD = 1636, PICKUP_MEDAL_SILVER = 1637,
                     PICKUP_MEDAL_BRONZE = 1638;

CPowerUp* PowerUp_Create(u16 type, const CVector& position, u32 flags, s32 lifetime, const CVector& velocity);
void CPowerUp_CPowerUp(CPowerUp* self, u16 type, const CVector& position, const CVector& velocity, u32 flags,
                       s32 lifetime);
void CPowerUp_Destructor(CPowerUp* self, s32 flags);
void CPowerUp_SetGravity(CPowerUp* self, s32 gravity, u8 shift);
void CPowerUp_SetTriggerNode(CPowerUp* self, u16 node);
void CPowerUp_DontDisplay(CPowerUp* self);
void CPowerUp_DeleteStuff(CPowerUp* self);
void CPowerUp_Die(CPowerUp* self);
void CPowerUp_CreateBit(CPowerUp* self);
void CPowerUp_AI(CPowerUp* self);
void CPowerUp_Blink(CPowerUp* self);
void CPowerUp_DoPhysics(CPowerUp* self);
void CPowerUp_TakeEffect(CPowerUp* self, CRindo* skater);

// The classes' tables in the executable.
PSX_VAR(PsxVtableEntry[8], CPowerUp_vtable, 0x8009f0f8);
PSX_VAR(PsxVtableEntry[8], CTape_vtable, 0x800a3060);
// The tape award screen's five tapes.
PSX_VAR(u32[5], GTapeAwardObjects, 0x800a5b14);
// The message program of a taken letter's text.
inline constexpr u32 LetterMessageProgram_addr = 0x800a5fd0;

// What a taken pick-up calls in the goals module written later: Panel_Letter (S 0 .. E 4; 1 when
// the word is complete) and Panel_Tape (the goal's tape bit).
ZEPT_HOOK(s32, pickups_hook_panel_letter, s32 letter);
ZEPT_HOOK(void, pickups_hook_panel_tape, s32 bit);
