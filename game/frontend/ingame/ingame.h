// The in-game menus: the menu code of every step of a level (pause, prompts, results, end of
// run, replays, competitions, HORSE), its handlers and switch-ons, the menus and texts they show,
// the editors of sound levels, initials and the HORSE word, and the drawing of each screen.
#pragma once

#include "game/engine/text/text.h"
#include "game/play/career/career.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CMenu;
struct CRindo;

void Front_CreateMenus();
void Front_Display();
void Front_Update();
void Front_SwitchOnEndLevelMenu();
void Front_SwitchOnHorseMenu();
void Front_SwitchOnStartLevelMenu();
void Front_SwitchOnJudgesScreen();
void Front_PrintDemo();  // the attract demo's caption
// The prompts at the foot of a screen: "go back" and "select", or one text in the middle.
void Front_PrintGoBackSelect();
void Front_PrintCentredPrompt(const char* text);
// A graffiti player's statistics in its colour: tags, steals and the tallies of its games.
void Graffiti_Stats(CRindo* skater, s32 x, s32 y, s32 r, s32 g, s32 b, s32 wins, s32 losses, s32 streak, s32 high);
PSX_FN(0x800171f0, Front_CreateMenus, void());
PSX_FN(0x80017d70, Front_Display, void());
PSX_FN(0x8001a6f8, Front_Update, void());
PSX_FN(0x8001a2bc, Front_SwitchOnEndLevelMenu, void());
PSX_FN(0x8001a5e0, Front_SwitchOnHorseMenu, void());
PSX_FN(0x8001a5b8, Front_SwitchOnStartLevelMenu, void());
PSX_FN(0x8001a1c8, Front_SwitchOnJudgesScreen, void());

// The menu codes (the engine's PausedStatus).
enum : s32 {
  PAUSED_NO = 0, PAUSED_MENU = 1, PAUSED_SKIPTORESTART = 2, PAUSED_REINSERTCONTROLLER = 4,
  PAUSED_SAVEGAME = 5, PAUSED_SAVECAREERQUIT = 6, PAUSED_SAVECAREER = 7, PAUSED_FADEQUIT = 8,
  PAUSED_TAPES = 11, PAUSED_SAVECAREERTAPES = 12, PAUSED_RESULTS = 13, PAUSED_ENDRUN = 14,
  PAUSED_VIDEO = 15, PAUSED_VIDEOLOADED = 16, PAUSED_AREYOUSURE = 17, PAUSED_MEMCARD = 18,
  PAUSED_STARTJUDGES = 19, PAUSED_JUDGES = 20, PAUSED_LADDER = 22, PAUSED_WINLOSE = 23,
  PAUSED_COMPMENU = 24, PAUSED_COMPVIDEO = 25, PAUSED_COMPENDGAME = 27, PAUSED_HORSETURN = 33,
  PAUSED_HORSEPLAYTO = 34, PAUSED_HIGHSCORES = 37, PAUSED_SOUNDLEVELS = 38,
};

// The menu state machine.
PSX_VAR(s32, GFrontUpdateArmed, 0x800d13e4);  // cleared by the memory-card screens
PSX_VAR(s32, GQuitHoldActive, 0x800d14d8);
PSX_VAR(u32, GQuitHoldStart, 0x800d14dc);
PSX_VAR(s32, GMenuIgnoreFrames, 0x800d1514);
PSX_VAR(s32, GStartPad1, 0x800d151c);
PSX_VAR(s32, GStartPad2, 0x800d1520);
PSX_VAR(s32, GCheatWobble, 0x800d1410);
PSX_VAR(s32, GCheatWobblePhase, 0x800d1414);
PSX_VAR(s32, GUpDownRepeat, 0x800d141c);
PSX_VAR(s32, GCreditsAsked, 0x800d13d8);  // raised by the competition logic
PSX_VAR(s32, GDemoBlink, 0x800d13ec);
// The menu objects.
PSX_VAR(u32, GPauseMenu, 0x800d1474);
PSX_VAR(u32, GRestartMenu, 0x800d1478);
PSX_VAR(u32, GYesNoMenu, 0x800d1428);
PSX_VAR(u32, GEndRunMenu, 0x800d142c);
PSX_VAR(u32, GVideoMenu, 0x800d1430);
PSX_VAR(u32, GLoadedVideoMenu, 0x800d1434);
PSX_VAR(u32, GCompVideoMenu, 0x800d1438);
PSX_VAR(u32, GCompMenu, 0x800d143c);
PSX_VAR(u32, GSoundMenu, 0x800d1440);
// Texts, the sound lines, the editors' cursors and the sound levels shown.
inline constexpr u32 FRONT_TEXTS = 156;
PSX_VAR(u32[FRONT_TEXTS], GFrontText, 0x800a5d60);
PSX_VAR(u32, GFrontTextTapeChallenges, 0x800a5d5c);  // "Tape Challenges", used like a table entry
PSX_VAR(char[24], GSfxLine, 0x800a5d2c);
PSX_VAR(char[24], GMusicLine, 0x800a5d44);
PSX_VAR(s32, GTextCursorBlink, 0x800d1100);
PSX_VAR(s32, GHighScoreEntry, 0x800d13dc);
PSX_VAR(s32, GHighScoreCursor, 0x800d13e0);
PSX_VAR(s32, GSfxLevelShown, 0x800d21fc);
PSX_VAR(s32, GMusicLevelShown, 0x800d2200);
// The HORSE turn screens and the next turn its results prepare.
PSX_VAR(s32, GHorseShowStep, 0x800d14f8);
PSX_VAR(s32, GHorseGameOver, 0x800d13c4);
PSX_VAR(s32, GHorseResultTimer, 0x800d17bc);
PSX_VAR(s32[6], GHorseNextTurn, 0x800d14fc);  // phase, player, target, start index, letters
PSX_VAR(FallingTextEffect, GHorseFallingText, 0x800a5b28);  // the falling-letters text effect

