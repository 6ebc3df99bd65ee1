// The in-game heads-up display. Each skater carries a CPanelData (at CRindo +2340): the tricks of
// the running combo, its value and multiplier, the trick text built from the names, the banked
// score and the run's counters. The skater's trick code reports tricks, landings and bails through
// the Panel_ entry points; Panel_Display draws every player's panel once a frame at the places
// of the screen layout: score and special meter, run time, trick text and combo value, the
// out-of-bounds message, the collected letters and the replay control line. The small 2D
// drawing services at the end are shared with the in-game menus. The record is the engine's
// (game/engine/game/panel_data.h), as the skater's is.
#pragma once

#include "game/engine/game/panel_data.h"
#include "game/engine/text/text.h"
#include "gpu/libgpu/libgpu_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/hook.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CRindo;
struct TextureAnimFrame;

// ---- globals --------------------------------------------------------------------------------------

// The score panel's sprites (Sprite*, 0 for none), which the level start makes.
PSX_VAR(u32, GScorePanelSprite, 0x800d184c);  // "scorep.bmp"
PSX_VAR(u32, GSpecialBarSprite, 0x800d1854);  // "spec_bar.bmp", the special bar's frame

PSX_VAR(u32, PanelLastComboTotal, 0x800d1ec8);  // shown while the trick text falls
PSX_VAR(u32, PanelFontAnim, 0x800d1e4c);        // TextureAnimFrame* of the level's "Font"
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

void Panel_DrawFlatShadedPoly(s32 x, s32 y, s32 w, s32 h, u8 r, u8 g, u8 b, s32 entry);
// Right edge (r1, g1, b1), left edge (r0, g0, b0).
void DrawGouraudPoly(s32 x, s32 y, s32 w, s32 h, u8 r1, u8 g1, u8 b1, u8 r0, u8 g0, u8 b0, s32 entry);
// The corners of a textured quad for an animation frame authored for 320 columns.
void Panel_SetStretchedScreenCoords(s32 x, s32 y, POLY_FT4* quad, const TextureAnimFrame* frame);
// The quad (corners set above) textured from the frame, linked at entry 0.
void Panel_DrawTexturedPoly(const POLY_FT4* quad, const TextureAnimFrame* frame);
// A draw area of the whole screen linked at the head of `entry`, so that what is linked at that
// entry and below draws anywhere on the screen, whatever view's rectangle was in force.
void panel_draw_whole_screen(s32 entry);

PSX_FN(0x8006c610, Panel_DrawFlatShadedPoly, void(s32, s32, s32, s32, u8, u8, u8, s32));

// What the display calls in the front end above it (it has no PS1 address): the sprite
// widget's draw of a panel sprite (a Sprite* at its PS1 address), at the 2D depth, colour
// (r, g, b).
ZEPT_HOOK(void, panel_hook_draw_sprite, u32 sprite, s32 x, s32 y, s32 r, s32 g, s32 b);
