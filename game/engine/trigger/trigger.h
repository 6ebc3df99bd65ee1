// Trigger scripts, as the engine reads them: the level's trigger file and its nodes, the
// commands of the lists the nodes carry (their names and lengths), the command points that
// skaters fire by crossing trigger faces, the restart points' names and the gap table. What the
// nodes and commands do (the executor: objects made, commands run, pulses sent, skaters put on
// restart points) is game/play/trigger's.
//
// The file (little-endian; A4 = the next multiple of 4 from the file's start):
//   +8 u16 node count N, +12 N u32 node offsets, then the nodes. A node starts on an even
//   offset with its u16 type; a link list is a u16 count and that many u16 node indices; a flag
//   list is u8 values ended by 0xff; a command list is u16 opcodes with inline operands, ended
//   by 0xffff; a position is three s32 whole units. Layouts by type (offsets from the node):
//   1, 7    object: +2 class, +4 s16 value, +6 links, flag list, at A4 the object's data
//           (position, angles, script)
//   2, 9    item trigger: +2 links, at A4 u32 id (an environment model's checksum)
//   3, 1000, 1001, 10, 11, 13   marker, rail and camera-point nodes: +2 links, at A4 position
//   4, 15   start script (15: two-player games, HORSE too): +2 command list
//   5       pick-up: +2 type, +4 links, at A4 position, s16 create-at-load, s16 mode, u16 value
//   6       scripted command point: +2 links, at A4 u32 id, command list
//   8       restart point: +2 links, at A4 position, three s16 angles, name, (even) command list
//   12, 14  trick object: +2 links, at A4 u32 environment-item checksum
//   500, 501 light: at A4 from +2 position, u16 a-d, u8 e-j at +8, +10, .. +18 behind it
//   255     end node: the loaded block is trimmed behind its type word
// A file that breaks these rules is refused as damaged when it is loaded; everything read from
// it later stays inside it.
#pragma once

#include "game/engine/math/vector.h"
#include "runtime/core/hook.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CBody;
struct CRindo;

// ---- nodes -----------------------------------------------------------------------------------

inline constexpr u16 NODE_EMPTY = 0;
inline constexpr u16 NODE_OBJECT = 1;
inline constexpr u16 NODE_ITEM_TRIGGER = 2;
inline constexpr u16 NODE_MARKER = 3;
inline constexpr u16 NODE_START_SCRIPT = 4;
inline constexpr u16 NODE_PICKUP = 5;
inline constexpr u16 NODE_COMMAND_POINT = 6;
inline constexpr u16 NODE_OBJECT_ON_PULSE = 7;
inline constexpr u16 NODE_RESTART = 8;
inline constexpr u16 NODE_ITEM_TRIGGER_B = 9;
inline constexpr u16 NODE_RAIL = 10;
inline constexpr u16 NODE_RAIL_B = 11;
inline constexpr u16 NODE_TRICK_OBJECT = 12;
inline constexpr u16 NODE_CAMERA_POINT = 13;
inline constexpr u16 NODE_TRICK_OBJECT_B = 14;
inline constexpr u16 NODE_START_SCRIPT_2P = 15;
inline constexpr u16 NODE_END = 255;
inline constexpr u16 NODE_LIGHT = 500;
inline constexpr u16 NODE_LIGHT_ON_PULSE = 501;
inline constexpr u16 NODE_MARKER_B = 1000;
inline constexpr u16 NODE_MARKER_C = 1001;

inline constexpr u16 NO_NODE = 0xffff;
inline constexpr u16 COMMAND_LIST_END = 0xffff;

// Object classes of types 1 and 7.
inline constexpr u16 CLASS_SCRIPT_ONLY = 203;
inline constexpr u16 CLASS_CAR_FIRST = 213;
inline constexpr u16 CLASS_CAR_LAST = 216;
inline constexpr u16 CLASS_PLATFORM = 402;
// Object sizes of the classes a trigger node makes (the background's, command 171's).
inline constexpr u32 SCRIPT_ONLY_BADDY_SIZE = 568;
inline constexpr u32 CAR_SIZE = 548;
inline constexpr u32 PLATFORM_SIZE = 600;
inline constexpr u32 BACKGROUND_SIZE = 312;
// Flags of an object node's flag list.
inline constexpr u8 OBJECT_FLAG_CREATE_AT_LOAD = 1;
inline constexpr u8 OBJECT_FLAG_AWAKE = 2;             // not suspended at creation
inline constexpr u8 OBJECT_FLAG_NOT_SUSPENDABLE = 4;   // not suspended by distance
inline constexpr u8 FLAG_LIST_END = 0xff;

// The longest level name (its file name is built in 32 bytes), region name (a request holds the
// name and ".psx" in 13 bytes) and restart-point name (the game state keeps it in 53 bytes).
inline constexpr u32 LEVEL_NAME_MAX = 27;
// Ends the game when a level name is longer than LEVEL_NAME_MAX: its files (`what`: "trigger
// file", "sound bank") cannot be named.
void level_name_check(const char* level_name, const char* what);
inline constexpr u32 REGION_NAME_MAX = 8;
inline constexpr u32 RESTART_NAME_MAX = 52;

