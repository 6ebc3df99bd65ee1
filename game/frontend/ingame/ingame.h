// The in-game menus: pause, results, replays and competitions, and the menu state per step.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

PSX_FN(0x800171f0, Front_CreateMenus, void());
PSX_FN(0x80017d70, Front_Display, void());
PSX_FN(0x8001a6f8, Front_Update, void());
PSX_FN(0x8001a2bc, Front_SwitchOnEndLevelMenu, void());
PSX_FN(0x8001a5e0, Front_SwitchOnHorseMenu, void());
PSX_FN(0x8001a5b8, Front_SwitchOnStartLevelMenu, void());
PSX_FN(0x8001a1c8, Front_SwitchOnJudgesScreen, void());

// The menu state machine.
PSX_VAR(s32, GFrontUpdateArmed, 0x800d13e4);
PSX_VAR(s32, GQuitHoldActive, 0x800d14d8);
PSX_VAR(u32, GQuitHoldStart, 0x800d14dc);
PSX_VAR(s32, GMenuIgnoreFrames, 0x800d1514);
PSX_VAR(s32, GStartPad1, 0x800d151c);
PSX_VAR(s32, GStartPad2, 0x800d1520);
PSX_VAR(s32, GCheatWobble, 0x800d1410);
PSX_VAR(s32, GCheatWobblePhase, 0x800d1414);
PSX_VAR(s32, GCareerSaved, 0x800d10f8);
// The menu objects.
PSX_VAR(u32, GPauseMenu, 0x800d1474);
PSX_VAR(u32, GRestartMenu, 0x800d1478);
PSX_VAR(u32, GYesNoMenu, 0x800d1428);
PSX_VAR(u32, GEndRunMenu, 0x800d142c);
PSX_VAR(u32, GVideoMenu, 0x800d1430);
PSX_VAR(u32, GLoadedVideoMenu, 0x800d1434);
PSX_VAR(u32, GCompVideoMenu, 0x800d1438);
PSX_VAR(u32, GCompMenu, 0x800d143c);
PSX_VAR(u32, GSoundMenu, 0x800d1440);
// Texts, the sound lines, the editors' cursors and the sound levels shown.
PSX_VAR(u32[156], GFrontText, 0x800a5d60);
PSX_VAR(char[24], GSfxLine, 0x800a5d2c);
PSX_VAR(char[24], GMusicLine, 0x800a5d44);
PSX_VAR(s32, GTextCursorBlink, 0x800d1100);
PSX_VAR(s32, GHighScoreEntry, 0x800d13dc);
PSX_VAR(s32, GHighScoreCursor, 0x800d13e0);
PSX_VAR(s32, GSfxLevelShown, 0x800d21fc);
PSX_VAR(s32, GMusicLevelShown, 0x800d2200);
// The HORSE turn screens.
PSX_VAR(s32, GHorseShowStep, 0x800d14f8);
PSX_VAR(s32, GHorseGameOver, 0x800d13c4);
PSX_VAR(s32, GHorseResultTimer, 0x800d17bc);
PSX_LABEL(0x800a5b28, "GHorseFallingText");  // the falling-letters text effect
