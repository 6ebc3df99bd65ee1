// The front end's shell: its main loop, the loading screens and the level start.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

struct SSaveGame;

PSX_FN(0x8005bb70, Shell_Main, void());
PSX_FN(0x80059018, Shell_WaitFieldFlip, void());
PSX_FN(0x8005cba0, LoadScreen_Show, void());
PSX_FN(0x8001ccf8, Front_LoadLevelAssets, void(SSaveGame*));
PSX_FN(0x800171e8, Front_LoadPreferences, void(u8*));
PSX_FN(0x8001cbf0, Front_SaveGameState, void());
PSX_FN(0x800160bc, Front_PrintDemo, void());
