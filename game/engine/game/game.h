// The game's top level: the main entry, the road from the front end into a level and back,
// one run of a level with its fixed per-frame order (pads, one logic step, drawing, pacing),
// the frame-time scale, the start-up/restart/clean-up steps, and the players' set-up and the
// end of a run. Here too are the run-state words and the executable's level, roster and saved
// game-state records that the engine reads and the higher floors share.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CRindo;

// ---- run state ------------------------------------------------------------------------------

// EndCode values.
inline constexpr s32 ENDCODE_DEAD = 2;         // the first skater is dead
inline constexpr s32 ENDCODE_TWEAKJUMP = 7;    // restart in place
inline constexpr s32 ENDCODE_QUIT = 8;
inline constexpr s32 ENDCODE_LOAD_FAILED = 9;  // a demo or replay could not be read

// GameMode values.
inline constexpr s32 GAMEMODE_CAREER = 1;
inline constexpr s32 GAMEMODE_FREE_SKATE = 2;
inline constexpr s32 GAMEMODE_SINGLE_SESSION = 3;
inline constexpr s32 GAMEMODE_TRICK_ATTACK = 5;
inline constexpr s32 GAMEMODE_HORSE = 7;
inline constexpr s32 GAMEMODE_GRAFFITI = 8;

PSX_VAR(s32, EndCode, 0x800d16e0);
PSX_VAR(s32, GameClock, 0x800d1a24);       // blanks counted while neither paused nor in a menu
PSX_VAR(s32, GamePaused, 0x800d140c);
PSX_VAR(s32, InMenu, 0x800d16fc);
PSX_VAR(s32, VideoStepping, 0x800d1734);  // a replay steps a frame at a time (set by the replay)
PSX_VAR(s32, PausedStatus, 0x800d13e8);    // the in-game menu code (GPausedStatus)
PSX_VAR(s32, NumPlayers, 0x800d1780);
PSX_VAR(s32, GameMode, 0x800d16a4);
PSX_VAR(s32, LevelIndex, 0x800d1e28);
PSX_VAR(u32, CurrentLevelName, 0x800d1f84);  // char*: the launch state's level file name
PSX_VAR(s32, Player1Skater, 0x800d1114);   // roster rows
PSX_VAR(s32, Player2Skater, 0x800d16d8);
PSX_VAR(CRindo*, Skater1, 0x800d17c8);
PSX_VAR(CRindo*, Skater2, 0x800d17cc);     // null in one-view games
PSX_VAR(s32, HorseTurn, 0x800d179c);       // the second player has the HORSE turn (GHorsePlayer)
PSX_VAR(s32, PadDisabled1, 0x800d17e8);
PSX_VAR(s32, PadDisabled2, 0x800d17ec);
PSX_VAR(s32, RunOver, 0x800d1784);
PSX_VAR(s32, RunOverCountdown, 0x800d1788);
PSX_VAR(s32, RunOverOrbitStep, 0x800d178c);
PSX_VAR(s32, LogicTick, 0x800d16e8);
PSX_VAR(s32, LogicSteps, 0x800d16e4);
PSX_VAR(s32[3], FrameDurations, 0x800a7214);
PSX_VAR(s32, FrameDurationIndex, 0x800d1750);
PSX_VAR(s32, LastFrameClock, 0x800d1844);
PSX_VAR(s32, FrameScale, 0x800d1774);      // 8.8, 256 = one 30 fps frame
PSX_VAR(s32, FrameScaleSquared, 0x800d1778);
PSX_VAR(s32, SlowMotion, 0x800d1720);
PSX_VAR(s32, GameTime, 0x800d1838);
PSX_VAR(s32, GameTimeTicks, 0x800d1770);
PSX_VAR(s32, ShowFPS, 0x800d1718);
PSX_VAR(s32, FreeCamera, 0x800d1728);
PSX_VAR(s32, FpsPulse, 0x800d2230);
PSX_VAR(s32, IdleCountdown, 0x800d1cb0);   // 0 while the attract demo runs (GAttractCountdown)
PSX_VAR(s32, LoadCancelled, 0x800d1cf0);
PSX_VAR(s32, ReturnScreen, 0x800d1c9c);
PSX_VAR(s32, ReplayPlayers, 0x800a42f4);   // player count of a replay to play; negated once loaded
PSX_VAR(s32[4], ReplaySetup, 0x800a42f8);  // skater 1, skater 2, level and game mode of a loaded demo
PSX_VAR(s32, HighlightIndex, 0x800d1de8);  // -1 whole replay, 0 none, 1..5 one highlight
PSX_VAR(char[10], DemoFileName, 0x800bf0c4);
PSX_VAR(s32, CardBusy, 0x800d1a34);
PSX_VAR(u8, RunGoals, 0x800d17c4);         // goal byte: bit 0 and bit 1 goals already met
PSX_VAR(u32[6], GoalPickups, 0x800d17d0);  // CPowerUp pointers: the five letters, then one more
PSX_VAR(s32, HorseStartMenu, 0x800d17a8);  // the HORSE turn screen was opened (GHorseTurnStarted)
PSX_VAR(s32, HorseGameStarted, 0x800d16cc);  // the HORSE word was chosen (GHorseWordChosen)
PSX_VAR(s32, HorseTurnLock, 0x800d17c0);     // only the first pad plays (GHorseOnePad)
PSX_VAR(s32, MovieScreenDrawn, 0x800d215c);  // raised by the renderer when it draws a movie screen
PSX_VAR(u8, RunClearedByte, 0x800d1ff0);     // cleared at every run start
PSX_VAR(s32, RunClearedWordA, 0x800d1f14);
PSX_VAR(s32, RunClearedWordB, 0x800d1f18);
PSX_VAR(s32, RunClearedWordC, 0x800d1840);
PSX_VAR(s32, FontSlotIngame1, 0x800d1790);   // "ingame1.fnt"
PSX_VAR(s32, FontSlotTime, 0x800d1794);      // "time.fnt"
PSX_VAR(s32, FontSlotScore, 0x800d1798);     // "score.fnt"

