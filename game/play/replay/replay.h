// Replays: every run is recorded, one compressed frame record per logic frame of each skater,
// into its player's replay buffer (a bit stream of predicted residuals: position, rotation,
// state, animation, board, frame time, a sound and the frame's events), and played back by
// decoding the same records into the skater in place of its physics. Also the highlights and
// playback control, and the replay camera points.
//
// video_bits.cpp: the bit stream; video_record.cpp: starting, stopping and recording, the sound
// queue and the event slots; video_play.cpp: decoding, playback and advancing the world;
// video_highlights.cpp: highlights, the save header, pausing and stepping; camera_points.cpp: the
// level's camera points that playback cuts between.
#pragma once

#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "gpu/geom/geom_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/hook.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// Whether a player's replay (0 or 1) plays back; whether either player's does.
inline bool replay_playing(s32 player) { return VideoInfo[player].mode == VIDEO_PLAYBACK; }
inline bool replay_playing() { return replay_playing(0) || replay_playing(1); }
// The competition's judges and standings screens are up (menu codes 20 to 22): the replay loops
// behind them.
inline bool competition_screen_up() { return PausedStatus >= 20 && PausedStatus <= 22; }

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

// The queue of sound commands a recording takes one of per frame (ESoundCmdType).
inline constexpr s32 SOUND_CMD_PLAY = 1, SOUND_CMD_STOP = 2;
inline constexpr u32 SOUND_QUEUE_SLOTS = 30;
struct SSoundCmd {
  s32 type;
  s32 sound;
};
ZEPT_SIZE(SSoundCmd, 8);
PSX_VAR(SSoundCmd[SOUND_QUEUE_SLOTS], VideoSoundQueue, 0x800bf524);
PSX_VAR(s32, VideoSoundRead, 0x800d1df4);
PSX_VAR(s32, VideoSoundWrite, 0x800d1df8);
// A frame's events, per player (-1 none): a blood splat's value, a tagged trick object's index.
PSX_VAR(s32[2], VideoBloodSplats, 0x800d1dfc);
PSX_VAR(s32[2], VideoTrickObEvents, 0x800d1e04);

// The highlight being recorded (one for the game): its start frame and the skater's height
// there, and the end frame and height of the last one.
PSX_VAR(s32, VideoHighlightOn, 0x800d1dec);
PSX_VAR(s32, VideoHighlightStart, 0x800d1e0c);
PSX_VAR(s32, VideoHighlightEnd, 0x800d1e10);
PSX_VAR(s32, VideoHighlightStartY, 0x800d1e14);
PSX_VAR(s32, VideoHighlightEndY, 0x800d1e18);
PSX_VAR(s32, VideoStepCounter, 0x800d1df0);  // frames until a held step button lets one through

// Where the frame-record stream lies in a replay buffer, and how much of it a recording fills.
inline constexpr u32 REPLAY_STREAM_AT = 576;
inline constexpr u32 REPLAY_STREAM_BYTES = 24000;
inline constexpr s32 WHOLE_REPLAY = 0x7FFFFFFF;  // Video_Start's last frame: all that was recorded

// The replay header of a save image, at replay buffer + 512.
struct SVideoHead {
  s32 frame_count;
  SHighlight highlights[HIGHLIGHTS];  // +4
  s16 players;                        // +44
  s16 skater;                         // +46 roster slot of this replay's skater
  s16 other_skater;                   // +48 of the other one (two players)
  s16 level;                          // +50
  s16 game_mode;                      // +52
  u16 checksum;                       // +54 0 here; the save code stores it
};
ZEPT_OFFSET(SVideoHead, highlights, 4);
ZEPT_OFFSET(SVideoHead, players, 44);
ZEPT_OFFSET(SVideoHead, checksum, 54);
ZEPT_SIZE(SVideoHead, 56);

// ---- the bit stream (video_bits.cpp) -----------------------------------------------------------

void PutNBits(SVideoInfo* info, s32 value, s32 n);  // the low n bits of value, lowest first
void FlushBits(SVideoInfo* info);                   // stores the partly filled word
u32 GetNBitsUnsigned(SVideoInfo* info, s32 n);
s32 GetNBitsSigned(SVideoInfo* info, s32 n);        // sign-extends bit n - 1
u32 GetBit(SVideoInfo* info);
s32 BitsRequired(s32 v);                            // two's-complement width, at least 2
// A class prefix (0..6): k one-bits and a zero, six one-bits for class 6.
void PutPrefix(SVideoInfo* info, s32 k);
s32 GetPrefix(SVideoInfo* info);
// Whether playback read past the end of the buffer (a damaged or foreign replay).
bool video_stream_overrun(const SVideoInfo* info);

// ---- recording and playback (video_record.cpp, video_play.cpp) -----------------------------

SVideoInfo* video_info_of(const CRindo* skater);  // the first skater of the list has player 1's
void Video_InitOnce();
void Video_Nop();
void Video_Start(CRindo* skater, s32 mode, s32 first, s32 last);
void Video_Stop(CRindo* skater);
void Video_Record(CRindo* skater);
void Video_Playback(CRindo* skater);
void Video_SyncObs(s32 frames);
void Video_Cleanup();
void Video_SFXPlay(s32 sound, s32 volume, s32 variation);
void Video_BloodSplat(CRindo* skater, s32 value);
void Video_TrickObEvent(s32 player, s32 index);
void Video_ResetSoundQueue();
void Video_ResetBloodSplats();
void Video_ResetTrickObEvents();
void QueueSoundCmd(s32 type, s32 sound);
s32 HasSoundCmd();
void DequeueSoundCmd(s32* type, s32* sound);
void Matrix2Euler(const MATRIX* m, SVECTOR* out);
void PutDataChunk(CRindo* skater);
void GetDataChunk(CRindo* skater, s32 mode);  // 1: applied with all effects; else decoded only

// ---- highlights and playback control (video_highlights.cpp) ------------------------------------

void Video_HighlightStart(CRindo* skater);           // a trick sequence begins
void Video_HighlightEnd(CRindo* skater, s32 bonus);  // it ends: the landed score, or minus a bail's
void Video_SortAndMerge();                           // the first player's, in time order, merged
void Video_SetHeader(SVideoHead* head, s32 player);  // leaves the bytes after the header alone
void Video_SyncObsIfNeeded();
void Video_HandleStepping();

// ---- replay camera points (camera_points.cpp) ----------------------------------------------------

void CamPt_Reset();
void CamPt_Init();
void CamPt_New(s32 node);                // a camera-point node of the level's trigger file
void CamPt_SetClosestCamera(CRindo* skater);  // each played frame: the point that views it

// What playback calls in the front end above it when a replay has ended (it has no PS1
// address): the in-game menus' video screen.
ZEPT_HOOK(void, video_hook_switch_on_video_screen);
