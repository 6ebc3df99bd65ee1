// The skater, camera and replay records as the engine's top level creates, reads and writes
// them: the gameplay modules (game/play/skater, camera, replay) build on these records and add
// their own functions. The skater's record is its module's (game/play/skater/rindo.h).
#pragma once

#include "game/engine/math/vector.h"
#include "game/engine/object/object.h"
#include "game/play/skater/rindo.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CCamera;

// ---- the skater's camera -----------------------------------------------------------------------------

// Camera modes (+1412).
inline constexpr s32 CAMERA_NORMAL = 1;
inline constexpr s32 CAMERA_COMPETITION_INTRO = 23;
inline constexpr u32 CAMERA_SIZE = 1712;

struct CCamera : CBody {
  u8 pad308[748];
  CBody* followed;         // 1056
  u8 pad1060[52];
  CBody* followed2;        // 1112
  u8 pad1116[84];
  s16 vertical_factor[2];  // 1200
  u8 pad1204[208];
  s32 mode;                // 1412
  u8 pad1416[104];
  s32 orbit;               // 1520: angle around the followed body (a y rotation)
  u8 pad1524[188];
};
ZEPT_OFFSET(CCamera, followed, 1056);
ZEPT_OFFSET(CCamera, followed2, 1112);
ZEPT_OFFSET(CCamera, vertical_factor, 1200);
ZEPT_OFFSET(CCamera, mode, 1412);
ZEPT_OFFSET(CCamera, orbit, 1520);
ZEPT_SIZE(CCamera, CAMERA_SIZE);

// ---- replays ---------------------------------------------------------------------------------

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
