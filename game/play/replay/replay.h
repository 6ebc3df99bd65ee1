// Replays: the recorder and player, highlights and playback control, and the replay camera
// points.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CRindo;

// EVideoMode.
inline constexpr s32 VIDEO_RECORD = 1;
inline constexpr s32 VIDEO_PLAYBACK = 2;
inline constexpr s32 REPLAY_BUFFER_SIZE = 0x6000;
inline constexpr s32 HIGHLIGHTS = 5;

struct SHighlight {
  s16 first, last;  // frames
  u32 word4;
};
ZEPT_SIZE(SHighlight, 8);

// A player's replay state.
struct SVideoInfo {
  s32 mode;                         // +0 2 while a replay plays back
  u32 buffer;                       // +4 u8*: the replay buffer
  u8 pad8[20];
  s32 frame_count;                  // +28
  s32 frames_left;                  // +32
  u8 pad36[36];
  s32 word72;                       // +72
  s32 highlight;                    // +76 being played
  SHighlight highlights[HIGHLIGHTS];  // +80 records 1..5
  u8 pad120[72];
};
ZEPT_OFFSET(SVideoInfo, frame_count, 28);
ZEPT_OFFSET(SVideoInfo, highlight, 76);
ZEPT_OFFSET(SVideoInfo, highlights, 80);
ZEPT_SIZE(SVideoInfo, 192);

PSX_VAR(SVideoInfo[2], VideoInfo, 0x800bf318);

// The header of a replay buffer.
inline constexpr u32 REPLAY_FRAME_COUNT_AT = 512;   // s32
inline constexpr u32 REPLAY_HIGHLIGHTS_AT = 516;    // five SHighlight
inline constexpr u32 REPLAY_SETUP_AT = 556;         // five s16: players, skater 1, skater 2, level, game mode
inline constexpr u32 REPLAY_GOALS_AT = 568;         // u8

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
PSX_FN(0x80068e8c, Video_SFXPlay, void(s32, s32, s32));  // queues the sound for the replay
