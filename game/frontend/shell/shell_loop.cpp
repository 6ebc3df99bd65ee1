// The shell loop: the front end's outer program from the title through the main menu and the
// selection screens to a level, the attract demo, the credits and the films, and back to the
// screen ReturnScreen names after each level. It never returns.
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/movie/movie.h"
#include "game/engine/pack/pack.h"
#include "game/engine/text/text.h"
#include "game/frontend/card/card.h"
#include "game/frontend/credits/credits.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/select/select.h"
#include "game/frontend/shell/shell_frame.h"
#include "game/play/career/career.h"
#include "game/play/competition/competition.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"

namespace {

// Menu paths, one hex digit for each menu level, taken from the highest down by Shell_PopMenuPath.
// 0x6270 picks entry 6 of the main menu, 2 of view videos and 7 of cinematics; the 0 left over
// makes the last menu show itself.
constexpr s32 kPathViewVideos = 0x60, kPathCinematics = 0x620, kPathMoreCinematics = 0x6270;

// The positional fields are step, path, kind, players, stage, value and skater. What value means
// depends on the step: a level for launch, a film number for movie, the kind for credits and a
// flag for title and attract_demo.
ShellNext step(ShellStep s) { return ShellNext{s, 0, 0, 1, 0, 0, 0}; }
ShellNext main_menu(s32 path) { return ShellNext{ShellStep::main_menu, path, 0, 1, 0, 0, 0}; }
ShellNext selection(s32 players, s32 stage, s32 kind, s32 back, s32 skater) {
  return ShellNext{ShellStep::selection, back, kind, players, stage, 0, skater};
}
ShellNext launch(s32 level, s32 kind, s32 skater, s32 players) {
  return ShellNext{ShellStep::launch, 0, kind, players, 0, level, skater};
}
ShellNext movie(s32 n, s32 path) { return ShellNext{ShellStep::movie, path, 0, 1, 0, n, 0}; }
ShellNext credits(s32 kind) { return ShellNext{ShellStep::credits, 0, 0, 1, 0, kind, 0}; }

ShellNext restart() {
  if (GAttractFlag) {
    // Screens that see GAttractFlag return at once and can leave fonts, file set and PREMgr
    // loaded, so these are released here before anything is loaded anew.
    Mess_UnloadAllFonts();
    Shell_FreeFileSet();
    PREMgr_Delete();
    Shell_ResetIdle();
  }
  std::memcpy(DemoFileName, "demoA.rec", sizeof DemoFileName);
  GBootCareerPending = 1;
  Front_ClearGVideoRestartData();
  at::Career_Init();
  LoadingScreen_Main();
  return step(ShellStep::reentry);
}

ShellNext reentry() {
  Shell_ResetFileSetState();
  GShellDisplayOn = 1;
  NumPlayers = 1;
  IdleCountdown = ATTRACT_IDLE_FRAMES;
  // The menus run with two players set; run_selection narrows this to 1 for a one-player game and
  // sets 2 again when the player backs out of it.
  Shell_SetPlayers(2);
  GShellMusicFade = 0;
  PREMgr_Create();
  return ReturnScreen == RETURN_TITLE ? step(ShellStep::title) : shell_return_dispatch();
}

ShellNext title(bool keep_return) {
  // keep_return is set when the main menu was backed out of or a demo could not be played from the
  // title; only then does ReturnScreen keep its value.
  if (!keep_return) ReturnScreen = RETURN_MAIN_MENU;
  Shell_FreeFileSet();
  Shell_TitleScreen();
  if (GAttractFlag) return step(ShellStep::restart);
  front_unload_font("Start_1.fnt");
  return IdleCountdown == 0 ? step(ShellStep::attract_demo) : main_menu(0);
}

ShellNext main_menu_round(s32 path) {
  Shell_SetMusicTrack(SOUND_MENU_MUSIC);
  Pack_DefragmentFully();
  const s32 r = Shell_MainMenuScreen(path);
  if (GAttractFlag) return step(ShellStep::restart);
  // Tested before r is looked at, so spent idle time leads to the demo whatever the menu returned.
  // value 1 tells attract_demo to fall back to the main menu and not to the title.
  if (IdleCountdown == 0) {
    ShellNext demo = step(ShellStep::attract_demo);
    demo.value = 1;
    return demo;
  }
  Options_SetPreferences();
  return shell_main_menu_result(r, path);
}

// The attract demo, when the disc's replay describes a game this build can launch; otherwise the
// idle time starts again and the screen that ran out goes on.
ShellNext attract_demo(bool from_menu) {
  Card_GetReplayInfoFromCD(static_cast<const char*>(DemoFileName));
  if (!shell_video_restart_playable()) {
    log_line("shell: the attract demo's replay cannot be played; no demo");
    IdleCountdown = ATTRACT_IDLE_FRAMES;
    if (from_menu) return main_menu(0);
    ShellNext t = step(ShellStep::title);
    t.value = 1;
    return t;
  }
  Player1Skater = ReplaySetup[0];
  Player2Skater = ReplaySetup[1];
  GameMode = ReplaySetup[3];
  PREMgr_Delete();
  ReturnScreen = RETURN_AFTER_DEMO;
  return launch(ReplaySetup[2], LOAD_REPLAY, ReplaySetup[0], ReplayPlayers);
}

// Walks the stages 0 skater, 1 board and 2 level: a choice goes one up, MENU_BACK one down, and 3
// launches. Entered at stage 2 after a level, two backs lead through the board to the skater
// choice, and a third leaves for the menu in s.path. GAttractFlag is looked at after each screen,
// before its result is used.
ShellNext run_selection(ShellNext s) {
  shell_set_screen("selection");
  const bool two = s.players == 2;
  if (two) Pack_DefragmentFully();
  s32 level = 0;
  while (s.stage < 3) {
    s32 r = 0;
    if (s.stage == 0) {
      if (two) {
        r = Shell_SkaterSelect2P();
        front_unload_font("stats2.fnt");
        Mess_SetCurrentFont(const_cast<char*>("mainf.fnt"));
      } else {
        Shell_SetPlayers(1);
        NumPlayers = 1;
        r = Shell_SkaterSelect();
      }
      if (GAttractFlag) return step(ShellStep::restart);
      if (r == MENU_BACK) {
        if (!two) Shell_SetPlayers(2);
        return main_menu(s.path);
      }
      s.skater = r;
    } else if (s.stage == 1) {
      r = two ? Shell_BoardSelect2P(s.skater) : Shell_BoardSelect(s.skater);
    } else {
      r = Shell_LevelSelect(s.skater);
      level = r;
    }
    if (GAttractFlag) return step(ShellStep::restart);
    s.stage = r == MENU_BACK ? s.stage - 1 : s.stage + 1;
  }
  front_unload_font("mainf.fnt");
  PREMgr_Delete();
  return launch(level, s.kind, s.skater, s.players);
}

// Plays one level from start to end. The shell's fonts and files are freed first, the level runs
// inside Shell_LaunchLevel, and then heap, screen, sound bank and menus are set up again before
// another shell step can run.
ShellNext run_launch(const ShellNext& l) {
  Mess_UnloadAllFonts();
  Shell_FreeFileSet();
  LoadScreen_SetParams(l.value, l.kind, l.skater);
  NumPlayers = l.players;
  GShellDisplayOn = 0;
  if (HighlightIndex == 0 && l.value >= 0 && l.value < LEVEL_COUNT && GLevelTable[l.value].competition == 1)
    Competition_Init();
  Shell_StopMusic();
  shell_set_screen("none");
  at::Shell_LaunchLevel(l.value, l.skater);
  at::Init_Restart(0, GAME_HEAP0_SIZE);
  at::Db_Init();
  NumPlayers = 1;
  at::Init_Restart(PACK_INIT_640, GAME_HEAP0_SIZE);
  at::Screen_Init(0);
  LoadingScreen_Main();
  at::SFX_LoadMainBank("shell.vab");
  at::Front_CreateMenus();
  if (GAttractFlag) {
    ReturnScreen = RETURN_TITLE;
    return step(ShellStep::restart);
  }
  // Cleared first so one request plays the credits once; run_credits then goes on to reentry,
  // where ReturnScreen still decides the next screen.
  if (GEndGameCredits) {
    GEndGameCredits = 0;
    return credits(1);
  }
  return step(ShellStep::reentry);
}

// The front end's display again after a film or the credits.
void shell_display_again() {
  if (GShellPrimBlock) {
    at::Mem_Delete(psx_ptr<void>(GShellPrimBlock));
    GShellPrimBlock = 0;
  }
  at::Screen_Init(1);
  Shell_StartFileSet(0);
  LoadingScreen_Main();
}

ShellNext run_credits(s32 kind) {
  Shell_SetMusicTrack(kind == 0 ? -1 : SOUND_MENU_MUSIC);
  Credits_Run(kind, 1);
  shell_display_again();
  GameMode = GAMEMODE_SINGLE_SESSION;
  return step(ShellStep::reentry);
}

// Goes straight to the main menu with the path it was given and not through reentry, so the menu
// the film was picked from opens again and ReturnScreen is not consulted.
ShellNext run_movie(const ShellNext& m) {
  at::Screen_ClearScreen();
  GShellDisplayOn = 0;
  Shell_StopMusic();
  at::GameFMV_PlayMovie(m.value);
  shell_display_again();
  return main_menu(m.path);
}

// The one-player group (modes 2 and 3, 1, and the others) or the two-player one (5, 6, 7, 8).
struct ModeGroup {
  // back is a menu path: 0x10 reopens the career menu, 0x20 the two-player menu and 0 the main
  // menu itself.
  s32 kind, back, players;
};
ModeGroup mode_group(s32 mode) {
  switch (mode) {
    case 2:
    case 3: return {LOAD_PLAIN, 0, 1};
    case 1: return {LOAD_CAREER, 0x10, 1};
    case 5:
    case 6: return {LOAD_PLAIN, 0x20, 2};
    case 7: return {LOAD_HORSE, 0x20, 2};
    case 8: return {LOAD_GRAFFITI, 0x20, 2};
    default: return {LOAD_CAREER, 0, 1};
  }
}

}  // namespace