// Two players take part: HORSE included, whose players take turns on one skater. The trigger
// file's two-player start scripts and restart command go by this.
inline bool two_player_game() { return NumPlayers == 2; }
// Two views are shown, one skater in each: two players outside HORSE, which shows one view. The
// per-view hide bits, the split layouts and the skaters' two-view models go by this.
inline bool two_views_shown() { return NumPlayers == 2 && GameMode != GAMEMODE_HORSE; }

// ---- the executable's level table, roster and game-state records ----------------------------

// One level (10 rows; 0..8 are the levels).
struct GLevelRecord {
  u32 name;                 // +0  char*: as shown
  u32 place;                // +4  char*
  u32 short_name;           // +8  char*: names the level's sound bank
  s32 competition;          // +12 non-zero: a competition level
  s32 word16;               // +16
  u32 file_name;            // +20 char*: the level's trigger-file base name
  s32 thresholds[3];        // +24 competition score thresholds
  u32 select_picture;       // +36 char*
  s32 select_position[2];   // +40
  u32 loading_picture;      // +48 char*
  u32 loading_background;   // +52 char*
  u32 goal_items;           // +56 char*
  s32 tapes_needed;         // +60
  s32 medals_needed;        // +64
  s32 score_goals[2];       // +68
  s32 crowd_level;          // +76
  s32 prim_allowance[2];    // +80 extra primitive bytes of the display with one and two players
  u32 tips_off;             // +88
  s32 word92;               // +92
  s32 movie_screen;         // +96 the level has a movie screen
  s32 intro_camera[3];      // +100 competition intro camera position, whole units
  s16 intro_angles[3];      // +112
  u8 pad118[2];
};
ZEPT_OFFSET(GLevelRecord, competition, 12);
ZEPT_OFFSET(GLevelRecord, file_name, 20);
ZEPT_OFFSET(GLevelRecord, crowd_level, 76);
ZEPT_OFFSET(GLevelRecord, prim_allowance, 80);
ZEPT_OFFSET(GLevelRecord, movie_screen, 96);
ZEPT_OFFSET(GLevelRecord, intro_angles, 112);
ZEPT_SIZE(GLevelRecord, 120);

inline constexpr u32 LEVEL_ROWS = 10;
inline constexpr s32 LEVEL_COUNT = 9;  // rows that are levels
PSX_VAR(GLevelRecord[LEVEL_ROWS], GLevelTable, 0x800a5398);

// One of a skater's boards.
struct SRosterBoard {
  u32 picture;          // +0 char*: the deck's BMP file name
  u32 name;             // +4 char*
  u32 tapes_needed;     // +8
  s32 attributes[4];    // +12
  u32 zero;             // +28
};
ZEPT_SIZE(SRosterBoard, 32);

