// The skater, camera and replay records as the engine's top level creates, reads and writes
// them: the gameplay modules (game/play/skater, camera, replay) build on these records and add
// their own functions. The skater's record is rindo.h beside this header.
#pragma once

#include "game/engine/game/rindo.h"
#include "game/engine/math/quat.h"
#include "game/engine/math/vector.h"
#include "game/engine/object/object.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CCamera;

// ---- the skater's camera -----------------------------------------------------------------------------

// Camera modes (+1412).
inline constexpr s32 CAMERA_NORMAL = 1;
inline constexpr s32 CAMERA_NO_BIG_AIR = 2;
inline constexpr s32 CAMERA_COMPETITION_INTRO = 23;
inline constexpr u32 CAMERA_SIZE = 1712;

// A camera position record: built and destroyed with the camera; no camera mode reads it.
struct CamPos {
  u32 vtable;  // 0: CamPos_vtable
  u8 pad4[24];
  CQuat q28;
  u8 pad48[20];
  CQuat q68;
  u8 pad88[32];
  CQuat q120;
  u8 pad140[44];
};
ZEPT_OFFSET(CamPos, q28, 28);
ZEPT_OFFSET(CamPos, q68, 68);
ZEPT_OFFSET(CamPos, q120, 120);
ZEPT_SIZE(CamPos, 184);

