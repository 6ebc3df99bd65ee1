// The game's sound effects: numbered sounds from the main and level VAB banks played on the
// 24 voices, their volumes, positions and pitch, reverb, and the per-blank voice processing.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

PSX_FN(0x8004b038, SFX_InitAtStart, void());
PSX_FN(0x8004b09c, SFX_LoadMainBank, void(const char*));
PSX_FN(0x8004b9ec, SFX_Stop, void(u32));
PSX_FN(0x8004b8e8, SFX_ClearPause, void());
PSX_FN(0x8004ba34, SFX_ResetVoices, void());
PSX_FN(0x8004bf30, SFX_ProcessingPerFrame, void());
PSX_FN(0x8004bb1c, SFX_SetReverbDepth, void(s32, s32));
PSX_FN(0x8004bafc, SFX_ReverbOff, void());
PSX_FN(0x8004b180, SFX_EmptyHookA, void());
PSX_FN(0x8004bb5c, SFX_EmptyHookB, void());
PSX_FN(0x8004b8e0, SFX_EmptyHookC, void());
