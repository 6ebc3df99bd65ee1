// The skater, camera and replay records as the engine's top level creates, reads and writes
// them: the gameplay modules (game/play/skater, camera, replay) build on these records and add
// their own functions.
#pragma once

#include "game/engine/math/vector.h"
#include "game/engine/object/object.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CCamera;

// ---- the skater ------------------------------------------------------------------------------

// CSuper display flag of a skater in regular stance (mirrored).
inline constexpr u32 RINDO_REGULAR_STANCE = 0x2;
// Hidden-part bit of a skater whose roster row carries the extra flag.
inline constexpr u32 RINDO_EXTRA_PART = 0x1000;
inline constexpr u32 RINDO_SIZE = 3612;

struct CRindo : CSuper {
  u8* attributes;          // 408: the player's attribute bytes
  u8 pad412[32];
  CVector previous_pos;    // 444
  u8 pad456[12];
  CRindo* partner;         // 468: the other skater
  CCamera* camera;         // 472
  CVector ground_pos;      // 476: last position on the ground
  u8 pad488[8];
  s32 graffiti_count;      // 496
  u8 pad500[152];
  u32 gap_end_ids[10];     // 652
  u32 gap_ids[10];         // 692
  s32 gap_count;           // 732
  u32 rail_gap;            // 736: SGap*
  u8 pad740[4];
  s32 roster_row;          // 744
  u8 pad748[68];
  s32 run_end_time;        // 816
  u8 pad820[36];
  s32 bailing;             // 856
  s32 field860;            // 860
  u8 pad864[868];
  u32 sound_handles[3];    // 1732: continuous sounds, 0 = none
  u8 pad1744[16];
  s32 field1760;           // 1760
  u8 pad1764[80];
  s32 physics_state;       // 1844: 0 on the ground
  u8 pad1848[12];
  s32 field1860;           // 1860
  s32 field1864;           // 1864
  u8 pad1868[64];
  s16 orientation[3][3];   // 1932: 4.12
  u8 pad1950[58];
  s32 forward[3];          // 2008: unit vector in 4.12
  u8 pad2020[12];
  s32 up[3];               // 2032
  u8 pad2044[60];
  s32 spin;                // 2104: spin amount
  u8 pad2108[52];
  s32 player;              // 2160: player number
  u8 pad2164[176];
  u8 panel[320];           // 2340: CPanelData
  s32 points_counting;     // 2660: points still being counted into the shown score
  u8 pad2664[948];
};
ZEPT_OFFSET(CRindo, attributes, 408);
ZEPT_OFFSET(CRindo, previous_pos, 444);
ZEPT_OFFSET(CRindo, partner, 468);
ZEPT_OFFSET(CRindo, camera, 472);
ZEPT_OFFSET(CRindo, ground_pos, 476);
ZEPT_OFFSET(CRindo, graffiti_count, 496);
ZEPT_OFFSET(CRindo, gap_end_ids, 652);
ZEPT_OFFSET(CRindo, gap_ids, 692);
ZEPT_OFFSET(CRindo, gap_count, 732);
ZEPT_OFFSET(CRindo, rail_gap, 736);
ZEPT_OFFSET(CRindo, roster_row, 744);
ZEPT_OFFSET(CRindo, run_end_time, 816);
ZEPT_OFFSET(CRindo, bailing, 856);
ZEPT_OFFSET(CRindo, field860, 860);
ZEPT_OFFSET(CRindo, sound_handles, 1732);
ZEPT_OFFSET(CRindo, field1760, 1760);
ZEPT_OFFSET(CRindo, physics_state, 1844);
ZEPT_OFFSET(CRindo, field1860, 1860);
ZEPT_OFFSET(CRindo, orientation, 1932);
ZEPT_OFFSET(CRindo, forward, 2008);
ZEPT_OFFSET(CRindo, up, 2032);
ZEPT_OFFSET(CRindo, spin, 2104);
ZEPT_OFFSET(CRindo, player, 2160);
ZEPT_OFFSET(CRindo, panel, 2340);
ZEPT_OFFSET(CRindo, points_counting, 2660);
ZEPT_SIZE(CRindo, RINDO_SIZE);

// The skater's velocity and its second motion vector live in the body's bytes +108 and +120.
inline CVector& rindo_velocity(CRindo* s) { return *reinterpret_cast<CVector*>(reinterpret_cast<u8*>(s) + 108); }
inline CVector& rindo_motion(CRindo* s) { return *reinterpret_cast<CVector*>(reinterpret_cast<u8*>(s) + 120); }

// ---- its camera -----------------------------------------------------------------------------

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
