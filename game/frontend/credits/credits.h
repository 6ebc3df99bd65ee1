// The credits: the scrolling text, the music videos and the skaters shown beside them.
//
// Credits_Run reads "music.txt" (kind 0) or "credits.txt" (kind 1), scrolls its lines up the
// in-game display over a background (the music videos, or the roster's skaters turning one at a
// time) and returns when the text has gone or the player leaves.
#pragma once

#include "game/engine/object/object.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CRindo;

// The scrolling credits, their music videos and the skaters shown beside them.
PSX_VAR(s32[2], SCROLL_COUNT, 0x800d1b98);  // passes per one-pixel scroll step, by kind
PSX_VAR(s32, GCreditsSkaterX, 0x800d1ba8);
PSX_VAR(s32, GCreditsSkaterYBase, 0x800d1ba4);
PSX_VAR(s32, GCreditsSkaterY, 0x800d22a4);
PSX_VAR(s32[10], GCreditsMovieList, 0x800be3d0);
PSX_VAR(s32, GCreditsMovieState, 0x800d2274);  // 0 fading in, 1 holding, 2 fading out
PSX_VAR(s32, GCreditsMovieLevel, 0x800d2278);
PSX_VAR(s32, GCreditsMovieIndex, 0x800d227c);
PSX_VAR(u32, GCreditsMovieQuad, 0x800d2280);
PSX_VAR(s32, GCreditsMovieX, 0x800d226c);
PSX_VAR(s32, GCreditsMovieY, 0x800d2270);
PSX_VAR(s32, GCreditsSkaterShown, 0x800d2284);
PSX_VAR(s32, GCreditsSkaterNext, 0x800d2288);
PSX_VAR(s32, GCreditsSkaterTimer, 0x800d228c);
PSX_VAR(s16[3], GCreditsSkaterAngles, 0x800d2294);
PSX_VAR(u32, GCreditsSkater, 0x800d229c);
PSX_VAR(u32, GCreditsViewport, 0x800d22a0);
PSX_VAR(s32[10], GCreditsSkaterRegions, 0x800d2bf0);
PSX_VAR(SLighting, GCreditsLighting, 0x800be3f8);  // the credits skater's lights

inline constexpr s32 CREDITS_MUSIC = 0, CREDITS_GAME = 1;
inline constexpr u32 CREDITS_LINES = 400;
inline constexpr u32 CREDITS_LINE_BYTES = 30;  // 29 characters and the terminating zero
inline constexpr u32 CREDITS_MOVIES = 10;
inline constexpr u32 CREDITS_SKATERS = 10;     // the regular skaters; the hidden one does not show
inline constexpr s32 CREDITS_HOLD_PASSES = 500;
inline constexpr s32 CREDITS_SKATER_PASSES = 500;
inline constexpr u32 CREDITS_MOVIE_TPAGE = 0x108;

void Credits_Run(s32 kind, s32 flag);
void Credits_Background(s32 kind, s32 step, s32 flag);
void Credits_MovieBackground(s32 step);
void Credits_SkaterBackground(s32 step, s32 flag);
CRindo* Credits_CreateSkater(s32 slot);
// The start-up initialiser of the credits' data.
void Credits_StaticInit();
// Splits a text into the line table (CREDITS_LINES slots of CREDITS_LINE_BYTES): a carriage
// return ends a line and the byte after it is skipped, a longer line goes on in the next slot,
// the first '#' or zero byte ends the text. Returns the number of lines.
s32 credits_split_lines(const u8* text, u32 size, char* table);
