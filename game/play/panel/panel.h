// The in-game heads-up display: score, time, combo panel and their layouts.
#pragma once

#include "game/engine/text/text.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

struct CRindo;

PSX_FN(0x8006dc78, Panel_Display, void());
PSX_FN(0x8006c610, Panel_DrawFlatShadedPoly, void(s32, s32, s32, s32, u8, u8, u8, s32));
PSX_FN(0x8006c4e8, Panel_Nop2, void());

// One trick of the running combo.
struct CTrick {
  u32 name;     // +0 char*
  s32 score;    // +4
  s32 flags;    // +8 the caller's flags word
  s32 word12;   // +12 18
  u32 message;  // +16 0
};
ZEPT_OFFSET(CTrick, score, 4);
ZEPT_SIZE(CTrick, 20);

inline constexpr s32 PANEL_TRICKS = 20;

// A player's combo and score bookkeeping, embedded in the skater (CRindo +2340) up to the end
// of its record.
struct CPanelData {
  CRindo* owner;              // +0
  u32 score;                  // +4 the count-up target of the shown score
  u16 index;                  // +8 0 for the head of the skater list, else 1
  u16 tricks_landed;          // +10
  u16 bails;                  // +12
  u16 best_combo_tricks;      // +14
  u32 best_combo_value;       // +16
  char best_combo_text[3][100];  // +20
  s32 points_to_count;        // +320 of the last landed combo, still to go into the score
  s32 last_combo_base;        // +324
  s32 last_combo_multiplier;  // +328 doubled
  s32 text_state;             // +332
  s32 text_frames;            // +336
  s32 trick_added;            // +340
  s32 text_fall;              // +344
  u8 pad348[8];
  FallingTextEffect trick_text_effect;   // +356
  s32 out_of_bounds;          // +428 message kind
  FallingTextEffect out_of_bounds_effect;  // +432
  CTrick tricks[PANEL_TRICKS];  // +504
  s32 trick_count;            // +904
  char trick_text[3][100];    // +908
  s32 text_half_turns;        // +1208
  s32 word1212;               // +1212
  s32 trick_status;           // +1216
  s32 word1220;               // +1220
  s32 letters[5];             // +1224
  s32 goal_items;             // +1244
  s32 words1248[5];           // +1248
  s32 count_delay;            // +1268
};
ZEPT_OFFSET(CPanelData, points_to_count, 320);
ZEPT_OFFSET(CPanelData, trick_text_effect, 356);
ZEPT_OFFSET(CPanelData, out_of_bounds, 428);
ZEPT_OFFSET(CPanelData, out_of_bounds_effect, 432);
ZEPT_OFFSET(CPanelData, tricks, 504);
ZEPT_OFFSET(CPanelData, trick_count, 904);
ZEPT_OFFSET(CPanelData, text_half_turns, 1208);
ZEPT_OFFSET(CPanelData, word1212, 1212);
ZEPT_OFFSET(CPanelData, letters, 1224);
ZEPT_OFFSET(CPanelData, count_delay, 1268);
ZEPT_SIZE(CPanelData, 1272);