// One skater of the roster (11 rows; row 10 is the hidden skater).
struct SRosterRecord {
  u32 model_1p;             // +0  char*: model region for one view
  u32 model_2p;             // +4  char*: model region for two views
  u32 frontend_model;       // +8  char*
  s32 special_trick_base;   // +12 (0x4000 marks a skater with the extra flag)
  u8 board_parts[3];        // +16
  u8 head_part;             // +19
  s8 byte20;                // +20
  u8 pad21[3];
  s32 attributes[4];        // +24
  s32 trick_set;            // +40
  u32 display_name;         // +44 char*
  u32 age;                  // +48
  u32 country;              // +52
  u32 home_town;            // +56
  u32 years_pro;            // +60
  u32 stance;               // +64 char*: "Regular" or "Goofy"
  u32 height;               // +68
  u32 board_checksum;       // +72 texture checksum of the board
  u32 wheel_checksums[2];   // +76 texture checksums of the two wheel textures
  SRosterBoard boards[8];   // +84
};
ZEPT_OFFSET(SRosterRecord, special_trick_base, 12);
ZEPT_OFFSET(SRosterRecord, attributes, 24);
ZEPT_OFFSET(SRosterRecord, stance, 64);
ZEPT_OFFSET(SRosterRecord, board_checksum, 72);
ZEPT_OFFSET(SRosterRecord, boards, 84);
ZEPT_SIZE(SRosterRecord, 340);

inline constexpr s32 ROSTER_ROWS = 11;
inline constexpr s32 ROSTER_BOARDS = 8;
inline constexpr s32 WHEEL_NAMES = 15;
// The wheels' pictures by wheel choice; a player's wheel textures take the picture of that name
// with its second character replaced ('_' the first wheel, 'T' the second).
inline constexpr const char* WheelTextureNames[WHEEL_NAMES] = {
    "W1blue01.bmp", "W1blue02.bmp", "W1blue03.bmp", "W1blue04.bmp", "W1brow01.bmp",
    "W1dark01.bmp", "W1gree01.bmp", "W1gree02.bmp", "W1gree03.bmp", "W1oran01.bmp",
    "W1purp01.bmp", "W1red_01.bmp", "W1red_02.bmp", "W1whit01.bmp", "W1yell01.bmp",
};
PSX_VAR(SRosterRecord[ROSTER_ROWS], Roster, 0x800a44fc);
PSX_VAR(u8[5], Player1Attributes, 0x800a8240);
PSX_VAR(u8[5], Player2Attributes, 0x800a8245);

// Graffiti tallies of a player.
struct SGraffitiTally {
  s32 wins, losses, streak, best;
};
ZEPT_SIZE(SGraffitiTally, 16);
PSX_VAR(SGraffitiTally[2], GraffitiTallies, 0x800d1954);

// The game state of a launch or of the current run.
struct SSaveGame {
  u32 checksum;           // +0
  char level_name[9];     // +4
  char restart_name[53];  // +13 empty: the level's default start
  u8 flag;                // +66
  u8 reserved[33];        // +67
  s32 skater_value;       // +100
  u32 word104;            // +104
  u32 word108;            // +108
  u8 preferences[24];     // +112
};
ZEPT_OFFSET(SSaveGame, restart_name, 13);
ZEPT_OFFSET(SSaveGame, flag, 66);
ZEPT_OFFSET(SSaveGame, skater_value, 100);
ZEPT_OFFSET(SSaveGame, preferences, 112);
ZEPT_SIZE(SSaveGame, 136);

PSX_VAR(SSaveGame, GSaveGameNow, 0x800a5bdc);
PSX_VAR(SSaveGame, LaunchGameState, 0x800a5c64);

// The level record of LevelIndex; an index outside the table reads row 0 (logged once).
GLevelRecord& current_level();
// The roster record of a row; a row outside the roster reads row 0 (logged once).
SRosterRecord& roster_row(s32 row);
// A skater's career tapes (a slot outside the roster counts 0 tapes).
u8 Roster_Tapes(s32 slot);
// A board entry is locked when its tapes needed (low byte) exceed the skater's tapes.
bool Roster_BoardLocked(s32 slot, s32 board);
// The highest board entry j such that entries 1..j are all unlocked; the search stops at the
// first locked entry, and entry 0 is always unlocked.
s32 Roster_UnlockedBoardLevel(s32 slot);
// The Dreamcast edition lacks some front-end models: with its data, a skater whose front-end
// model is not among the files shows its game model instead.
void roster_use_game_models_for_missing_frontend_models();
// Primitive bytes a level frame may use besides the fixed part, for NumPlayers views (an
// allowance outside 0..1 MB reads 0, logged once).
s32 level_prim_allowance();
// A string of the executable's tables at a PS1 address; "" for one outside RAM (logged once).
const char* image_string(u32 address);
// The text pointers of a roster record at `at` (the roster's rows, the hidden skater's profile),
// for the walk of the executable's tables (runtime/startup/exe_tables.h).
class ExeTableWalk;
void exe_walk_roster_record(ExeTableWalk& walk, u32 at);