// The follow camera of a skater (game/play/camera). Its quaternions carry the camera module's
// own CQuat table; assigning one copies the components only.
struct CCamera : CBody {
  u16 viewport;             // 308: 0 or 1
  u16 pad310;
  CamPos positions[4];      // 312
  u8 pad1048[8];
  CBody* followed;          // 1056: the tripod body (the skater); null at a fixed replay camera point
  u32 pad1060;
  s32 tripod_follow;        // 1064: the tripod point follows the tripod body
  CVector tripod_prev;      // 1068
  s32 snap;                 // 1080: tripod and focus take their bodies' positions unsmoothed
  CVector tripod;           // 1084: the point the camera orbits
  u8 pad1096[16];
  CBody* followed2;         // 1112: the focus body
  s32 focus_follow;         // 1116
  CVector focus_prev;       // 1120
  CVector focus;            // 1132: the point the camera looks at
  u8 pad1144[16];
  s32 zoom;                 // 1160: projection distance handed to the viewport
  u16 zoom_steps;           // 1164: left
  u16 pad1166;
  s32 zoom_step;            // 1168: change per step
  u8 pad1172[28];
  s16 vertical_factor[2];   // 1200: pitch and height reactions to vertical motion
  u8 pad1204[12];
  CQuat current;            // 1216: orientation
  CQuat desired;            // 1236
  CQuat previous;           // 1256: orientation of the frame before
  CQuat identity1276;       // 1276
  CQuat held;               // 1296: the orientation held while the skater is slow
  s32 hold_active;          // 1316
  u8 pad1320[44];
  s32 ray_lr;               // 1364: the left and right collision rays are on (non-zero)
  s32 ray_back;             // 1368: stored, read by nothing
  s16 angle_lr;             // 1372: the side rays' full turn
  s16 angle_back;           // 1374: stored, read by nothing
  s16 back_probes;          // 1376: the back probes are on (non-zero)
  u8 pad1378[16];
  CSVector shake_amplitude; // 1394: about x, y, z
  CFriction shake_decay;    // 1400: per frame
  u8 pad1403;
  CSVector shake_frequency; // 1404: angle units per logic step
  u16 pad1410;
  s32 mode;                 // 1412: CAMERA_NORMAL, CAMERA_NO_BIG_AIR, CAMERA_COMPETITION_INTRO
  u32 pad1416;
  s32 word1420;             // 1420: 15
  u32 frames;               // 1424: AI calls since construction
  u32 pad1428;
  u32 frames_address;       // 1432: PS1 address of frames
  CQuat identity1436;       // 1436
  s16 turn[4];              // 1456: collision turns of this probe cycle: left, right, vertical, back
  s16 velocity_turn;        // 1464: 0, no probe writes it
  u8 pad1466[6];
  s16 turn_prev[4];         // 1472: of the cycle before
  u8 pad1480[8];
  u8 probe_phase;           // 1488: 0, 1, 2
  u8 pad1489[3];
  s32 probe_cycles;         // 1492
  s32 ground_distance;      // 1496: below the camera, whole units; -1 none found
  u32 intro_frame;          // 1500
  s32 intro_fast;           // 1504: fast-forward latched
  CVector intro_end;        // 1508
  s32 orbit;                // 1520: yaw offset (a y rotation, read as s16); the run-over orbit adds to it
  CVector smoothed;         // 1524: look direction, 4096 units long
  CVector smoothed_prev;    // 1536
  s32 distance;             // 1548: behind the tripod point, whole units
  s32 steep;                // 1552: the skater is on a steep face
  s32 steep_count;          // 1556: steep reaction frames (-1 while winding up to 0)
  s32 wind_down;            // 1560: steps left
  s32 steep_speed;          // 1564: speed term at the reaction's start, at most 30
  s32 steep_full_frames;    // 1568: at full reaction
  s32 since_steep;          // 1572: frames since steep mode was entered or left
  s32 height_accum;         // 1576: accumulated height reaction
  s32 height_balance;       // 1580: height reaction frame balance
  u8 pad1584[24];
  s32 steep_frames;         // 1608: in steep mode
  CVector raw_look;         // 1612: look direction, 4096 units long
  u32 speed_term;           // 1624: 0..60
  s32 speed_history[6];     // 1628: skater speeds, newest first
  u32 pad1652;
  CVector height_offset;    // 1656: the focus offset turned by the orientation
  u32 pad1668;
  CQuat wall_orientation;   // 1672: kept while the skater wall-rides
  CVector wall_offset;      // 1692: camera position from the tripod point, kept while wall-riding
  u32 pad1704;
  s32 launch_slowdown;      // 1708: frames left of the slowed turn after a launch-face jump
};
ZEPT_OFFSET(CCamera, viewport, 308);
ZEPT_OFFSET(CCamera, positions, 312);
ZEPT_OFFSET(CCamera, followed, 1056);
ZEPT_OFFSET(CCamera, tripod_follow, 1064);
ZEPT_OFFSET(CCamera, tripod_prev, 1068);
ZEPT_OFFSET(CCamera, snap, 1080);
ZEPT_OFFSET(CCamera, tripod, 1084);
ZEPT_OFFSET(CCamera, followed2, 1112);
ZEPT_OFFSET(CCamera, focus_follow, 1116);
ZEPT_OFFSET(CCamera, focus_prev, 1120);
ZEPT_OFFSET(CCamera, focus, 1132);
ZEPT_OFFSET(CCamera, zoom, 1160);
ZEPT_OFFSET(CCamera, zoom_steps, 1164);
ZEPT_OFFSET(CCamera, zoom_step, 1168);
ZEPT_OFFSET(CCamera, vertical_factor, 1200);
ZEPT_OFFSET(CCamera, current, 1216);
ZEPT_OFFSET(CCamera, desired, 1236);
ZEPT_OFFSET(CCamera, previous, 1256);
ZEPT_OFFSET(CCamera, identity1276, 1276);
ZEPT_OFFSET(CCamera, held, 1296);
ZEPT_OFFSET(CCamera, hold_active, 1316);
ZEPT_OFFSET(CCamera, ray_lr, 1364);
ZEPT_OFFSET(CCamera, ray_back, 1368);
ZEPT_OFFSET(CCamera, angle_lr, 1372);
ZEPT_OFFSET(CCamera, angle_back, 1374);
ZEPT_OFFSET(CCamera, back_probes, 1376);
ZEPT_OFFSET(CCamera, shake_amplitude, 1394);
ZEPT_OFFSET(CCamera, shake_decay, 1400);
ZEPT_OFFSET(CCamera, shake_frequency, 1404);
ZEPT_OFFSET(CCamera, mode, 1412);
ZEPT_OFFSET(CCamera, word1420, 1420);
ZEPT_OFFSET(CCamera, frames, 1424);
ZEPT_OFFSET(CCamera, frames_address, 1432);
ZEPT_OFFSET(CCamera, identity1436, 1436);
ZEPT_OFFSET(CCamera, turn, 1456);
ZEPT_OFFSET(CCamera, velocity_turn, 1464);
ZEPT_OFFSET(CCamera, turn_prev, 1472);
ZEPT_OFFSET(CCamera, probe_phase, 1488);
ZEPT_OFFSET(CCamera, probe_cycles, 1492);
ZEPT_OFFSET(CCamera, ground_distance, 1496);
ZEPT_OFFSET(CCamera, intro_frame, 1500);
ZEPT_OFFSET(CCamera, intro_fast, 1504);
ZEPT_OFFSET(CCamera, intro_end, 1508);
ZEPT_OFFSET(CCamera, orbit, 1520);
ZEPT_OFFSET(CCamera, smoothed, 1524);
ZEPT_OFFSET(CCamera, smoothed_prev, 1536);
ZEPT_OFFSET(CCamera, distance, 1548);
ZEPT_OFFSET(CCamera, steep, 1552);
ZEPT_OFFSET(CCamera, steep_count, 1556);
ZEPT_OFFSET(CCamera, wind_down, 1560);
ZEPT_OFFSET(CCamera, steep_speed, 1564);
ZEPT_OFFSET(CCamera, steep_full_frames, 1568);
ZEPT_OFFSET(CCamera, since_steep, 1572);
ZEPT_OFFSET(CCamera, height_accum, 1576);
ZEPT_OFFSET(CCamera, height_balance, 1580);
ZEPT_OFFSET(CCamera, steep_frames, 1608);
ZEPT_OFFSET(CCamera, raw_look, 1612);
ZEPT_OFFSET(CCamera, speed_term, 1624);
ZEPT_OFFSET(CCamera, speed_history, 1628);
ZEPT_OFFSET(CCamera, height_offset, 1656);
ZEPT_OFFSET(CCamera, wall_orientation, 1672);
ZEPT_OFFSET(CCamera, wall_offset, 1692);
ZEPT_OFFSET(CCamera, launch_slowdown, 1708);
ZEPT_SIZE(CCamera, CAMERA_SIZE);

