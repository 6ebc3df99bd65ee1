// The credits: the scrolling text, the music videos and the skaters shown beside them.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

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
