// The front end's shell: its main loop, the loading screens and the level start.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct SSaveGame;

PSX_FN(0x8005bb70, Shell_Main, void());
void Shell_WaitFieldFlip();
PSX_FN(0x80059018, Shell_WaitFieldFlip, void());
PSX_VAR(s32, GShellFieldFlag, 0x800d1c44);  // the field Shell_WaitFieldFlip saw last
PSX_FN(0x8005cba0, LoadScreen_Show, void());
PSX_FN(0x8001ccf8, Front_LoadLevelAssets, void(SSaveGame*));
PSX_FN(0x800171e8, Front_LoadPreferences, void(u8*));
PSX_FN(0x8001cbf0, Front_SaveGameState, void());
PSX_FN(0x800160bc, Front_PrintDemo, void());

// The shell loop's state.
PSX_VAR(s32, GAttractFlag, 0x800d1cb8);         // raised by the START+SELECT reset
PSX_VAR(s32, GResetHoldCountdown, 0x800d2348);  // hold frames left before the reset (110)
PSX_VAR(s32, GBootCareerPending, 0x800d1cb4);
PSX_VAR(s32, GCareerPresent, 0x800d1d80);
PSX_VAR(s32, GShellDisplayOn, 0x800d1dc0);
PSX_VAR(u32, GShellPrimBlock, 0x800b09c4);
// The menu music.
PSX_VAR(s32, GShellMusicTrack, 0x800d1cbc);  // sound number, -1 none
PSX_VAR(s32, GShellMusicPending, 0x800d1cc4);
PSX_VAR(s32, GShellMusicVolume, 0x800d1cc0);
PSX_VAR(s16, GShellMusicFade, 0x800d1ca0);
PSX_VAR(u32, GShellMusicVoices, 0x800d1ca4);
// The main menu's highlight sprites and the player whose controls are edited.
PSX_VAR(u32, GMenuArrowLeft, 0x800d2358);
PSX_VAR(u32, GMenuArrowRight, 0x800d235c);
PSX_VAR(s32, GControlsPlayer, 0x800d1d28);
// The loading screen.
PSX_VAR(s32, GLoadScreenLevel, 0x800d1cf4);
PSX_VAR(s32, GLoadScreenKind, 0x800d1cf8);
PSX_VAR(s32, GLoadScreenSkater, 0x800d234c);
PSX_VAR(s32, GLoadScreenWaiting, 0x800d1cec);
PSX_VAR(s32, GLoadScreenRedraw, 0x800d1d14);
PSX_VAR(s32, GLoadScreenBlink, 0x800d1d08);
PSX_VAR(u32, GLoadScreenPress, 0x800d1d04);  // its sprites
PSX_VAR(u32, GLoadScreenBack, 0x800d1d0c);
PSX_VAR(u32, GLoadScreenCheck, 0x800d1d00);
PSX_VAR(u8, GLoadScreenGoals, 0x800d1d18);
PSX_LABEL(0x800bf104, "GLoadScreenPad");  // a PadBuffer for both pads
// The level start's panel sprites.
PSX_VAR(u32, GScorePanelSprite, 0x800d184c);
PSX_VAR(u32, GSpecialSprite, 0x800d1850);
PSX_VAR(u32, GSpecialBarSprite, 0x800d1854);
PSX_VAR(u32, GPausedSprite, 0x800d1858);
PSX_FN(0x80017148, Front_ClearScreen, void());
PSX_VAR(u8, GItemsRegion, 0x800d1a15);   // region slots the level start keeps
PSX_VAR(u8, GMedalsRegion, 0x800d1a16);
