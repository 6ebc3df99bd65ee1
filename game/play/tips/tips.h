// Trick tips shown during career runs: the next general tip at the start of a run, and a
// situational tip when the skater's counters show a recurring problem; "TIP: " the first time,
// "REMEMBER: " once more, the career block keeping which were seen.
#pragma once

#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CRindo;

// One tip: kind 0 general (a start-of-run tip), 1 or 2 situational; up to three lines.
struct STrickTip {
  u32 kind;
  u32 word4;  // 2 (1 for tips 20 and 23)
  u32 lines[3];  // char*, 0 = none
};
ZEPT_SIZE(STrickTip, 20);
inline constexpr u32 TRICK_TIPS = 26;

// The tips' state: a static object (its table has only the destructor row).
struct STrickTips {
  u32 vtable;
  u8 pad4[84];
  s32 frames;            // 88: of this run
  s32 last_attempt;      // 92: run frame of the last tip attempt
  u32 pad96;
  CRindo* skater;        // 100: the first skater
  u8 pad104[40];
  u32 shown[4];          // 144: header, lines 1-3 (char*, 0 = none; no header = nothing shown)
  s32 frames_left;       // 160
  s32 largest[13];       // 164: largest value seen of skater counter 536 + 4 i; +212 that of +524
  s32 rises[13];         // 216: rises of skater counter 536 + 4 i since its tip was triggered
  s32 up_held;           // 268: frames the up button has been held
  s32 ready;             // 272: 1 after TrickTips_Init
};
ZEPT_OFFSET(STrickTips, frames, 88);
ZEPT_OFFSET(STrickTips, skater, 100);
ZEPT_OFFSET(STrickTips, shown, 144);
ZEPT_OFFSET(STrickTips, frames_left, 160);
ZEPT_OFFSET(STrickTips, largest, 164);
ZEPT_OFFSET(STrickTips, rises, 216);
ZEPT_OFFSET(STrickTips, up_held, 268);
ZEPT_OFFSET(STrickTips, ready, 272);
ZEPT_SIZE(STrickTips, 276);

PSX_VAR(STrickTip[TRICK_TIPS], TrickTipTable, 0x800a28c4);
PSX_VAR(STrickTips, TrickTipsState, 0x800d38c8);
PSX_VAR(u32, TrickTipHeaderFirst, 0x800d1fa0);   // char* "TIP: "
PSX_VAR(u32, TrickTipHeaderSecond, 0x800d1fa4);  // char* "REMEMBER: "

void TrickTips_Init();
void TrickTips_Update();
void TrickTips_Tick(STrickTips* tips);
void TrickTips_Display();
// The tip's x position by its frames left: sliding in over the first ten, out over the last nine.
s16 TrickTips_X(s32 frames_left);
// The tips' static initialiser: the state object's table.
void TrickTips_StaticInit();

PSX_FN(0x8007236c, TrickTips_Init, void());
PSX_FN(0x80072404, TrickTips_Update, void());