// The camera's turns (+1456, +1472).
enum : int { TURN_LEFT = 0, TURN_RIGHT = 1, TURN_VERTICAL = 2, TURN_BACK = 3 };

// ---- replays ---------------------------------------------------------------------------------

// EVideoMode.
inline constexpr s32 VIDEO_RECORD = 1;
inline constexpr s32 VIDEO_PLAYBACK = 2;
inline constexpr s32 REPLAY_BUFFER_SIZE = 0x6000;
inline constexpr s32 HIGHLIGHTS = 5;

struct SHighlight {
  s16 first, last;  // frames
  s32 score;        // 0: an empty slot
};
ZEPT_SIZE(SHighlight, 8);

// A player's replay state: the buffer and the bit stream's cursor, the predictors the recorder
// and the player share, the replay camera points' choice and the highlights.
struct SVideoInfo {
  s32 mode;                         // +0 EVideoMode
  u32 buffer;                       // +4 u8*: the replay buffer
  u32 stream;                       // +8 u32*: the stream's first word (buffer + 576)
  u32 pad12;
  u32 cursor;                       // +16 u32*: the next word
  u32 bits;                         // +20 the word being filled or read
  s32 bits_free;                    // +24 free in `bits` (recording), left in it (playback)
  s32 frame_count;                  // +28 frames recorded
  s32 frames_left;                  // +32 to play
  s32 campt_current;                // +36 camera point in use, -1 none
  CVector campt_position;           // +40 its position
  u32 pad52;
  s32 campt_switch_time;            // +56 GameClock at the last switch
  s32 campt_excluded;               // +60 -1 none
  s32 campt_hidden;                 // +64 frames the skater was out of the camera's sight
  s32 campt_previous;               // +68 -2 after the start
  s32 campt_preset;                 // +72 of the current follow point
  s32 highlight;                    // +76 the next highlight to play
  SHighlight highlights[HIGHLIGHTS];  // +80
  s32 last_state;                   // +120 predictors: the last record's values
  u32 last_anim;                    // +124
  s32 last_frame;                   // +128
  s16 angles[3];                    // +132 this record's rotation (12 bits each)
  s16 pad138;
  s16 last_angles[3];               // +140
  s16 pad146;
  s32 last_pos[3];                  // +148 whole units
  s32 prev_pos[3];                  // +160 the record before
  s32 spin_angle;                   // +172
  s32 spin_residual;                // +176
  s32 record_clock;                 // +180 GameClock accounted for
  s32 play_clock;                   // +184 GameClock the current record is due
  s32 paused;                       // +188 the first player's only
};
ZEPT_OFFSET(SVideoInfo, cursor, 16);
ZEPT_OFFSET(SVideoInfo, frame_count, 28);
ZEPT_OFFSET(SVideoInfo, campt_current, 36);
ZEPT_OFFSET(SVideoInfo, campt_switch_time, 56);
ZEPT_OFFSET(SVideoInfo, campt_preset, 72);
ZEPT_OFFSET(SVideoInfo, highlight, 76);
ZEPT_OFFSET(SVideoInfo, highlights, 80);
ZEPT_OFFSET(SVideoInfo, last_state, 120);
ZEPT_OFFSET(SVideoInfo, angles, 132);
ZEPT_OFFSET(SVideoInfo, last_angles, 140);
ZEPT_OFFSET(SVideoInfo, last_pos, 148);
ZEPT_OFFSET(SVideoInfo, prev_pos, 160);
ZEPT_OFFSET(SVideoInfo, spin_angle, 172);
ZEPT_OFFSET(SVideoInfo, record_clock, 180);
ZEPT_OFFSET(SVideoInfo, paused, 188);
ZEPT_SIZE(SVideoInfo, 192);

PSX_VAR(SVideoInfo[2], VideoInfo, 0x800bf318);

// The header of a replay buffer.
inline constexpr u32 REPLAY_FRAME_COUNT_AT = 512;   // s32
inline constexpr u32 REPLAY_HIGHLIGHTS_AT = 516;    // five SHighlight
inline constexpr u32 REPLAY_SETUP_AT = 556;         // five s16: players, skater 1, skater 2, level, game mode
inline constexpr u32 REPLAY_GOALS_AT = 568;         // u8

// The five s16 of a replay's set-up: player count, skater 1, skater 2, level, game mode.
struct ReplaySetupWords {
  s16 players, skater1, skater2, level, mode;
};
ZEPT_SIZE(ReplaySetupWords, 10);
ReplaySetupWords replay_setup_words(const u8* buffer);
// A replay read from a save or the disc is used only when its set-up describes a game this
// build can run (a line says why not).
bool replay_setup_sound(const ReplaySetupWords& h);
// The header words of each player's buffer go into its replay record.
void replay_copy_header_words(int players);