// Compares raw bytes, so it relies on ShellNext having no padding.
bool operator==(const ShellNext& a, const ShellNext& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Both skater rows must be in range even for one player, because attract_demo stores both. Mode 6
// is refused although mode_group has a case for it.
bool shell_video_restart_playable() {
  const s32 players = ReplayPlayers, level = ReplaySetup[2], mode = ReplaySetup[3];
  auto skater_ok = [](s32 s) { return s >= 0 && s < ROSTER_ROWS; };
  const bool mode_ok = mode == 1 || mode == 2 || mode == 3 || mode == 5 || mode == 7 || mode == 8;
  return (players == 1 || players == 2) && level >= 0 && level < LEVEL_COUNT && skater_ok(ReplaySetup[0]) &&
         skater_ok(ReplaySetup[1]) && mode_ok;
}

ShellNext shell_return_dispatch() {
  Shell_SetMusicTrack(SOUND_MENU_MUSIC);
  Mess_LoadFont(const_cast<char*>("mainf.fnt"), -1, -1, -1);
  Mess_SetRGB(128, 128, 128, 0);
  Mess_SetFontScale(256);
  Mess_SetTextJustify(1);
  Mess_SetFontOffset(4);
  const s32 skater = CareerData.skater[0];
  const ModeGroup g = mode_group(GameMode);
  const s32 code = ReturnScreen;
  // A return screen is used once: the code is taken first, then the main menu is put back as the
  // default for the next round.
  ReturnScreen = RETURN_MAIN_MENU;
  switch (code) {
    case RETURN_LEVEL_SELECT:
    case RETURN_BOARD_SELECT: {
      // The skater stage, which sets the player counts for one player, is skipped on this way in,
      // so they are set before entering at board or level.
      if (g.players == 1) Shell_SetPlayers(1);
      NumPlayers = g.players;
      return selection(g.players, code == RETURN_LEVEL_SELECT ? 2 : 1, g.kind, g.back, skater);
    }
    case RETURN_VIEW_VIDEOS:
    case RETURN_AFTER_DEMO:
    case RETURN_MAIN_MENU:
      ReplayPlayers = 0;
      Shell_StartFileSet(0);
      return main_menu(code == RETURN_VIEW_VIDEOS ? kPathViewVideos : 0);
    case RETURN_RELAUNCH:
      Shell_SetPlayers(1);
      // A relaunch passes over run_selection, so the font loaded above and the PREMgr made in
      // reentry are dropped here instead.
      front_unload_font("mainf.fnt");
      PREMgr_Delete();
      return launch(LevelIndex, g.kind, skater, g.players);
    default: return step(ShellStep::title);
  }
}

// r is the code of a menu entry, the menu's base plus the position from 1: 18 is the second career
// entry (16 + 2), 99 the third of view videos (96 + 3). 1553 and 1554 come from the replay screen
// instead.
ShellNext shell_main_menu_result(s32 r, s32 path) {
  auto one = [](s32 mode, s32 kind, s32 back) {
    GameMode = mode;
    return selection(1, 0, kind, back, 0);
  };
  // NumPlayers is set here because run_selection sets it only in its one-player branch.
  auto two = [](s32 mode, s32 kind) {
    GameMode = mode;
    NumPlayers = 2;
    return selection(2, 0, kind, 0x20, 0);
  };
  switch (r) {
    case MENU_BACK: {
      ShellNext t = step(ShellStep::title);
      t.value = 1;
      return t;
    }
    case 3: return one(GAMEMODE_SINGLE_SESSION, LOAD_PLAIN, 0);
    case 4: return one(GAMEMODE_FREE_SKATE, LOAD_PLAIN, 0);
    case 18:
      GCareerPresent = 0;
      at::Career_Init();
      return one(GAMEMODE_CAREER, LOAD_CAREER, 0x10);
    case 19: GCareerPresent = 1; return one(GAMEMODE_CAREER, LOAD_CAREER, 0x10);
    case 17: return one(GAMEMODE_CAREER, LOAD_CAREER, 0x10);
    case 33: return two(GAMEMODE_GRAFFITI, LOAD_GRAFFITI);
    case 34: return two(GAMEMODE_TRICK_ATTACK, LOAD_PLAIN);
    case 35: return two(GAMEMODE_HORSE, LOAD_HORSE);
    case 99: return movie(-26, kPathViewVideos);
    case 100: return credits(0);
    case 101: return credits(1);
    case 1553:
    case 1554: {
      const s32 players = r == 1553 ? 1 : 2;
      ReturnScreen = RETURN_VIEW_VIDEOS;
      GameMode = ReplaySetup[3];
      const s32 skater = players == 1 ? ReplaySetup[0] : ReplaySetup[1];
      if (players == 2) Player2Skater = ReplaySetup[0];
      Shell_FreeFileSet();
      PREMgr_Delete();
      return launch(ReplaySetup[2], LOAD_REPLAY, skater, players);
    }
    case 1569: return movie(-25, kPathCinematics);
    case 1570:
    case 1571:
    case 1572:
    case 1573:
    // Film numbers fall as the entries rise: 1570 gives -12 and 1574 gives -16. The second page
    // goes on the same way, from -17 for 25202 to -21 for 25206.
    case 1574: return movie(-12 - (r - 1570), kPathCinematics);
    case 25202:
    case 25203:
    case 25204:
    case 25205:
    case 25206: return movie(-17 - (r - 25202), kPathMoreCinematics);
    case 25207: return movie(-11, kPathMoreCinematics);
    case MENU_RESET: return step(ShellStep::restart);
    default: (void)path; return step(ShellStep::title);
  }
}

// Each step returns the next one instead of calling it, so the stack does not grow however long
// the shell runs.
ShellNext shell_run_step(const ShellNext& at) {
  switch (at.step) {
    case ShellStep::restart: return restart();
    case ShellStep::reentry: return reentry();
    case ShellStep::title: return title(at.value != 0);
    case ShellStep::main_menu: return main_menu_round(at.path);
    case ShellStep::attract_demo: return attract_demo(at.value != 0);
    case ShellStep::selection: return run_selection(at);
    case ShellStep::launch: return run_launch(at);
    case ShellStep::credits: return run_credits(at.value);
    case ShellStep::movie: return run_movie(at);
  }
  return step(ShellStep::title);
}

void Shell_Main() {
  Shell_ResetIdle();
  for (ShellNext next = step(ShellStep::restart);;) next = shell_run_step(next);
}
PSX_C(0x8005bb70, "Shell_Main", Shell_Main);