// Indices of the texts the menus use.
enum FrontText : u32 {
  TEXT_END_GAME = 0, TEXT_END_RUN = 1, TEXT_SAVE_CAREER_Q = 4, TEXT_FULL_REPLAY = 22, TEXT_HIGHLIGHTS = 23,
  TEXT_SAVE_REPLAY = 24, TEXT_EXIT = 26, TEXT_SAVE_CAREER = 27, TEXT_RETRY = 28, TEXT_RESTART_COMP = 29,
  TEXT_LEVEL_SELECT = 30, TEXT_EQUIPMENT_SELECT = 31, TEXT_WATCH_REPLAY = 32, TEXT_GOT_TAPE = 34,
  TEXT_GOT_TAPES = 35, TEXT_STATISTICS = 36, TEXT_TOTAL_SCORE = 37, TEXT_HIGH_SCORE = 38,
  TEXT_TAPES_COLLECTED = 39, TEXT_TRICKS_LANDED = 40, TEXT_BAILS = 41, TEXT_BEST_COMBO = 42, TEXT_NONE = 43,
  TEXT_BEST_COMBO_TRICKS = 44, TEXT_BEST_COMBO_TRICK = 45, TEXT_ARE_YOU_SURE = 46, TEXT_NEXT_HEAT = 48,
  TEXT_END_COMPETITION = 49, TEXT_RETURN_TO_COMP = 72, TEXT_HIGH_SCORES = 79, TEXT_PLAY_TO = 80,
  TEXT_SOUND_LEVELS = 82, TEXT_SFX_LEVEL = 83, TEXT_MUSIC_LEVEL = 84, TEXT_SKIP_TRACK = 85, TEXT_BACK = 86,
  TEXT_UPDATE_SAVE = 88, TEXT_CONTINUE = 95, TEXT_SAVE_GAME_Q = 96, TEXT_QUIT = 97, TEXT_REINSERT = 98,
  TEXT_GO_BACK = 100, TEXT_SELECT = 101, TEXT_ACCEPT = 102, TEXT_SKIP_TO_RESTART = 104, TEXT_YES = 108,
  TEXT_NO = 109,
};
// A text of the table ("" when the table holds none there); TEXT_TAPE_CHALLENGES is the entry
// just before it.
inline constexpr u32 TEXT_TAPE_CHALLENGES = 0xffffffffu;
const char* Front_Text(u32 index);

// The menu buttons of this step from both pads, each press counted once.
struct FrontButtons {
  s32 accept, back, any, start;
};
FrontButtons Front_GetButtons();
s32 GetUpDown();
void CommonSwitchOnMenuCode();
void Front_SwitchOnVideoScreen();
void Front_CloseMenus();
// A career competition: the current level is a competition one and the mode is career.
bool Front_InCareerCompetition();

// The menus (game heap objects made with CClass new).
CMenu* Front_Menu(u32 address);
void Front_BuildPauseMenu();
void Front_BuildRestartMenu();
void Front_DestroyMenu(u32* slot);
void Front_SelectLine(u32 menu, u32 text);  // the line of that text becomes the current one
// The level's high-score table: the run's entry, the initials editor, the sound levels and the
// HORSE word editors (each one step, with this step's buttons).
void Front_EnterHighScore();
void Front_FormatSoundLines();
void Front_SoundLevelsStep();
void Front_InitialsStep(const FrontButtons& b);
void Front_HorseWordStep(const FrontButtons& b);
// HORSE: the results screen's outcome of the turn (it prepares GHorseNextTurn) and the turn
// screen, each drawn once per displayed frame.
void Front_DisplayHorseResults();
void Front_DisplayHorseTurn();

// The competition's screens (competition_screens.cpp), each drawn once per displayed frame: the
// judges' marks of a heat, the standings, the result with its medal and the closing screen after
// the third medal. The result's and the closing screen's logic steps take the menu code and
// this step's accept, and change the code when the screen is left.
void Competition_JudgeDisplay();
void Competition_LadderDisplay();
void Competition_WinLoseLogic(s32& status, s32& accept);
void Competition_WinLoseDisplay();
void Competition_EndGameLogic(s32& status, s32& accept);
void Competition_EndGameDisplay();

// HORSE's falling letters of the game's end: started, and how many characters still fall (0
// when all have landed).
void Front_HorseFallingTextInit();
s32 Front_HorseFallingTextCharsFalling();