// The loaded trigger file: its block, the node table inside it (one pointer per node) and the
// node count.
PSX_VAR(u32, TrigFile, 0x800d19e0);
PSX_VAR(u32, TrigNodes, 0x800d19e8);
PSX_VAR(s32, TrigNodeCount, 0x800d19ec);

// The list every item-trigger node's command point runs: {3, 0xffff} (pulse the links).
PSX_VAR(u16[2], PulseLinksList, 0x800d1a10);

// The object-model region a command names (a pointer into the trigger file, read by the
// platform and background constructors) and its region slot (0xff when it is not loaded); the
// renderer's view set-up advances its pulsing colours and wibbling textures.
PSX_VAR(u32, ObjectModelRegion, 0x800d19f0);
PSX_VAR(u8, ExtraAnimatedRegion, 0x800d1a14);

// ---- command points and restart points -------------------------------------------------------

// A spot that runs its command list when a skater crosses a trigger face of its id's model.
struct SCommandPoint {
  u32 list;           // const u16*
  u8 touched;         // bit 0 player 1, bit 1 player 2: crossed during this collision pass
  u8 executed;        // the list has run for that player during this crossing
  u8 budget_set;      // command 134 has set the budget
  u8 pulse_count;     // pulses received (type-6 nodes), wrapping
  u16 budget;         // pulses left for command 3; 0xffff = unlimited
  u16 node;
  u32 id;             // the checksum of the environment model whose trigger faces fire it
  u32 next_in_bucket; // SCommandPoint*
  u32 next;           // SCommandPoint*: the list of all command points
};
ZEPT_OFFSET(SCommandPoint, touched, 4);
ZEPT_OFFSET(SCommandPoint, pulse_count, 7);
ZEPT_OFFSET(SCommandPoint, budget, 8);
ZEPT_OFFSET(SCommandPoint, node, 10);
ZEPT_OFFSET(SCommandPoint, id, 12);
ZEPT_OFFSET(SCommandPoint, next_in_bucket, 16);
ZEPT_OFFSET(SCommandPoint, next, 20);
ZEPT_SIZE(SCommandPoint, 24);

inline constexpr u16 BUDGET_UNLIMITED = 0xffff;
inline constexpr u32 COMMAND_POINT_BUCKETS = 256;

// Command points: 256 hash buckets by the id's low byte, and the list of all of them (both
// newest first).
PSX_VAR(u32[COMMAND_POINT_BUCKETS], CommandPointHash, 0x800d2610);
PSX_VAR(u32, CommandPoints, 0x800d19f8);

// Restart points: the current one (node index, 0xffff when none), the names of all of them and
// of those the HORSE game uses (the names beginning with H); the names lie in the file.
inline constexpr u32 RESTART_NAMES = 20;
PSX_VAR(u16, CurrentRestart, 0x800d19e4);
PSX_VAR(u32[RESTART_NAMES], RestartNames, 0x800a8788);
PSX_VAR(s32, RestartNameCount, 0x800d19d8);
PSX_VAR(u32[RESTART_NAMES], HorseRestartNames, 0x800a87d8);
PSX_VAR(s32, HorseRestartNameCount, 0x800d19dc);
PSX_VAR(s32, GHorseStartIndex, 0x800d17ac);  // the HORSE turn's start among HorseRestartNames

// A gap: awarded when a skater reaches the command point of its end id; ids of 20,000 and more
// are rail gaps, awarded by the rail code when the grind ends. The table in the executable's
// data ends with id -1.
struct SGap {
  s16 id;
  s16 score;
  u32 name;  // char*
};
ZEPT_SIZE(SGap, 8);
PSX_VAR(SGap, GapTable, 0x800a8258);  // the first row
inline constexpr s32 GAP_RAIL_FIRST = 20000;
inline constexpr s32 GAP_TABLE_END = -1;

// ---- the trigger file ------------------------------------------------------------------------

// Loads, fixes up and checks the level's trigger file (the name with ".trg"; a damaged file ends
// the game with what to do), builds the restart-name tables and clears the current restart.
void trig_load_file(const char* level_name);
void Trig_DeleteTrigFile();
// The end of the loaded file's block (0 when none) and whether [address, address + size) lies in
// it (the object scripts read inside it only).
u32 trig_file_end();
bool trig_file_holds(u32 address, u32 size);
// The loaded trigger file's name ("" when none), for the messages that name it.
const char* trig_file_name();
const u8* Trig_GetPosition(CVector& out, s32 node);  // behind the position; null without one
// The node's first `count` data words after its position, false (and zeros) when the node has
// no position or the file ends before them.
bool Trig_GetWordsAfterPosition(s32 node, u16* out, u32 count);
const u16* Trig_GetLinksPointer(s32 node);           // an empty list for a node without links
s32 GetFlag(u8 flag, const u8* flags);
const u8* SkipFlags(const u8* flags);
const char* SkipString(const char* s);

