// The front end's shell: its main loop from the title through the main menu and its submenus to
// the launch of a level and back (the menu music and the START+SELECT reset with it), the
// loading screens, the launch of a level with its runs, and the level start with the game state
// it records.
#pragma once

#include "game/frontend/widgets/widgets.h"
#include "gpu/libgpu/libgpu_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct SSaveGame;
struct GLevelRecord;
struct VerticalMenu;

PSX_FN(0x8005bb70, Shell_Main, void());
void Shell_WaitFieldFlip();
PSX_FN(0x80059018, Shell_WaitFieldFlip, void());
PSX_VAR(s32, GShellFieldFlag, 0x800d1c44);  // the field Shell_WaitFieldFlip saw last
PSX_FN(0x8005cba0, LoadScreen_Show, void());
PSX_FN(0x80026e98, LaunchGame, s32());
PSX_FN(0x8001ccf8, Front_LoadLevelAssets, void(SSaveGame*));
PSX_FN(0x800171e8, Front_LoadPreferences, void(u8*));
PSX_FN(0x8001cbf0, Front_SaveGameState, void());
PSX_FN(0x800160bc, Front_PrintDemo, void());

// The shell loop's state.
PSX_VAR(s32, GAttractFlag, 0x800d1cb8);         // raised by the START+SELECT reset
PSX_VAR(s32, GResetHoldCountdown, 0x800d2348);  // hold frames left before the reset (110)
PSX_VAR(s32, GBootCareerPending, 0x800d1cb4);
PSX_VAR(s32, GCareerPresent, 0x800d1d80);
PSX_VAR(s32, GShellDisplayOn, 0x800d1dc0);
PSX_VAR(u32, GShellPrimBlock, 0x800b09c4);
// The menu music.
PSX_VAR(s32, GShellMusicTrack, 0x800d1cbc);  // sound number, -1 none
PSX_VAR(s32, GShellMusicPending, 0x800d1cc4);
PSX_VAR(s32, GShellMusicVolume, 0x800d1cc0);
PSX_VAR(s16, GShellMusicFade, 0x800d1ca0);
PSX_VAR(u32, GShellMusicVoices, 0x800d1ca4);
// The main menu's highlight sprites and the player whose controls are edited.
PSX_VAR(u32, GMenuArrowLeft, 0x800d2358);
PSX_VAR(u32, GMenuArrowRight, 0x800d235c);
PSX_VAR(s32, GControlsPlayer, 0x800d1d28);
// The loading screen.
PSX_VAR(s32, GLoadScreenLevel, 0x800d1cf4);
PSX_VAR(s32, GLoadScreenKind, 0x800d1cf8);
PSX_VAR(s32, GLoadScreenSkater, 0x800d234c);
PSX_VAR(s32, GLoadScreenWaiting, 0x800d1cec);
PSX_VAR(s32, GLoadScreenRedraw, 0x800d1d14);
PSX_VAR(s32, GLoadScreenBlink, 0x800d1d08);
PSX_VAR(u32, GLoadScreenPress, 0x800d1d04);  // its sprites
PSX_VAR(u32, GLoadScreenBack, 0x800d1d0c);
PSX_VAR(u32, GLoadScreenCheck, 0x800d1d00);
PSX_VAR(u8, GLoadScreenGoals, 0x800d1d18);
PSX_VAR(PadBuffer, GLoadScreenPad, 0x800bf104);  // for both pads, built by the static initialiser
// The level start's panel sprites (the two the heads-up display draws are its own, in
// game/play/panel/panel.h).
PSX_VAR(u32, GSpecialSprite, 0x800d1850);
PSX_VAR(u32, GPausedSprite, 0x800d1858);
PSX_FN(0x80017148, Front_ClearScreen, void());
PSX_VAR(SSaveGame, GSaveGameTemplate, 0x8009e31c);  // what the menus' set-up copies into both states
PSX_VAR(s32, GFoundLevel, 0x800d1764);   // the row Front_FindLevel found last
PSX_VAR(RECT, GClearScreenRect, 0x800d1444);
PSX_VAR(s32, GEndGameCredits, 0x800d13d8);  // the game credits follow the level once
// The loading screen's background strip positions: career, career competition, the others.
PSX_VAR(s32[3], GLoadScreenBackX, 0x800bf0d4);
PSX_VAR(s32[3], GLoadScreenBackY, 0x800bf0e0);

// The menus' texts in the executable (the port adds "QUIT" to the main menu and "GRAPHICS" to
// the options).
PSX_VAR(u32[6], GMainMenuTexts, 0x800a1c44);
PSX_VAR(u32[3], GCareerMenuTexts, 0x800a1c84);
PSX_VAR(u32[3], GTwoPlayerMenuTexts, 0x800a1cac);
PSX_VAR(u32[7], GOptionsMenuTexts, 0x800a1df8);
PSX_VAR(u32[5], GViewVideosMenuTexts, 0x800a1e4c);
PSX_VAR(u32[3], GSoundLevelsMenuTexts, 0x800a1d7c);
PSX_VAR(u32[7], GCinematicsMenuTexts, 0x800a1eb4);
PSX_VAR(u32[7], GMoreCinematicsMenuTexts, 0x800a1f34);

// Load kinds of the loading screen.
inline constexpr s32 LOAD_CAREER = 0, LOAD_PLAIN = 1, LOAD_REPLAY = 2, LOAD_GRAFFITI = 3,
                     LOAD_COMPETITION = 4, LOAD_HORSE = 5;
