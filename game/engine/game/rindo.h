// The skater's record (CRindo, 3612 bytes): a CSuper with the physics, trick, rail, sound and
// heads-up fields that every gameplay module and the engine's top level read or write. The
// CBody part holds the velocity (+108), the frame's acceleration (+120), the surface normal under
// the skater (+168) and the start-of-frame position (pos_before, +240).
#pragma once

#include "game/engine/game/panel_data.h"
#include "game/engine/heap/heap.h"
#include "game/engine/math/vector.h"
#include "game/engine/object/object.h"
#include "gpu/geom/geom_types.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CCamera;
struct SControl;

// Display flag (+308) bit 0 set at construction; bit 1 the switch stance (left and right
// animations exchanged), set at creation for a regular-stance roster skater.
inline constexpr u32 RINDO_ORIENTED = 0x1;
inline constexpr u32 RINDO_REGULAR_STANCE = 0x2;
// Hidden-part bit of the roster skater whose special base is 0x4000 (part 12).
inline constexpr u32 RINDO_EXTRA_PART = 0x1000;
inline constexpr u32 RINDO_SIZE = 3612;
inline constexpr u32 PENDING_GAPS = 10;  // a skater's pending gaps (CRindo +652, +692)

// EPhysicsState (+1844).
enum : s32 {
  STATE_GROUND = 0,
  STATE_AIR = 1,
  STATE_VERT = 2,       // on a vertical-ramp face: ground physics with the ramp's gravity
  STATE_SHORT_AIR = 3,  // after a jump from a launch face; becomes 1 after 25 frames
  STATE_GRIND = 4,
  STATE_WALL_RIDE = 5,
  STATE_STOPPED = 7,    // ground physics with the position held
  STATE_HAND_PLANT = 8,
};

// The four loops of the skater's continuous sounds (+1732).
enum : int { LOOP_WALL_RIDE = 0, LOOP_GRIND = 1, LOOP_ROLLING = 2, LOOP_WIND = 3 };