// The node's record and type, null and 0xffff for an index outside the table.
const u8* trig_node(s32 node);
u16 trig_node_type(s32 node);
// The u32 id of a node that has one (item triggers, command points, trick objects): the model
// checksum or id behind its links; false when the node has none or it lies outside the file.
bool trig_node_id(s32 node, u32& id);

// ---- commands --------------------------------------------------------------------------------

const u16* SkipCommand(const u16* command);

// The commands of a command list by opcode (u16, inline operands behind it: command_end knows
// their lengths). Opcodes the game reads past without effect (102, 103, 115, 119, 138, 139,
// 147, 151, 162, 163, 174, 175, 177) and those of camera operations that do nothing in this game
// (130, 135, 143-146, 161) are named too, so a list can be read by its names.
enum class TrigCommand : u16 {
  set_restart_names = 2,     // strings ended by an empty one: the restart-name list
  pulse_links = 3,           // within the command point's pulse budget
  wake_links = 4,
  suspend_links = 5,
  signal_links = 10,
  kill_links = 11,           // objects die, items hide
  hit_links = 12,            // objects are hit, items shatter
  show_links = 13,           // u16 visible
  no_effect_102 = 102,
  no_effect_103 = 103,
  fog = 104,                 // u16 a, b, c: set when the list ends
  play_sound = 105,          // s16 sound
  stop_sound = 106,          // s16 voices
  no_effect_115 = 115,       // string
  no_effect_119 = 119,       // string
  load_region = 126,         // string
  unload_region = 127,       // string
  load_environment = 128,    // string
  wait_for_regions = 129,
  camera_angle = 130,        // s16, u16
  background_on = 131,       // u16 id
  background_off = 132,      // u16 id
  kill_in_boxes = 133,       // box list
  pulse_budget = 134,        // u16: the first one of a command point sets it
  camera_xz_distance = 135,  // s16, u16
  cd_music_allowed = 136,
  cd_music_forbidden = 137,
  no_effect_138 = 138,       // u16
  no_effect_139 = 139,       // u16, u16
  set_restart = 140,         // string: messages cleared and the game saved when it changes
  visibility_in_boxes = 141, // u16 visible, u16 flag, box list
  object_model_region = 142, // string
  camera_y_distance = 143,   // s16, u16
  camera_x_offset = 144,     // s16, u16
  camera_y_offset = 145,     // s16, u16
  camera_z_offset = 146,     // s16, u16
  no_effect_147 = 147,       // u16
  if_pulse_count = 148,      // u16 n: the block up to the next end_if runs when it is the count
  end_if = 149,
  midi_channel_mute = 150,   // u16
  no_effect_151 = 151,       // u16
  return_to_restart = 152,
  camera_ray_lr = 153,       // s16
  camera_ray_back = 154,     // s16
  midi_fade_in = 155,        // u16
  midi_fade_out = 156,       // u16
  reverb = 157,              // u8 mode, a pad byte
  game_over = 158,
  load_midi = 159,           // string
  camera_mode = 160,         // u16
  camera_complex_mode = 161, // u16
  no_effect_162 = 162,       // string
  no_effect_163 = 163,       // u16
  camera_angle_lr = 164,     // s16
  camera_angle_back = 165,   // s16
  sort_offset_a = 166,       // u16: the world renderer's first shading word
  camera_zoom = 167,         // u16 a, b
  camera_vertical_factor = 168,       // u16: the first
  sort_offset_b = 169,       // u16: the second shading word
  suspend_distance = 170,    // u16 whole units
  new_background = 171,      // at A4: u32 checksum, three s16 angular velocity
  camera_vertical_factor_2 = 172,     // u16
  camera_follow_second = 173,
  no_effect_174 = 174,       // u16, u16
  no_effect_175 = 175,
  set_restart_and_save = 176,  // string: the game saved when it changes
  no_effect_177 = 177,       // u16
  set_restart_two_players = 178,  // string: in a two-player game only (HORSE too)
  emitter_flags = 200,       // u16 high, low: the world renderer's render word
  gap = 201,                 // at A4: u32 end id, u16 gap
  sky_colour = 202,          // u16 high, low
  list_end = 0xffff,
};

// ---- command points and restart points -------------------------------------------------------

SCommandPoint* CreateCommandPoint(u32 id, u16 node, const u16* list);
SCommandPoint* GetCommandPoint(s32 node);
void Trig_ResetCPCollisionFlags(u8 player_bit);
void Trig_ResetCPExecutedFlags(u8 player_bit);
void Trig_DeleteCommandPoints();
void Trig_SetRestart(const char* name);

// The two restart-name tables built from the file's type-8 nodes.
void Trig_BuildRestartTables();
// The name of a restart node (behind its position and angles); null for another node.
const char* trig_restart_name(s32 node);
// The gap table's row of a gap id, null when the table has none.
const SGap* trig_find_gap(u32 id);

// ---- the executor's entry point below it -----------------------------------------------------

// What the world's line tests ask of the executor above them (game/play/trigger fills it with
// Trig_HitCommandPoint, which has no PS1 address to be called at): a command point's list run
// for the trigger faces of id that a skater crossed.
ZEPT_HOOK(void, trig_hook_hit_command_point, u32 id);
