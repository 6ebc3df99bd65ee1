// The in-game heads-up display. Each skater carries a CPanelData (at CRindo +2340): the tricks of
// the running combo, its value and multiplier, the trick text built from the names, the banked
// score and the run's counters. The skater's trick code reports tricks, landings and bails through
// the Panel_ entry points; Panel_Display draws every player's panel once a frame at the places
// of the screen layout: score and special meter, run time, trick text and combo value, the
// out-of-bounds message, the collected letters and the replay control line. The small 2D
// drawing services at the end are shared with the in-game menus.
#pragma once

#include "game/engine/text/text.h"
#include "gpu/libgpu/libgpu_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/hook.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CRindo;
struct TextureAnimFrame;

// ---- the record ---------------------------------------------------------------------------------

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

// ---- globals --------------------------------------------------------------------------------------

PSX_VAR(u32, PanelLastComboTotal, 0x800d1ec8);  // shown while the trick text falls
PSX_VAR(u32, PanelFontAnim, 0x800d1e4c);        // TextureAnimFrame* of the level's "Font"
PSX_VAR(s32, PanelDrawn, 0x800d1ecc);           // 1 once the display has linked a primitive
PSX_VAR(s32, PanelLetterTimer, 0x800d1e64);     // the letters' slide, 40 from a new letter
PSX_VAR(s32, PanelLetterX, 0x800d1e68);         // x of the letter column
PSX_VAR(char[PANEL_LETTERS][4], PanelLetterText, 0x800d1e6c);  // "S", "K", "A", "T", "E"
PSX_VAR(s32, PanelBeepThreshold, 0x800d23c0);   // of the run timer's last ten seconds (600 idle)

// ---- combo bookkeeping (called by the skater's trick code) -----------------------------------------

void Panel_PlayerInit(s32 player, CRindo* skater);
void Panel_TrickStart(CRindo* skater, s32 status);
void Panel_Trick(CRindo* skater, const char* name, s32 score, s32 flags);
void Panel_AddToLastTrick(CRindo* skater, s32 points);
void Panel_Land(CRindo* skater);
void Panel_Bail(CRindo* skater);
void Panel_Nop(s32 value);
void Panel_Nop2();
s32 Panel_SumTrickScores(const CPanelData* panel);
// "SWITCH " or "" by the roster stance and the riding-switch bit (+308 bit 1); result holds 8.
void Panel_SwitchPrefix(const CRindo* skater, char* result);

void CTrick_Set(CTrick* self, const char* name, s32 score, s32 flags);
void CPanelData_Trick(CPanelData* self, const char* name, s32 score, s32 flags);
void CPanelData_Land(CPanelData* self);
void CPanelData_Bail(CPanelData* self);
void CPanelData_TrickMessage(CPanelData* self);
void CPanelData_TrickMessageRefresh(CPanelData* self);
void CPanelData_OutOfBounds(CPanelData* self);

// The combo's doubled multiplier: n tricks, h half turns.
s32 panel_multiplier(s32 tricks, s32 half_turns);
// The graffiti colour of a skater: player 1 blue, the other red; else the given grey.
void GraffitiColor(const CRindo* skater, u8* r, u8* g, u8* b);

// ---- other entry points ---------------------------------------------------------------------------

void Panel_FindFontAnim();
void Panel_ShowViewportMessage(CPanelData* panel);
// Offsets of a layout slot's messages; (0, 0) for slots without one.
void Panel_GetViewportMessOffset(s32 slot, s32* dx, s32* dy);
void CPanelData_DisplayTrick(CPanelData* self, CRindo* skater, s32 x, s32 y);
void Panel_TrickScore(CRindo* skater, s32 x, s32 y);

// ---- the display of a frame -------------------------------------------------------------------------

inline constexpr s32 PANEL_SLOTS = 10;  // panel index + 2 x screen layout

void Panel_Display();
void DisplayScore(CRindo* skater, s32 x, s32 y);
void DisplayTime(CRindo* skater, s32 x, s32 y);
void DisplayOutOfBounds(CRindo* skater, s32 x, s32 y);
void DisplayTapesSkate();
void Panel_ReplayInstructions();

PSX_FN(0x8006dc78, Panel_Display, void());
PSX_FN(0x8006c4e8, Panel_Nop2, void());

// ---- drawing services ---------------------------------------------------------------------------------

void Panel_addPrim(void* primitive);
void Panel_DrawFlatShadedPoly(s32 x, s32 y, s32 w, s32 h, u8 r, u8 g, u8 b, s32 entry);
// Right edge (r1, g1, b1), left edge (r0, g0, b0).
void DrawGouraudPoly(s32 x, s32 y, s32 w, s32 h, u8 r1, u8 g1, u8 b1, u8 r0, u8 g0, u8 b0, s32 entry);
// The corners of a textured quad for an animation frame authored for 320 columns.
void Panel_SetStretchedScreenCoords(s32 x, s32 y, POLY_FT4* quad, const TextureAnimFrame* frame);
// The quad (corners set above) textured from the frame, linked at entry 0.
void Panel_DrawTexturedPoly(const POLY_FT4* quad, const TextureAnimFrame* frame);

PSX_FN(0x8006c610, Panel_DrawFlatShadedPoly, void(s32, s32, s32, s32, u8, u8, u8, s32));