struct CRindo : CSuper {
  u8* attributes;             // 408: the player's attribute record (0x800a8240 or 0x800a8245)
  s32 bail_kind;              // 412
  CBody* last_car;            // 416: cleared every frame outside the air
  CVector start_velocity;     // 420: at the start of the physics frame
  CVector prev_start_pos;     // 432: the start-of-frame position of the frame before
  CVector safe_pos;           // 444: after the world-floor check
  CVector gravity;            // 456: of this frame
  CRindo* partner;            // 468: the other skater (two-player games)
  CCamera* camera;            // 472
  CVector ground_pos;         // 476: last position on the ground
  s32 short_air_time;         // 488: when the short air (state 3) began
  s32 hold_bonus_off;         // 492
  s32 graffiti_count;         // 496
  s32 steals;                 // 500: graffiti tags stolen
  s32 up_hold_time;           // 504: since when up alone is held, 0 = not
  s32 fall_line_frames;       // 508
  s32 trick_lockout;          // 512: frames
  s32 balance_armed;          // 516
  s32 wall_ride_time;         // 520: when the last wall ride started
  s32 grinds_in_air;          // 524: since the skater was last on the ground
  s32 rail_sound;             // 528: sound kind of the offered rail
  s32 snap_extra;             // 532: extra ground-snap distance
  s32 bails;                  // 536
  s32 perpendicular_bails;    // 540
  s32 landings_bailed;        // 544
  s32 rail_bails;             // 548
  s32 jumps;                  // 552
  s32 short_jumps;            // 556
  s32 air_entries;            // 560
  s32 landings;               // 564
  s32 grinds;                 // 568
  s32 tip_count572;           // 572: watched by the trick tips
  s32 tip_count576;           // 576: watched by the trick tips; nothing raises it
  s32 steep_air_entries;      // 580: raised by the camera
  s32 plant_hold;             // 584: hand-plant hold counter
  s32 bail_substate;          // 588
  s32 special_meter;          // 592: 0..2999
  s32 special_time;           // 596: 0..750, non-zero = the special is active
  s32 air_turn_release;       // 600: when the air-turn buttons were released
  s32 tap_before_dir;         // 604: the direction before the previous one
  s32 tap_before_press;       // 608
  s32 tap_before_release;     // 612
  s32 tap_prev_dir;           // 616: the previous direction
  s32 tap_prev_press;         // 620
  s32 tap_prev_release;       // 624
  s32 tap_latest_press;       // 628
  s32 tap_latest_dir;         // 632: the latest direction (1 up, 2 down, 4 left, 8 right)
  s32 tap_latest_release;     // 636
  s32 tap_armed;              // 640
  s32 spins_locked;           // 644: button spins locked by the running trick
  s32 half_turns_uncounted;   // 648
  u32 gap_end_ids[10];        // 652: open gaps: the start key of each
  u32 gap_ids[10];            // 692: open gaps: the gap id of each
  s32 gap_count;              // 732: 0..10
  u32 rail_gap;               // 736: SGap* the pending rail gap
  s32 shadow_check_y;         // 740
  s32 roster_row;             // 744: roster slot of this skater
  s32 grind_kind;             // 748: 0 along the rail, 1 backside, 2 frontside boardslide
  s32 pending_switch;         // 752: applied when the next animation starts
  s32 pending_flip;           // 756
  s32 jump_speed;             // 760: speed at the last jump
  s32 jump_time;              // 764: clock at the last jump
  s32 air_time;               // 768: clock when the skater entered the air, 0 otherwise
  s32 over_speed;             // 772: faster than the cruise speed
  s32 fall_side;              // 776: fall-line side memory 0, 1, 2
  s32 fall_side_time;         // 780
  s32 pause_time;             // 784: the game was last paused (the jump's pause guard)
  s32 pause_time2;            // 788
  s32 braking;                // 792
  s32 steering;               // 796: steering active
  s32 smith_lean;             // 800
  s32 spin_queue;             // 804: queued half turns of a button spin
  s32 spin_angle;             // 808: towards the next half turn
  s32 half_turns;             // 812: completed in this air
  s32 run_end_time;           // 816
  s32 cruise_speed;           // 820
  s32 push_speed;             // 824
  s32 boost_frames;           // 828: landing boost
  s32 decay_timer[2];         // 832
  u32 pad840[2];
  s32 trick_start_time;       // 848
  u32 pad852;
  s32 bailing;                // 856
  s32 in_trick;               // 860: a trick animation is running
  s32 may_chain;              // 864
  s32 scored;                 // 868: the current trick is scored
  u32 pending_trick;          // 872
  s32 history_read;           // 876: trick-input history indices 0..9
  s32 history_write;          // 880
  s32 input_cooldown;         // 884
  s32 history_dirs[10];       // 888
  s32 history_buttons[10];    // 928
  s32 history_dir_times[10];  // 968
  s32 history_button_times[10];  // 1008
  Item* ground_item;          // 1048: the world item under the skater
  SMemHandle ground_block;    // 1052: a handle on that item's region data (0: none)
  s32 air_tricks;             // 1060: tricks started in this air
  s32 run_trick_counts[80];   // 1064
  s32 combo_trick_counts[80];  // 1384
  s32 word1704;               // 1704
  u32 pad1708[6];
  u32 loop_voices[4];         // 1732: wall ride, grind, rolling, wind (0 = none)
  s32 loop_pitch;             // 1748
  s32 loop_volume;            // 1752
  s32 grinding;               // 1756
  s32 rail_offered;           // 1760: this frame, by the rail manager
  s32 last_grind_rail;        // 1764
  s32 offered_rail;           // 1768: its first node
  s32 rail_segment;           // 1772: its start node
  s32 rail_distance;          // 1776: of the offered rail point
  CVector rail_point;         // 1780
  CVector rail_direction;     // 1792: 4.12
  s32 rail_jump_cooldown;     // 1804
  s32 rail_left;              // 1808: rail last left, -1 = none
  s32 kick_sound_due;         // 1812
  s32 kick_sound;             // 1816
  s32 bail_impact;            // 1820
  s32 board_spins;            // 1824: rotations left of a flip or board spin
  s32 board_spin_angle;       // 1828: low 12 bits used
  s32 board_spin_rate;        // 1832
  s32 terrain;                // 1836: terrain kind of the surface below
  s32 rolling_terrain;        // 1840
  s32 physics_state;          // 1844: EPhysicsState
  s32 prev_state;             // 1848
  s32 crouched;               // 1852
  s32 tricks_allowed;         // 1856: airborne for trick purposes
  s32 jump_charging;          // 1860
  s32 jump_charge;            // 1864: frames
  s32 last_charge;            // 1868
  s32 wall_jump;              // 1872: jumped off a wall ride
  u32 pad1876;
  s32 rolling_volume;         // 1880: percentages of the rolling loop
  s32 rolling_pitch;          // 1884
  s32 sequence_open;          // 1888: a combo is open
  s32 launch_jump;            // 1892: jumped from a launch face
  s32 surface_launch;         // 1896: launch flag of the surface below
  MATRIX start_matrix;        // 1900: at the start of the physics frame
  MATRIX matrix;              // 1932: column 0 right, 1 up, 2 forward
  MATRIX saved_matrix;        // 1964: while the display transform is applied
  CVector saved_pos;          // 1996
  CVector forward;            // 2008: matrix column 2
  CVector right;              // 2020: column 0
  CVector up;                 // 2032: column 1
  CVector slope_push;         // 2044
  s32 fall_turn;              // 2056: turn added by the fall-line alignment
  s16 physics_normal[3];      // 2060
  u16 pad2066;
  u32 pad2068[3];
  s32 normal_frames;          // 2080: frames on the same surface normal
  CVector normal;             // 2084: the surface normal being eased to, as s32
  u32 pad2096;
  s32 pitch_rate;             // 2100: this frame, in the air
  s32 steer_rate;             // 2104: 20.12 angle per frame
  s32 steer_copy;             // 2108: for the lean animation
  s32 kick_cooldown;          // 2112
  u32 pad2116[10];
  SControl* control;          // 2156
  s32 player;                 // 2160: 0 or 1
  u8 glow[3];                 // 2164
  u8 glow_target[3];          // 2167
  u8 glow_step;               // 2170
  u8 glow_queued_step;        // 2171
  s32 light_level;            // 2172
  u32 pad2176[5];
  s8 stick_x;                 // 2196: analog stick of this frame
  s8 stick_y;                 // 2197
  u16 pad2198;
  u32 pad2200[13];
  CVector rail_start;         // 2252
  CVector grind_point;        // 2264
  s32 balance_angle;          // 2276
  s32 balance_drift;          // 2280
  s32 word2284;               // 2284: cleared on the ground
  s32 rail_time;              // 2288: frames since the skater was last on the ground
  s32 grind_index;            // 2292
  s32 tapes_given;            // 2296: in this run
  u8 pad2300;
  u8 idle_byte;               // 2301
  s16 idle_frames;            // 2302: frames since the last input
  u32 pad2304[9];
  CPanelData panel;           // 2340
};
ZEPT_OFFSET(CRindo, attributes, 408);
ZEPT_OFFSET(CRindo, start_velocity, 420);
ZEPT_OFFSET(CRindo, safe_pos, 444);
ZEPT_OFFSET(CRindo, gravity, 456);
ZEPT_OFFSET(CRindo, partner, 468);
ZEPT_OFFSET(CRindo, camera, 472);
ZEPT_OFFSET(CRindo, ground_pos, 476);
ZEPT_OFFSET(CRindo, graffiti_count, 496);
ZEPT_OFFSET(CRindo, up_hold_time, 504);
ZEPT_OFFSET(CRindo, snap_extra, 532);
ZEPT_OFFSET(CRindo, bails, 536);
ZEPT_OFFSET(CRindo, grinds, 568);
ZEPT_OFFSET(CRindo, steep_air_entries, 580);
ZEPT_OFFSET(CRindo, air_turn_release, 600);
ZEPT_OFFSET(CRindo, tap_latest_dir, 632);
ZEPT_OFFSET(CRindo, tap_armed, 640);
ZEPT_OFFSET(CRindo, gap_end_ids, 652);
ZEPT_OFFSET(CRindo, gap_ids, 692);
ZEPT_OFFSET(CRindo, gap_count, 732);
ZEPT_OFFSET(CRindo, rail_gap, 736);
ZEPT_OFFSET(CRindo, roster_row, 744);
ZEPT_OFFSET(CRindo, jump_speed, 760);
ZEPT_OFFSET(CRindo, air_time, 768);
ZEPT_OFFSET(CRindo, pause_time, 784);
ZEPT_OFFSET(CRindo, spin_queue, 804);
ZEPT_OFFSET(CRindo, run_end_time, 816);
ZEPT_OFFSET(CRindo, decay_timer, 832);
ZEPT_OFFSET(CRindo, trick_start_time, 848);
ZEPT_OFFSET(CRindo, bailing, 856);
ZEPT_OFFSET(CRindo, in_trick, 860);
ZEPT_OFFSET(CRindo, pending_trick, 872);
ZEPT_OFFSET(CRindo, history_dirs, 888);
ZEPT_OFFSET(CRindo, history_button_times, 1008);
ZEPT_OFFSET(CRindo, ground_item, 1048);
ZEPT_OFFSET(CRindo, ground_block, 1052);
ZEPT_OFFSET(CRindo, air_tricks, 1060);
ZEPT_OFFSET(CRindo, run_trick_counts, 1064);
ZEPT_OFFSET(CRindo, combo_trick_counts, 1384);
ZEPT_OFFSET(CRindo, word1704, 1704);
ZEPT_OFFSET(CRindo, loop_voices, 1732);
ZEPT_OFFSET(CRindo, loop_pitch, 1748);
ZEPT_OFFSET(CRindo, grinding, 1756);
ZEPT_OFFSET(CRindo, rail_offered, 1760);
ZEPT_OFFSET(CRindo, rail_distance, 1776);
ZEPT_OFFSET(CRindo, rail_point, 1780);
ZEPT_OFFSET(CRindo, rail_direction, 1792);
ZEPT_OFFSET(CRindo, rail_left, 1808);
ZEPT_OFFSET(CRindo, board_spins, 1824);
ZEPT_OFFSET(CRindo, terrain, 1836);
ZEPT_OFFSET(CRindo, physics_state, 1844);
ZEPT_OFFSET(CRindo, jump_charging, 1860);
ZEPT_OFFSET(CRindo, jump_charge, 1864);
ZEPT_OFFSET(CRindo, wall_jump, 1872);
ZEPT_OFFSET(CRindo, rolling_volume, 1880);
ZEPT_OFFSET(CRindo, surface_launch, 1896);
ZEPT_OFFSET(CRindo, start_matrix, 1900);
ZEPT_OFFSET(CRindo, matrix, 1932);
ZEPT_OFFSET(CRindo, saved_matrix, 1964);
ZEPT_OFFSET(CRindo, saved_pos, 1996);
ZEPT_OFFSET(CRindo, forward, 2008);
ZEPT_OFFSET(CRindo, right, 2020);
ZEPT_OFFSET(CRindo, up, 2032);
ZEPT_OFFSET(CRindo, slope_push, 2044);
ZEPT_OFFSET(CRindo, fall_turn, 2056);
ZEPT_OFFSET(CRindo, physics_normal, 2060);
ZEPT_OFFSET(CRindo, normal_frames, 2080);
ZEPT_OFFSET(CRindo, normal, 2084);
ZEPT_OFFSET(CRindo, pitch_rate, 2100);
ZEPT_OFFSET(CRindo, steer_rate, 2104);
ZEPT_OFFSET(CRindo, kick_cooldown, 2112);
ZEPT_OFFSET(CRindo, control, 2156);
ZEPT_OFFSET(CRindo, player, 2160);
ZEPT_OFFSET(CRindo, glow, 2164);
ZEPT_OFFSET(CRindo, glow_queued_step, 2171);
ZEPT_OFFSET(CRindo, light_level, 2172);
ZEPT_OFFSET(CRindo, stick_x, 2196);
ZEPT_OFFSET(CRindo, stick_y, 2197);
ZEPT_OFFSET(CRindo, rail_start, 2252);
ZEPT_OFFSET(CRindo, grind_point, 2264);
ZEPT_OFFSET(CRindo, balance_angle, 2276);
ZEPT_OFFSET(CRindo, rail_time, 2288);
ZEPT_OFFSET(CRindo, tapes_given, 2296);
ZEPT_OFFSET(CRindo, idle_byte, 2301);
ZEPT_OFFSET(CRindo, idle_frames, 2302);
ZEPT_OFFSET(CRindo, panel, 2340);
ZEPT_SIZE(CRindo, RINDO_SIZE);
