// Career progress, preferences and the HORSE game state.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

PSX_FN(0x80010000, Career_Init, void());
PSX_FN(0x800105f4, Options_Init, void());
PSX_FN(0x800106e0, Career_Got, s32(s32));
PSX_FN(0x800162bc, Horse_Reset, void());

// The career block (2560 bytes saved) and the preferences.
PSX_VAR(u8[2560], CareerData, 0x800a6844);
PSX_VAR(s32, GPrefSfxLevel, 0x800a4118);
PSX_VAR(s32, GPrefMusicLevel, 0x800a411c);
PSX_VAR(s32[2], GPrefAutoKick, 0x800a4228);
PSX_VAR(s32[2], GPrefVibration, 0x800a4230);
PSX_VAR(s32[4], GPrefButtons1, 0x800a4238);
PSX_VAR(s32[4], GPrefButtons2, 0x800a4248);
PSX_VAR(char[4], GPrefInitials, 0x800a4258);
PSX_VAR(s32, GPrefTrickTips, 0x800a429c);
PSX_VAR(s32, GPrefScoreDisplay, 0x800a42a0);
PSX_VAR(s32, GPrefHorseLength, 0x800a42a4);
PSX_VAR(char[16], GPrefHorseWord, 0x800a42a8);
// The HORSE game.
PSX_VAR(s32, GHorsePhase, 0x800d17a0);   // 0 set a score, 1 match the target
PSX_VAR(s32, GHorseTarget, 0x800d17a4);
PSX_VAR(s32, GHorseStartIndex, 0x800d17ac);  // among the level's HORSE restart points
PSX_VAR(s32[2], GHorseLetters, 0x800d17b0);
PSX_VAR(s32, GHorseEditCursor, 0x800d17b8);
PSX_VAR(s32, GHorseSoundDone, 0x800d14f4);
// The sliding statistics lines' left and right x positions.
PSX_VAR(s32[8], GStatLeftX, 0x800a5cec);
PSX_VAR(s32[8], GStatRightX, 0x800a5d0c);
