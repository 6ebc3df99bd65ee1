// The heads-up display's record of a player's combo and score, embedded in the skater's record
// (CRindo +2340): the tricks of the running combo, its value and multiplier, the trick text built
// from the names, the banked score and the run's counters. The heads-up display's module
// (game/play/panel) keeps it; the engine's top level reads it with the skater.
#pragma once

#include "game/engine/text/text.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CRindo;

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

inline constexpr s32 PANEL_TRICKS = 20;         // entries of the list
inline constexpr s32 PANEL_TRICKS_COUNTED = 19; // the last entry takes further tricks, uncounted
inline constexpr u32 PANEL_LINE = 100;          // bytes of a text line
inline constexpr s32 PANEL_LETTERS = 5;         // S, K, A, T, E

// Trick-text states (+332).
enum : s32 {
  TRICK_TEXT_NONE = 0,
  TRICK_TEXT_GROWING = 1,
  TRICK_TEXT_SETTLING = 2,
  TRICK_TEXT_HOLDING = 3,
  TRICK_TEXT_SHRINKING = 4,
  TRICK_TEXT_FALLING = 5,
};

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
  char best_combo_text[3][PANEL_LINE];  // +20
  s32 points_to_count;        // +320 of the last landed combo, still to go into the score
  s32 last_combo_base;        // +324
  s32 last_combo_multiplier;  // +328 doubled
  s32 text_state;             // +332
  s32 text_frames;            // +336
  s32 trick_added;            // +340 since the last landing or bail
  s32 text_fall;              // +344 the trick text is asked to fall
  u8 pad348[8];
  FallingTextEffect trick_text_effect;     // +356
  s32 out_of_bounds;                       // +428 message kind, 0 none
  FallingTextEffect out_of_bounds_effect;  // +432
  CTrick tricks[PANEL_TRICKS];  // +504
  s32 trick_count;            // +904 0..19
  char trick_text[3][PANEL_LINE];  // +908
  s32 text_half_turns;        // +1208 for which the trick text was last built
  s32 word1212;               // +1212
  s32 trick_status;           // +1216 0..2
  s32 word1220;               // +1220
  s32 letters[PANEL_LETTERS]; // +1224 1 = collected
  s32 goal_items;             // +1244
  s32 words1248[5];           // +1248
  s32 count_delay;            // +1268 frames before the last combo counts into the score
};
ZEPT_OFFSET(CPanelData, index, 8);
ZEPT_OFFSET(CPanelData, best_combo_value, 16);
ZEPT_OFFSET(CPanelData, best_combo_text, 20);
ZEPT_OFFSET(CPanelData, points_to_count, 320);
ZEPT_OFFSET(CPanelData, text_state, 332);
ZEPT_OFFSET(CPanelData, text_fall, 344);
ZEPT_OFFSET(CPanelData, trick_text_effect, 356);
ZEPT_OFFSET(CPanelData, out_of_bounds, 428);
ZEPT_OFFSET(CPanelData, out_of_bounds_effect, 432);
ZEPT_OFFSET(CPanelData, tricks, 504);
ZEPT_OFFSET(CPanelData, trick_count, 904);
ZEPT_OFFSET(CPanelData, trick_text, 908);
ZEPT_OFFSET(CPanelData, text_half_turns, 1208);
ZEPT_OFFSET(CPanelData, word1212, 1212);
ZEPT_OFFSET(CPanelData, trick_status, 1216);
ZEPT_OFFSET(CPanelData, letters, 1224);
ZEPT_OFFSET(CPanelData, goal_items, 1244);
ZEPT_OFFSET(CPanelData, count_delay, 1268);
ZEPT_SIZE(CPanelData, 1272);
