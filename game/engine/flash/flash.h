// The screen flash and fade: one state that a script command flashes the screen with (a colour
// dying away over some logic steps) and the menus fade with (a timed ramp they wait on),
// advanced once per logic step and drawn as one full-screen additive quadrilateral.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

PSX_VAR(u8, FlashPriority, 0x800d1604);  // 0 none; a fade is 255
PSX_VAR(s32, FlashOTEntry, 0x800d1608);
PSX_VAR(s32, FlashFrames, 0x800d160c);   // drawn only while non-zero
PSX_VAR(s32, FadeActive, 0x800d1610);
PSX_VAR(s32, FadeFrames, 0x800d1614);
PSX_VAR(s32[3], FlashLevel, 0x800d2208); // red, green, blue in 16.16
PSX_VAR(s32[3], FlashStep, 0x800d2214);

void Flash_Reset();
void Flash_Screen(u8 r, u8 g, u8 b, int frames, u8 priority, int ot_entry);
void Flash_Fade(int frames, int ot_entry);
int Flash_FadeFinished();
void Flash_Update();
void Flash_Display();
