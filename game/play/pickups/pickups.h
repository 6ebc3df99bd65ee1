// Pick-ups: power-ups and letters, tapes and medals, and the goals they count towards.
#pragma once

#include "game/engine/math/vector.h"
#include "game/engine/object/object.h"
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

// A tape of the award screen: flies from its start to its place, grows or shrinks to its target
// scale and hovers; it draws its caption (what the new tape total unlocks) when it is the one to.
struct CTape : CBody {
  u32 bit;                  // 308: an effect bit (CBit*), 0 when none
  u8 pad312[4];
  u32 captions;             // 316: TapeCaption* of the caption table
  s32 place;                // 320: 0..4 on the award screen (set by the front end)
  s32 caption;              // 324: the tape total before the award + place (set by the front end)
  s32 caption_x, caption_y; // 328
  s32 scale_now;            // 336
  s32 scale_start;          // 340
  s32 scale_target;         // 344
  CVector start;            // 348
  CVector end;              // 360
  u8 pad372;
  u8 has_model;             // 373
  u8 pad374[10];
  CVector base;             // 384: the position before hovering
  u16 hover_phase;          // 396
  u16 hover_amplitude;      // 398: at rest
  u16 hover_now;            // 400
  u16 hover_step;           // 402
  u16 lifetime;             // 404: 0xFFFF
  u16 pad406;
  s32 age;                  // 408
};
ZEPT_OFFSET(CTape, bit, 308);
ZEPT_OFFSET(CTape, captions, 316);
ZEPT_OFFSET(CTape, place, 320);
ZEPT_OFFSET(CTape, caption, 324);
ZEPT_OFFSET(CTape, caption_x, 328);
ZEPT_OFFSET(CTape, scale_now, 336);
ZEPT_OFFSET(CTape, scale_target, 344);
ZEPT_OFFSET(CTape, start, 348);
ZEPT_OFFSET(CTape, end, 360);
ZEPT_OFFSET(CTape, has_model, 373);
ZEPT_OFFSET(CTape, base, 384);
ZEPT_OFFSET(CTape, hover_phase, 396);
ZEPT_OFFSET(CTape, hover_step, 402);
ZEPT_OFFSET(CTape, lifetime, 404);
ZEPT_OFFSET(CTape, age, 408);
ZEPT_SIZE(CTape, 412);

// One caption of the award screen: shown when `reward` is 1 (something was unlocked), or always
// by the last tape; up to three lines, a missing one 0.
struct TapeCaption {
  s32 reward;
  u32 lines[3];  // char*
};
ZEPT_SIZE(TapeCaption, 16);
inline constexpr s32 TAPE_CAPTIONS = 30;  // indexed by the tape total

// The tape bits of a level: the score goal, the goal items, the letters, the hidden tape and the
// second score goal.
inline constexpr s32 TAPE_HI_SCORE = 0, TAPE_GOAL_ITEMS = 1, TAPE_LETTERS = 2, TAPE_HIDDEN = 3, TAPE_PRO_SCORE = 4;
// Medal types of the podium: gold, silver, bronze.
inline constexpr s32 MEDAL_TYPE_GOLD = 5, MEDAL_TYPE_SILVER = 6, MEDAL_TYPE_BRONZE = 7;

// The career goals.
s32 Panel_Letter(s32 letter);  // S 0 .. E 4; 1 when it completes the word (and gives its tape)
void Panel_GoalItem(s32 unused);
void Panel_Tape(s32 bit);

// The award screen's tapes; offsets are camera-relative, in whole units.
CTape* Tape_Create(s32 sx, s32 sy, s32 sz, s32 scale, s32 ex, s32 ey, s32 ez, s32 target_scale);
void CTape_CTape(CTape* self, u16 type, const CVector& start, const CVector& end, s32 scale, s32 target_scale,
                 const CVector& velocity, s32 unused, s32 lifetime);
void CTape_Destructor(CTape* self, s32 flags);
void CTape_AI(CTape* self);
void CTape_DoPhysics(CTape* self);
s32 CTape_DisplayTitle(CTape* self);
s32 CTape_DisplayContinueButton(CTape* self);
void CTape_DontDisplay(CTape* self);
void CTape_DeleteStuff(CTape* self);
void CTape_CreateBit(CTape* self);

// A podium medal (a pick-up) at a camera-relative point; null for a type other than gold, silver
// or bronze.
CPowerUp* Medal_Create(s32 type, s32 x, s32 y, s32 z, s32 scale, s32 hover_amplitude);

// A camera-relative point (whole units) in the world (20.12), through the current view's camera.
CVector camera_relative_point(s32 x, s32 y, s32 z);

// The classes' tables in the executable.
PSX_VAR(PsxVtableEntry[8], CPowerUp_vtable, 0x8009f0f8);
PSX_VAR(PsxVtableEntry[8], CTape_vtable, 0x800a3060);
// The region slots of the pick-ups' models (the items and the medals), which the level start
// loads and keeps.
PSX_VAR(u8, GItemsRegion, 0x800d1a15);
PSX_VAR(u8, GMedalsRegion, 0x800d1a16);
// The tape award screen's five tapes.
PSX_VAR(u32[5], GTapeAwardObjects, 0x800a5b14);
// The award screen's captions.
PSX_VAR(TapeCaption[TAPE_CAPTIONS], TapeCaptions, 0x800c0da4);
// Written by each award-screen tape: the title shows, the continue prompt shows.
PSX_VAR(s32, TapeTitleShown, 0x800d1fbc);
PSX_VAR(s32, TapeContinueShown, 0x800d1fb8);
// The message program of a taken letter's text.
inline constexpr u32 LetterMessageProgram_addr = 0x800a5fd0;
