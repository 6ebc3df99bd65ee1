// Replays: the recorder and player, highlights and playback control, and the replay camera
// points.
#pragma once

#include "game/engine/game/players.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

PSX_FN(0x80069670, Video_Cleanup, void());
PSX_FN(0x8006ac84, Video_HandleStepping, void());
PSX_FN(0x800694a0, Video_InitOnce, void());
PSX_FN(0x8006952c, Video_Nop, void());
PSX_FN(0x80069684, Video_Start, void(CRindo*, s32, s32, s32));
PSX_FN(0x800695f4, Video_SyncObsIfNeeded, void());
PSX_FN(0x8004e1d4, CamPt_Reset, void());
PSX_FN(0x8004e1e0, CamPt_Init, void());

// Replay camera points: the level's points (trigger node of each) and their flags.
PSX_VAR(s32, CamPtCount, 0x800d1b6c);
PSX_VAR(s16[70], CamPtNodes, 0x800be344);
PSX_VAR(u32[70], CamPtFlags, 0x800be22c);
// The recorder's bit widths and prefix codes, and the muted flag while objects are synced.
PSX_VAR(s32[7], VideoPosWidths, 0x800bf498);
PSX_VAR(s32[7], VideoAngleWidths, 0x800bf4b4);
PSX_VAR(s32[7], VideoSpinWidths, 0x800bf4d0);
PSX_VAR(s32[7], VideoPrefixCodes, 0x800bf4ec);
PSX_VAR(s32[7], VideoPrefixLengths, 0x800bf508);
PSX_VAR(s32, VideoMuted, 0x800d1de4);
PSX_VAR(s32, VideoStepping, 0x800d1734);  // single-frame stepping of a replay is on
PSX_FN(0x80068e8c, Video_SFXPlay, void(s32, s32, s32));  // queues the sound for the replay