// ---- main and frame loop --------------------------------------------------------------------

s32 Game_Main();
void Shell_Start();
void Shell_LaunchLevel(s32 level, s32 skater);
// The front end's 640x480 display (heap 0 of GAME_HEAP0_SIZE, one player), after start-up and
// after every level.
void Game_FrontEndDisplay();
void PlayAway();
void Game_Logic();
void Game_UpdatePads();
void Game_UpdateFrameRate();
void Game_ResetFrameTimes();
void Game_SetPolyBufferLimit();
void Game_FrameHook();
void ResetMainDemoTimer();

PSX_FN(0x80026d44, Game_Main, s32());
PSX_FN(0x8006b3f8, Shell_Start, void());
PSX_FN(0x8006b434, Shell_LaunchLevel, void(s32, s32));
PSX_FN(0x80025e00, PlayAway, void());
PSX_FN(0x80024868, Game_Logic, void());
PSX_FN(0x80025440, Game_UpdateFrameRate, void());
PSX_FN(0x80025400, Game_ResetFrameTimes, void());
PSX_FN(0x80024258, Game_SetPolyBufferLimit, void());
PSX_FN(0x800242cc, Game_FrameHook, void());
PSX_FN(0x800241d4, ResetMainDemoTimer, void());

// ---- start-up, restart and clean-up ---------------------------------------------------------

// EPackInitType: 1 the texture layout of a 640-wide frame buffer, else the 512-wide one.
inline constexpr s32 PACK_INIT_640 = 1;
// Heap 0's size argument of Init_Restart around a level and in the front end.
inline constexpr s32 GAME_HEAP0_SIZE = 16;

PSX_VAR(u32, EndOfGameData, 0x800dc94c);    // first free address after the game's data
PSX_VAR(u32[2], VertexWorkBuffers, 0x800d2160);  // the renderer's vertex blocks
PSX_VAR(u32, BackgroundPicture, 0x800d1150);
PSX_VAR(s32[2], WaterLevels, 0x800d16f0);   // 0x7fffffff: no water
PSX_VAR(s32, ScriptWord, 0x800d1768);

inline constexpr u32 HEAP1_STACK_GAP = 8192;  // heap 1 ends this far below the top of RAM
inline constexpr s32 NO_WATER = 0x7fffffff;

void Init_AtStart();
void Init_AtStartWrapper(s32 ignored);
void Init_Restart(s32 type, s32 heap0_size);
void Init_ResetMemory(s32 heap0_size);
void Init_Once();
void Init_Cleanup(s32 keep);
void Init_KillAll();
struct CBody;
void DeleteList(CBody* head);

PSX_FN(0x80071d60, Init_AtStart, void());
PSX_FN(0x80071f84, Init_AtStartWrapper, void(s32));
PSX_FN(0x80071e88, Init_Restart, void(s32, s32));
PSX_FN(0x80071e40, Init_ResetMemory, void(s32));
PSX_FN(0x80071f3c, Init_Once, void());
PSX_FN(0x80071c24, Init_Cleanup, void(s32));
PSX_FN(0x80071b7c, Init_KillAll, void());
PSX_FN(0x80071b00, DeleteList, void(CBody*));

// ---- players ---------------------------------------------------------------------------------

void Game_SetupPlayers();
void Game_CreatePlayers();
void Game_Over();

PSX_FN(0x8002566c, Game_SetupPlayers, void());
PSX_FN(0x80025a88, Game_CreatePlayers, void());
PSX_FN(0x800242d4, Game_Over, void());

// The front end's functions that more than one engine file calls (the others are declared where
// they are called).
PSX_FN_ABOVE(0x800171f0, Front_CreateMenus, void());
PSX_FN_ABOVE(0x8001a2bc, Front_SwitchOnEndLevelMenu, void());
PSX_FN_ABOVE(0x8001cbf0, Front_SaveGameState, void());