// Return-screen codes (ReturnScreen) the shell acts on after a level.
inline constexpr s32 RETURN_TITLE = 0, RETURN_LEVEL_SELECT = 1, RETURN_BOARD_SELECT = 2, RETURN_VIEW_VIDEOS = 3,
                     RETURN_AFTER_DEMO = 4, RETURN_MAIN_MENU = 5, RETURN_RELAUNCH = 6;
inline constexpr s32 ATTRACT_IDLE_FRAMES = 1600;
inline constexpr s32 RESET_HOLD_FRAMES = 110;
// Menu results besides base + entry: back, the reset, the main menu's idle time.
inline constexpr s32 MENU_BACK = -1, MENU_RESET = 1638, MENU_IDLE = 128;
// Sounds of the shell.
inline constexpr s32 SOUND_MOVE = 144, SOUND_ACCEPT = 145, SOUND_REFUSED = 146, SOUND_BACK = 147,
                     SOUND_MENU_MUSIC = 157;

// ---- the shell loop, its music and the reset ------------------------------------------------
// The loop's states, and what the next one needs.
enum class ShellStep : s32 {
  restart,      // after a reset: the career cleared, the demo name reset
  reentry,      // after every level: the front end's display, then the title or the dispatch
  title,        // the title screen (value 1: ReturnScreen is left as it is)
  main_menu,    // the main menu round at `path`
  attract_demo, // the attract demo (value 1: asked by the main menu)
  selection,    // the selection screens of `players` from `stage` (0 skater, 1 board, 2 level)
  launch,       // a level: value = level
  credits,      // value 0 the music credits, 1 the game's
  movie,        // value = movie, then the main menu at `path`
};
struct ShellNext {
  ShellStep step;
  s32 path;     // the main menu's path; of a selection, its way back
  s32 kind;     // load kind
  s32 players;
  s32 stage;
  s32 value;
  s32 skater;
};
bool operator==(const ShellNext& a, const ShellNext& b);
// One state of the loop: runs it and names the next.
ShellNext shell_run_step(const ShellNext& at);
// The screen after a level, from ReturnScreen and the game mode (ReturnScreen becomes 5).
ShellNext shell_return_dispatch();
// What the main menu's result r leads to.
ShellNext shell_main_menu_result(s32 r, s32 path);
void Shell_Main();
// The shell screen shown now ("none" in a level) and its selected menu entry, for traces.
void shell_set_screen(const char* name);
const char* shell_screen();
s32 shell_menu_selected();
void Shell_TitleScreen();
// One frame of the title prompt's blink counter (TITLE_BLINK_START at first): whether the prompt
// shows.
inline constexpr s32 TITLE_BLINK_START = 32;
bool shell_title_prompt_step(s32& blink);
void Shell_ResetIdle();
void Shell_IdleTimeout();
void Shell_SetMusicTrack(s32 track);
void Shell_SetMusic();
void Shell_StopMusic();
void Shell_Nop();
// The demo or replay GVideoRestartData describes is one this build can launch.
bool shell_video_restart_playable();

// ---- the menus ------------------------------------------------------------------------------
using ShellMenuCallback = void (*)(VerticalMenu*);
s32 Shell_RunMenu(const char** texts, const s32* disabled, s32 count, s32 base, s32* path,
                  ShellMenuCallback callback, const s32* xs, const s32* ys, s32 initial);
s32 Shell_PopMenuPath(s32* path);
s32 Shell_MainMenuScreen(s32 path);
s32 Shell_MainMenu(s32 path);
s32 Shell_CareerMenu(s32 path);
s32 Shell_TwoPlayerMenu(s32 path);
s32 Shell_OptionsMenu(s32 path);
s32 Shell_ViewVideosMenu(s32 path);
s32 Shell_CinematicsMenu(s32 path);
s32 Shell_MoreCinematicsMenu(s32 path, const s32* gold_counts);
s32 Shell_SoundLevelsScreen(s32 path);
s32 Shell_LoadDataMenu();
s32 Shell_LoadCareerScreen();
s32 Shell_LoadReplayScreen();
s32 Shell_MessageBox(const char** lines, s32 count, s32 frames);
void Shell_MainMenuCallback(VerticalMenu* menu);
void Shell_OptionsCallback(VerticalMenu* menu);
void Shell_SoundLevelsCallback(VerticalMenu* menu);
// The options menu's line of a flag: "<label> <on> off" or "<label> on <off>".
void shell_flag_line(char* out, u32 size, s32 label, s32 flag);

// ---- the loading screens --------------------------------------------------------------------
// The loading screen file's static initialiser: builds GLoadScreenPad.
void LoadScreen_StaticInit();
void LoadScreen_SetParams(s32 level, s32 kind, s32 skater);
void LoadScreen_Show();
void LoadScreen_WaitForPress();
// One frame of the wait's blink counter: 1 draws the prompt, -1 erases it, 0 neither.
s32 load_screen_blink_step(s32& counter);

// ---- the launch of a level, its start and the game state -------------------------------------
// The level of LaunchGameState loaded and run until a run ends with a code other than a restart
// in place (ENDCODE_TWEAKJUMP), then the front end's display set up again; when its loading
// screen was left, nothing is run and the display stays. Shell_LaunchLevel calls it.
s32 LaunchGame();
void Front_LoadLevelAssets(SSaveGame* launch);
void Front_SaveGameState();
// The launch's restart point: its name's, or the trigger file's own when the level has no point
// of that name (or the name is empty).
void front_set_launch_restart(const SSaveGame& launch);
u32 Front_CalculateGameChecksum(const SSaveGame* state);
void Front_SavePreferences(u8* block);
void Front_LoadPreferences(u8* block);
GLevelRecord* Front_FindLevel(const char* name);
void LoadingScreen_Main();
void Front_ClearScreen();
