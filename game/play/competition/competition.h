// Competitions and the crowd sound of crowd levels.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

void Crowd_Nop();
void Crowd_Start();
void Crowd_Stop();
void Crowd_Update();
// A landed trick's score makes the crowd cheer; a bail's lost score makes it groan (small ones
// queue scattered noises).
void Crowd_TrickLanded(s32 score);
void Crowd_Bail(s32 value);
void Crowd_RandomNoise(s32 volume);
// The bail of a trick without a combo: the crowd does nothing.
void Crowd_Cheer(s32 speed);
// 0 when the value is the target; else the value moves a step towards it (or onto it when
// nearer than a step) and 1.
s32 Crowd_MoveTowards(s32& value, s32 target, s32 step);

PSX_FN(0x800109b0, Crowd_Nop, void());
PSX_FN(0x800109b8, Crowd_Start, void());
PSX_FN(0x80010bb8, Crowd_Update, void());
PSX_FN(0x80010ac0, Crowd_Stop, void());

// The competition's one state record and its score anchors.
PSX_VAR(u8[304], CompetitionState, 0x800c0fdc);
PSX_VAR(u16[5], CompAnchors, 0x800d1fc0);
// The crowd loop: its voices, volumes, the volumes being moved towards and queued noises.
PSX_VAR(u32, CrowdVoice, 0x800a42b8);
PSX_VAR(s32, CrowdVolumeL, 0x800a42bc);
PSX_VAR(s32, CrowdVolumeR, 0x800a42c0);
PSX_VAR(s32, CrowdTargetL, 0x800a42c4);
PSX_VAR(s32, CrowdTargetR, 0x800a42c8);
PSX_VAR(s32, CrowdPendingNoises, 0x800d10ec);
