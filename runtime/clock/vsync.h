// The PS1 system library's vertical-blank and interrupt calls, and the host's Pause, all run
// on the vertical-blank clock.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

s32 VSync(s32 mode);
s32 VSyncCallback(u32 callback);
s32 ResetCallback();
s32 InterruptCallback();
s32 DMACallback();
u32 SetIntrMask(u32 mask);
void Pause(s32 blanks);
void pause_reports_forget();  // for tests: each kind of hopeless Pause is reported again

// Game code calls them at their PS1 addresses.
PSX_FN(0x8008eebc, VSync, s32(s32));
PSX_FN(0x80096c14, VSyncCallback, s32(u32));
PSX_FN(0x80096b84, ResetCallback, s32());
