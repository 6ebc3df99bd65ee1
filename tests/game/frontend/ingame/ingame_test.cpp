// The in-game menus: what each menu code does with this step's buttons (one table), the
// START+SELECT hold, the ignored first steps, the pausing pad, lost pads, the switch-ons; the
// menus' lines by mode, the restart list, the high-score entry, the sound-level and HORSE word
// editors; the tape award's objects and the cheat wobble.
#include "tests/game/frontend/ingame/ingame_test.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/game/players.h"
#include "game/frontend/card/card.h"
#include "game/play/replay/replay.h"
#include "game/world/render/render.h"
#include "runtime/saves/saves.h"
#include "tests/game/engine/game/pass_frames.h"

using namespace ingame_test;

namespace {

// One step of a menu code: the line chosen, the buttons, and what follows.
struct Case {
  const char* name;
  s32 state, mode;
  u32 line;         // text of the current line (-1: none chosen)
  int button;       // pressed on pad 1 (-1: none)
  s32 next, end_code, return_screen, highlight;
  s32 sound, volume;  // the last sound (0: none)
};

TEST_F(InGame, EachCodeTakesItsButtonsToTheNextCode) {
  constexpr u32 kNone = 0xfffffffe;
  const Case cases[] = {
      {"start pauses", 0, 2, kNone, PAD_PAUSE, 1, 0, 0, 0, 2, 4096},
      {"Continue", 1, 2, TEXT_CONTINUE, PAD_ACCEPT, 0, 0, 0, 0, 5, 4096},
      {"Retry is silent", 1, 2, TEXT_RETRY, PAD_ACCEPT, 0, 7, 0, 0, 0, 0},
      {"Sound Levels", 1, 2, TEXT_SOUND_LEVELS, PAD_ACCEPT, 38, 0, 0, 0, 5, 4096},
      {"End Game in HORSE", 1, 7, TEXT_END_GAME, PAD_ACCEPT, 14, 0, 0, 0, 5, 4096},
      {"START resumes", 1, 2, kNone, PAD_PAUSE, 0, 0, 0, 0, 5, 4096},
      {"back resumes", 1, 2, kNone, PAD_BACK, 0, 0, 0, 0, 5, 4096},
      {"save game? no", 5, 3, TEXT_NO, PAD_ACCEPT, 14, 0, 0, 0, 5, 8192},
      {"save game? back", 5, 3, TEXT_NO, PAD_BACK, 14, 0, 0, 0, 2, 8192},
      {"save career to quit? yes", 6, 1, TEXT_YES, PAD_ACCEPT, 18, 0, 0, 0, 5, 8192},
      {"save career to quit? no", 6, 1, TEXT_NO, PAD_ACCEPT, 8, 0, 0, 0, 2, 8192},
      {"save career? back does nothing", 7, 1, TEXT_NO, PAD_BACK, 7, 0, 0, 0, 0, 0},
      {"save after tapes? back", 12, 1, TEXT_NO, PAD_BACK, 11, 0, 0, 0, 2, 8192},
      {"results", 13, 2, kNone, PAD_ACCEPT, 14, 0, 0, 0, 5, 8192},
      {"end run: Retry", 14, 2, TEXT_RETRY, PAD_ACCEPT, 0, 7, 0, 0, 5, 8192},
      {"end run: Level Select", 14, 2, TEXT_LEVEL_SELECT, PAD_ACCEPT, 8, 0, 1, 0, 5, 8192},
      {"end run: Equipment Select", 14, 2, TEXT_EQUIPMENT_SELECT, PAD_ACCEPT, 8, 0, 2, 0, 5, 8192},
      {"end run: Tape Challenges", 14, 1, TEXT_TAPE_CHALLENGES, PAD_ACCEPT, 8, 0, 6, 0, 5, 8192},
      {"end run: Watch replay", 14, 3, TEXT_WATCH_REPLAY, PAD_ACCEPT, 15, 0, 0, 0, 5, 8192},
      {"end run: Update save file", 14, 3, TEXT_UPDATE_SAVE, PAD_ACCEPT, 5, 0, 0, 0, 5, 8192},
      {"end run: Quit, career unsaved", 14, 1, TEXT_QUIT, PAD_ACCEPT, 6, 0, 0, 0, 5, 8192},
      {"end run: Quit, free skate", 14, 2, TEXT_QUIT, PAD_ACCEPT, 17, 0, 0, 0, 5, 8192},
      {"end run: back does nothing", 14, 2, TEXT_RETRY, PAD_BACK, 14, 0, 0, 0, 0, 0},
      {"replay: Full Replay", 15, 3, TEXT_FULL_REPLAY, PAD_ACCEPT, 0, 7, 0, -1, 5, 8192},
      {"replay: Highlights", 15, 3, TEXT_HIGHLIGHTS, PAD_ACCEPT, 0, 7, 0, 1, 5, 8192},
      {"replay: Exit", 15, 3, TEXT_EXIT, PAD_ACCEPT, 14, 0, 0, 0, 5, 8192},
      {"replay: back", 15, 3, TEXT_EXIT, PAD_BACK, 14, 0, 0, 0, 2, 8192},
      {"loaded replay: back leaves", 16, 3, TEXT_EXIT, PAD_BACK, 8, 0, 0, 0, 2, 8192},
      {"are you sure? yes", 17, 2, TEXT_YES, PAD_ACCEPT, 8, 0, 0, 0, 5, 8192},
      {"are you sure? no", 17, 2, TEXT_NO, PAD_ACCEPT, 14, 0, 0, 0, 2, 8192},
      {"competition menu: Next Heat", 24, 1, TEXT_NEXT_HEAT, PAD_ACCEPT, 0, 7, 0, 0, 5, 8192},
      {"competition menu: End Competition", 24, 1, TEXT_END_COMPETITION, PAD_ACCEPT, 23, 0, 0, 0, 5, 8192},
      {"competition replay: back", 25, 1, TEXT_FULL_REPLAY, PAD_BACK, 24, 0, 0, 0, 2, 8192},
      {"HORSE turn: accept plays", 33, 7, kNone, PAD_ACCEPT, 0, 0, 0, 0, 0, 0},
      {"sound levels: back", 38, 2, TEXT_BACK, PAD_BACK, 1, 0, 0, 0, 2, 8192},
      {"sound levels: Back", 38, 2, TEXT_BACK, PAD_ACCEPT, 1, 0, 0, 0, 2, 8192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(Controls, 0, sizeof(SControl) * 2);
    Controls[0].connection = Controls[1].connection = PAD_CONNECTED;
    GameMode = c.mode;
    EndCode = 0;
    ReturnScreen = 0;
    HighlightIndex = 0;
    GCareerSaved = 0;
    GHighScoreEntry = -1;
    Front_CreateMenus();
    if (c.state == 1) Front_BuildPauseMenu();
    PausedStatus = c.state;
    GamePaused = c.state != 0;
    GMenuIgnoreFrames = 11;
    const u32 menus[] = {GPauseMenu, GYesNoMenu, GYesNoMenu, GYesNoMenu, GEndRunMenu, GVideoMenu, GLoadedVideoMenu,
                         GYesNoMenu, GCompMenu, GCompVideoMenu, GSoundMenu, GYesNoMenu};
    const s32 states[] = {1, 5, 6, 7, 14, 15, 16, 17, 24, 25, 38, 12};
    for (u32 k = 0; k < 12; ++k)
      if (states[k] == c.state && c.line != kNone) {
        CMenu* m = Front_Menu(menus[k]);
        const s32 line = CMenu_FindEntry(m, Front_Text(c.line));
        ASSERT_STREQ(m->lines[line].text, Front_Text(c.line));
        CMenu_SetLine(m, u8(line));
      }
    if (c.button >= 0) press(0, c.button);
    sounds.clear();
    Front_Update();
    EXPECT_EQ(PausedStatus, c.next);
    EXPECT_EQ(EndCode, c.end_code);
    EXPECT_EQ(ReturnScreen, c.return_screen);
    EXPECT_EQ(HighlightIndex, c.highlight);
    EXPECT_EQ(GamePaused, c.next != 0 ? 1 : 0);
    if (c.sound == 0) {
      EXPECT_TRUE(sounds.empty());
    } else {
      ASSERT_FALSE(sounds.empty());
      EXPECT_EQ(sounds.back().id, c.sound);
      EXPECT_EQ(sounds.back().volume, c.volume);
    }
  }
}

// "Quit" at the end of a run asks to save a career not saved yet ("yes" offered), else whether
// the player is sure; on a competition level it always asks whether the player is sure.
TEST_F(InGame, QuitOffersToSaveAnUnsavedCareerElseAsksIfSure) {
  GLevelTable[1].competition = 1;
  struct Row {
    s32 mode, level, saved, next;
  };
  for (const Row& r : {Row{1, 0, 0, 6}, Row{1, 0, 1, 17}, Row{1, 1, 0, 17}, Row{3, 0, 0, 17}}) {
    SCOPED_TRACE(r.mode * 100 + r.level * 10 + r.saved);
    GameMode = r.mode;
    LevelIndex = r.level;
    GCareerSaved = r.saved;
    Front_CreateMenus();
    choose(PAUSED_ENDRUN, GEndRunMenu, TEXT_QUIT);
    EXPECT_EQ(PausedStatus, r.next);
    if (r.next == 6) {
      EXPECT_TRUE(CMenu_ChoiceIs(Front_Menu(GYesNoMenu), Front_Text(TEXT_YES)));
    }
  }
}

// A choice's fade stands still on the screens it passes and runs on only in code 8, which
// leaves once it has finished.
TEST_F(InGame, AFadeAdvancesOnlyWhileLeaving) {
  choose(PAUSED_ENDRUN, GEndRunMenu, TEXT_QUIT);
  ASSERT_EQ(PausedStatus, PAUSED_AREYOUSURE);
  EXPECT_EQ(FadeFrames, 16);
  for (int i = 0; i < 30; ++i) Front_Update();
  EXPECT_EQ(FadeFrames, 16);
  Front_SelectLine(GYesNoMenu, TEXT_YES);
  press(0, PAD_ACCEPT);
  Front_Update();
  ASSERT_EQ(PausedStatus, PAUSED_FADEQUIT);
  s32 steps = 0;
  while (EndCode == 0 && steps < 100) {
    Front_Update();
    ++steps;
  }
  EXPECT_EQ(steps, 16) << "the fade of 16 steps, left on its last";
  EXPECT_EQ(EndCode, ENDCODE_QUIT);
  EXPECT_EQ(PausedStatus, 0);
}

// The menus' set-up starts the current game state and the launch request from the template.
TEST_F(InGame, TheMenusSetUpStartsBothGameStatesFromTheTemplate) {
  std::strcpy(GSaveGameNow.restart_name, "Somewhere");
  GSaveGameNow.flag = 0;
  std::strcpy(LaunchGameState.level_name, "other");
  Front_CreateMenus();
  for (const SSaveGame* s : {&GSaveGameNow, &LaunchGameState}) {
    EXPECT_EQ(std::memcmp(s, &GSaveGameTemplate, sizeof(SSaveGame)), 0);
    EXPECT_STREQ(s->level_name, GSaveGameTemplate.level_name);
  }
}

// The menus reach the replays: accept during playback stops it and opens the replay menu; the
// end of a run stops the recording and starts the statistics lines.
TEST_F(InGame, TheMenusStopAndStartTheReplays) {
  SkaterList = Skater1;
  GameMode = GAMEMODE_SINGLE_SESSION;
  VideoInfo[0].mode = VIDEO_PLAYBACK;
  VideoInfo[0].paused = 1;
  InMenu = 1;
  press(0, PAD_ACCEPT);
  Front_Update();
  EXPECT_EQ(PausedStatus, PAUSED_VIDEO);
  EXPECT_EQ(VideoInfo[0].mode, 0);
  EXPECT_EQ(VideoInfo[0].paused, 0);
  EXPECT_EQ(InMenu, 0);

  Front_CloseMenus();
  VideoInfo[0].mode = VIDEO_RECORD;
  VideoInfo[0].stream = VideoInfo[0].cursor = psx_addr(test_record<std::array<u32, 16>>());
  VideoInfo[0].bits_free = 20;
  Front_SwitchOnEndLevelMenu();
  EXPECT_EQ(VideoInfo[0].mode, 0) << "the recording stops with the run";
  EXPECT_EQ(GStatLeftX[0], -220) << "the statistics lines start off the screen";
}

// A two-player replay paused and left with accept: the pause is the first record's (the list's
// head is player 2's skater), so it is cleared there and the next replay plays on.
TEST_F(InGame, LeavingAPausedTwoPlayerReplayLetsTheNextReplayPlay) {
  NumPlayers = 2;
  Skater2 = test_record<CRindo>();
  SkaterList = Skater2;
  Skater2->next = psx_addr(Skater1);
  GameMode = GAMEMODE_SINGLE_SESSION;
  VideoInfo[0].mode = VideoInfo[1].mode = VIDEO_PLAYBACK;
  press(1, PAD_FLIP);
  Video_HandleStepping();
  ASSERT_EQ(VideoInfo[0].paused, 1);
  ASSERT_EQ(InMenu, 1);
  press(0, PAD_ACCEPT);
  Front_Update();
  EXPECT_EQ(PausedStatus, PAUSED_VIDEO);
  EXPECT_EQ(VideoInfo[0].mode, 0);
  EXPECT_EQ(VideoInfo[1].mode, 0);
  EXPECT_EQ(VideoInfo[0].paused, 0);
  EXPECT_EQ(InMenu, 0);

  Controls[0].button[PAD_ACCEPT].pressed = 0;
  VideoInfo[0].mode = VideoInfo[1].mode = VIDEO_PLAYBACK;
  Video_HandleStepping();
  EXPECT_EQ(InMenu, 0) << "the next replay plays";
}

// Any button but START leaves the attract demo (the replay's stepping marks button 3 for it), as
// accept does; outside the demo only accept stops a replay.
TEST_F(InGame, AnyButtonLeavesTheAttractDemo) {
  struct Case {
    s32 idle, pad, button;
    bool leaves;
  };
  for (const Case& c : {Case{0, 1, PAD_GRAB, true}, Case{0, 0, PAD_GRIND, true}, Case{0, 0, PAD_ACCEPT, true},
                        Case{0, 0, PAD_PAUSE, false}, Case{1600, 0, PAD_GRAB, false}, Case{1600, 0, PAD_OLLIE, false}}) {
    SCOPED_TRACE(testing::Message() << c.idle << " " << c.pad << " " << c.button);
    Front_CloseMenus();
    SkaterList = Skater1;
    ReplayPlayers = -1;
    IdleCountdown = c.idle;
    VideoInfo[0].mode = VIDEO_PLAYBACK;
    press(c.pad, c.button);
    Video_HandleStepping();
    Front_Update();
    EXPECT_EQ(VideoInfo[0].mode, c.leaves ? 0 : VIDEO_PLAYBACK);
    EXPECT_EQ(PausedStatus, c.leaves ? PAUSED_VIDEOLOADED : 0);
    for (SControl& pad : Controls)
      for (SButton& button : pad.button) button.pressed = 0;
  }
  ReplayPlayers = 0;
  IdleCountdown = 1600;
}

TEST_F(InGame, WithoutMenusNoCodeFallsOver) {
  for (u32* slot : {&GPauseMenu, &GRestartMenu, &GYesNoMenu, &GEndRunMenu, &GVideoMenu, &GLoadedVideoMenu,
                    &GCompVideoMenu, &GCompMenu, &GSoundMenu})
    *slot = 0;
  for (s32 state = 1; state <= 40; ++state) {
    if (state == PAUSED_SKIPTORESTART) continue;  // builds its own list
    PausedStatus = state;
    GamePaused = 1;
    GMenuIgnoreFrames = 11;
    press(0, PAD_ACCEPT);
    Front_Update();
    frame();
    Front_Display();
  }
}

TEST_F(InGame, HoldingStartAndSelectOnOnePadLeavesFromAnyState) {
  const auto step = [] {
    VblankCount = VblankCount + 2;
    Front_Update();
  };
  for (s32 state : {1, 14, 18, 45}) {
    SCOPED_TRACE(state);
    Front_BuildPauseMenu();
    PausedStatus = state;
    GamePaused = 1;
    EndCode = 0;
    GFrontUpdateArmed = 1;
    hold(0, PAD_PAUSE);
    hold(0, PAD_CAMERA);
    for (int i = 0; i < 61; ++i) step();  // 120 blanks: not yet
    EXPECT_EQ(EndCode, 0);
    step();
    EXPECT_EQ(EndCode, ENDCODE_QUIT);
    EXPECT_EQ(PausedStatus, 0);
    EXPECT_EQ(GamePaused, 0);
    EXPECT_EQ(GPauseMenu, 0u);
    hold(0, PAD_PAUSE, false);
    hold(0, PAD_CAMERA, false);
  }

  // START on one pad and SELECT on the other is no hold; releasing restarts the timing.
  PausedStatus = 14;
  EndCode = 0;
  hold(0, PAD_PAUSE);
  hold(1, PAD_CAMERA);
  for (int i = 0; i < 100; ++i) step();
  EXPECT_EQ(EndCode, 0);
  hold(1, PAD_CAMERA, false);
  hold(0, PAD_CAMERA);
  for (int i = 0; i < 40; ++i) step();
  hold(0, PAD_CAMERA, false);
  step();
  hold(0, PAD_CAMERA);
  for (int i = 0; i < 40; ++i) step();
  EXPECT_EQ(EndCode, 0);
  hold(0, PAD_PAUSE, false);
  hold(0, PAD_CAMERA, false);
  step();

  // After the memory-card screens cleared the arming, pad 1's hold is not timed for one step;
  // pad 2's is.
  for (int pad : {0, 1}) {
    SCOPED_TRACE(pad);
    hold(pad, PAD_PAUSE);
    hold(pad, PAD_CAMERA);
    GQuitHoldActive = 0;
    GFrontUpdateArmed = 0;
    step();
    EXPECT_EQ(GQuitHoldActive, pad == 0 ? 0 : 1);
    hold(pad, PAD_PAUSE, false);
    hold(pad, PAD_CAMERA, false);
    step();
  }
}

TEST_F(InGame, ResultScreensSwallowPressesInTheirFirstElevenSteps) {
  PausedStatus = 14;
  GamePaused = 1;
  GMenuIgnoreFrames = 0;
  for (int i = 0; i < 11; ++i) {
    press(0, PAD_ACCEPT);
    Front_Update();
    EXPECT_EQ(Controls[0].button[PAD_ACCEPT].pressed, 0) << "the press is consumed";
    EXPECT_EQ(PausedStatus, 14);
  }
  CMenu_SetLine(Front_Menu(GEndRunMenu), u8(CMenu_FindEntry(Front_Menu(GEndRunMenu), Front_Text(TEXT_LEVEL_SELECT))));
  press(0, PAD_ACCEPT);
  Front_Update();
  EXPECT_EQ(PausedStatus, 8);
}

TEST_F(InGame, OnlyThePausingPadSteersAndALostPadAsksForItBack) {
  NumPlayers = 2;
  Skater2 = test_record<CRindo>();
  // The pause times are in the skaters' clock, the sixtieths that the frame loop counts.
  Game_ResetFrameTimes();
  pass_game_frames(20);
  press(1, PAD_PAUSE);
  Front_Update();
  EXPECT_EQ(PausedStatus, 1);
  for (const CRindo* s : {Skater1, Skater2}) {
    EXPECT_EQ(s->pause_time, GameTimeTicks);
    EXPECT_EQ(s->pause_time2, GameTimeTicks);
  }
  EXPECT_EQ(GStartPad2, 1);
  EXPECT_EQ(PadDisabled1, 1) << "pad 2 paused: pad 1 is cleared";
  EXPECT_EQ(PadDisabled2, 0);
  press(1, PAD_BACK);
  Front_Update();
  EXPECT_EQ(PausedStatus, 0);
  EXPECT_EQ(PadDisabled1, 0);

  GameMode = GAMEMODE_HORSE;
  press(1, PAD_PAUSE);
  Front_Update();
  EXPECT_EQ(PadDisabled1, 0) << "no pad is locked out in HORSE";
  press(0, PAD_BACK);
  Front_Update();

  // A lost pad turns the pause menu into the request and back.
  GameMode = 2;
  Controls[1].connection = 0;
  Front_Update();
  EXPECT_EQ(PausedStatus, 4);
  Front_Update();
  EXPECT_EQ(PausedStatus, 4);
  Controls[1].connection = PAD_CONNECTED;
  Front_Update();
  EXPECT_EQ(PausedStatus, 1);

  // The attract demo does not pause.
  Front_CloseMenus();
  IdleCountdown = 0;
  press(0, PAD_PAUSE);
  Front_Update();
  EXPECT_EQ(PausedStatus, 0);
}

TEST_F(InGame, TheHorseTurnScreenHoldsPlayerOnesJumpGuardInTheSkatersClock) {
  GameMode = GAMEMODE_HORSE;
  Game_ResetFrameTimes();
  pass_game_frames(30);
  PausedStatus = PAUSED_HORSETURN;
  GamePaused = 1;
  Front_Update();
  EXPECT_EQ(HorseTurnLock, 1);
  EXPECT_EQ(Skater1->pause_time, GameTimeTicks);
  press(0, PAD_ACCEPT);
  Front_Update();
  EXPECT_EQ(PausedStatus, 0) << "accepted: the menus close";
}

TEST_F(InGame, TheEndOfARunChoosesTapesResultsOrTheEndRunMenu) {
  struct Row {
    s32 mode, players, tapes, code;
  };
  for (const Row& r : {Row{2, 1, 0, 14}, Row{3, 1, 0, 13}, Row{1, 1, 2, 11}, Row{1, 2, 2, 13}}) {
    PausedStatus = 0;
    GameMode = r.mode;
    NumPlayers = r.players;
    Skater1->tapes_given = r.tapes;
    sounds.clear();
    Front_SwitchOnEndLevelMenu();
    EXPECT_EQ(PausedStatus, r.code);
    EXPECT_EQ(GamePaused, 1);
    EXPECT_EQ(r.code == 11, !sounds.empty() && sounds.front().id == 19);
    EXPECT_TRUE(CMenu_ChoiceIs(Front_Menu(GYesNoMenu), Front_Text(TEXT_NO)));
  }
  // Already on the tapes or results: nothing changes.
  GameMode = 2;
  PausedStatus = 13;
  Front_SwitchOnEndLevelMenu();
  EXPECT_EQ(PausedStatus, 13);
}

TEST_F(InGame, TheEndRunMenuShowsItsLinesByMode) {
  GLevelTable[1].competition = 1;
  struct Row {
    s32 mode, level;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {1, 0, {"Retry", "Tape Challenges", "Level Select", "Equipment Select", "Watch replay", "Save Career", "Quit"}},
      {1, 1, {"Restart Competition", "Level Select", "Equipment Select", "Watch replay", "Save Career", "Quit"}},
      {2, 0, {"Retry", "Level Select", "Equipment Select", "Quit"}},
      {3, 0, {"Update save file", "Retry", "Level Select", "Equipment Select", "Watch replay", "Quit"}},
      {7, 0, {"Retry", "Level Select", "Equipment Select", "Quit"}},
  };
  for (const Row& r : rows) {
    GameMode = r.mode;
    LevelIndex = r.level;
    Front_CreateMenus();
    EXPECT_EQ(shown_lines(GEndRunMenu), r.lines) << r.mode;
    EXPECT_STREQ(Front_Menu(GEndRunMenu)->lines[Front_Menu(GEndRunMenu)->selected].text, r.lines[r.level ? 0 : r.mode == 3 ? 1 : 0].c_str());
  }
  // The pause menu: "skip to restart" only with its cheat, "End Game" in HORSE, 13 lower.
  GameMode = GAMEMODE_HORSE;
  LevelIndex = 0;
  Front_BuildPauseMenu();
  EXPECT_EQ(shown_lines(GPauseMenu), (std::vector<std::string>{"Continue", "Retry", "Sound Levels", "End Game"}));
  const CMenu* p = Front_Menu(GPauseMenu);
  EXPECT_EQ(p->y, ((1 - 4) * 22 + 240) / 2 + 13);
}

TEST_F(InGame, TheRestartListLeavesOutDeNamesAndAnEmptyListAcceptsNothing) {
  const char* names[] = {"Start", "de_hidden", "DE_Other", "Bowl"};
  RestartNameCount = 4;
  for (u32 i = 0; i < 4; ++i) RestartNames[i] = synthetic_string(names[i]);
  PausedStatus = 2;
  GamePaused = 1;
  Front_Update();
  EXPECT_EQ(shown_lines(GRestartMenu), (std::vector<std::string>{"Start", "Bowl"}));
  press(0, PAD_BACK);
  Front_Update();
  EXPECT_EQ(PausedStatus, 1);
  EXPECT_EQ(GRestartMenu, 0u);

  // Every name left out: accept does nothing, back goes back.
  RestartNameCount = 2;
  RestartNames[0] = synthetic_string("de_a");
  RestartNames[1] = synthetic_string("De_b");
  PausedStatus = 2;
  CurrentRestart = 3;
  Front_Update();
  press(0, PAD_ACCEPT);
  Front_Update();
  EXPECT_EQ(PausedStatus, 2);
  EXPECT_EQ(EndCode, 0);
  EXPECT_EQ(CurrentRestart, 3) << "no restart point was set";
  press(0, PAD_BACK);
  Front_Update();
  EXPECT_EQ(PausedStatus, 1);
}

TEST_F(InGame, ARunEntersTheHighScoresInFrontOfAnEqualScore) {
  LevelIndex = 2;
  SHighScoreEntry* table = CareerData.high_scores[2];
  for (u32 i = 0; i < u32(HIGH_SCORE_ENTRIES); ++i) {
    std::snprintf(table[i].initials, 4, "%c%c%c", 'A' + i, 'A' + i, 'A' + i);
    table[i].skater = u8(i);
    table[i].score = 8000 - 1000 * i;  // 8000 ... 1000
  }
  std::memcpy(CareerData.default_initials, "ZEP", 4);
  Player1Skater = 9;
  struct Row {
    u32 score;
    s32 entry;
  };
  // Equal to the lowest: in front of it; below all: no entry.
  Skater1->panel.score = 999;
  Front_EnterHighScore();
  EXPECT_EQ(GHighScoreEntry, -1);
  Skater1->panel.score = 1000;
  Front_EnterHighScore();
  EXPECT_EQ(GHighScoreEntry, 7);
  EXPECT_STREQ(table[7].initials, "ZEP");
  Skater1->panel.score = 6000;
  Front_EnterHighScore();
  EXPECT_EQ(GHighScoreEntry, 2);
  const u32 expected[8] = {8000, 7000, 6000, 6000, 5000, 4000, 3000, 2000};
  const char* initials[8] = {"AAA", "BBB", "ZEP", "CCC", "DDD", "EEE", "FFF", "GGG"};
  for (u32 i = 0; i < 8; ++i) {
    EXPECT_EQ(table[i].score, expected[i]) << i;
    EXPECT_STREQ(table[i].initials, initials[i]) << i;
  }
  EXPECT_EQ(table[2].skater, 9);
  EXPECT_EQ(table[3].skater, 2);

  // The initials editor: up from "Z" is a space, right wraps, accept keeps them as the default.
  PausedStatus = 37;
  GMenuIgnoreFrames = 11;
  GUpDownRepeat = 0;
  hold(0, PAD_MENU_UP);
  Front_Update();
  hold(0, PAD_MENU_UP, false);
  EXPECT_STREQ(table[2].initials, " EP");
  press(0, PAD_MENU_LEFT);
  Front_Update();
  EXPECT_EQ(GHighScoreCursor, 2);
  hold(0, PAD_MENU_DOWN);
  Front_Update();
  hold(0, PAD_MENU_DOWN, false);
  EXPECT_STREQ(table[2].initials, " EO");
  press(0, PAD_ACCEPT);
  Front_Update();
  EXPECT_EQ(PausedStatus, 14);
  EXPECT_EQ(GHighScoreEntry, -1);
  EXPECT_STREQ(CareerData.default_initials, " EO");
  EXPECT_EQ(sounds.back().id, 18);
}

TEST_F(InGame, SoundLevelsShowTenStepsAndStoreTwelve) {
  struct Row {
    s32 stored, shown;
  };
  for (const Row& r : {Row{12, 10}, Row{11, 10}, Row{6, 5}, Row{0, 0}, Row{4, 4}, Row{5, 5}, Row{10, 9}}) {
    CareerData.sfx_level = r.stored;
    Front_FormatSoundLines();
    EXPECT_EQ(GSfxLevelShown, r.shown) << r.stored;
  }
  CareerData.sfx_level = 6;
  CareerData.music_level = 12;
  Front_CreateMenus();
  EXPECT_STREQ(GSfxLine, "SFX level: 5");
  EXPECT_STREQ(GMusicLine, "Music level: 10");
  PausedStatus = 38;
  // Shown 5 -> 6 stores 7; 6 -> 5 stores 6 again.
  press(0, PAD_MENU_RIGHT);
  Front_Update();
  EXPECT_EQ(GSfxLevelShown, 6);
  EXPECT_EQ(CareerData.sfx_level, 7);
  EXPECT_EQ(GPrefSfxLevel, 7);
  EXPECT_EQ(GSfxVolume, 7 * 1365);
  press(0, PAD_MENU_LEFT);
  Front_Update();
  EXPECT_EQ(CareerData.sfx_level, 6);
  EXPECT_STREQ(GSfxLine, "SFX level: 5");
  // The music line at 10 goes no higher.
  CMenu_SetLine(Front_Menu(GSoundMenu), 1);
  press(0, PAD_MENU_RIGHT);
  Front_Update();
  EXPECT_EQ(GMusicLevelShown, 10);
  EXPECT_EQ(CareerData.music_level, 12);
}

TEST_F(InGame, TheHorseWordShortensToThreeLettersAndGrowsPastItsEnd) {
  std::memcpy(CareerData.horse_word, "SKAZ\0\0\0\0\0\0", 10);
  CareerData.horse_length = 4;
  GHorseEditCursor = 3;
  PausedStatus = 34;
  const auto up = [] {
    GUpDownRepeat = 0;
    hold(0, PAD_MENU_UP);
    Front_Update();
    hold(0, PAD_MENU_UP, false);
    Front_Update();
  };
  up();  // "Z" on the last of four letters wraps to a space
  EXPECT_EQ(CareerData.horse_length, 3);
  GHorseEditCursor = 2;
  std::memcpy(CareerData.horse_word, "SKZ\0", 4);
  up();  // three letters: "Z" wraps to "A"
  EXPECT_EQ(CareerData.horse_length, 3);
  EXPECT_EQ(CareerData.horse_word[2], 'A');
  press(0, PAD_MENU_RIGHT);
  Front_Update();
  EXPECT_EQ(GHorseEditCursor, 3);
  up();  // past the end: an "A" is appended
  EXPECT_EQ(CareerData.horse_length, 4);
  EXPECT_EQ(std::string(CareerData.horse_word, 4), "SKAA");
  press(0, PAD_ACCEPT);
  Front_Update();
  EXPECT_STREQ(GPrefHorseWord, "SKAA");
  EXPECT_EQ(GPrefHorseLength, 4);
  EXPECT_EQ(HorseGameStarted, 1);
  EXPECT_EQ(HorseStartMenu, 0);
}

TEST_F(InGame, AHeldUpOrDownChangesALetterAtOnceThenFrom16StepsOnEveryFourth) {
  // The three letter editors, each on a letter "M": the HORSE word, the high-score initials and
  // the name of a replay save.
  const std::string saves = test_temp_dir("updown_saves");
  setenv("ZEPT_SAVE_DIR", saves.c_str(), 1);
  saves_forget();
  struct Editor {
    const char* name;
    void (*enter)();
    char (*letter)();
  };
  const Editor editors[] = {
      {"HORSE word",
       [] {
         std::memcpy(CareerData.horse_word, "MMM\0\0\0\0\0\0\0", 10);
         CareerData.horse_length = 3;
         GHorseEditCursor = 0;
         PausedStatus = PAUSED_HORSEPLAYTO;
       },
       [] { return CareerData.horse_word[0]; }},
      {"initials",
       [] {
         LevelIndex = 0;
         GHighScoreEntry = 0;
         GHighScoreCursor = 0;
         std::memcpy(CareerData.high_scores[0][0].initials, "MMM", 4);
         PausedStatus = PAUSED_HIGHSCORES;
         GMenuIgnoreFrames = 11;
       },
       [] { return CareerData.high_scores[0][0].initials[0]; }},
      {"save name",
       [] {
         std::memcpy(GReplayDefaultName, "MMMMMMMMMM", 10);
         Front_SetSaveAction(SAVE_ACTION_REPLAY);
         Front_InitMemCardMenus(512, 0, PAUSED_VIDEO);
         PausedStatus = PAUSED_MEMCARD;
         for (s32 i = 0; i < 4 && GMemCardState != 2; ++i) Front_Update();
         EXPECT_EQ(GMemCardState, 2);
       },
       [] { return GNameEntry[0]; }},
  };
  struct Hold {
    bool pad1_up, pad2_down;
    char first;  // the letter after the first step
  };
  for (const Editor& e : editors) {
    for (const Hold& h : {Hold{true, false, 'N'}, Hold{false, true, 'L'}, Hold{true, true, 'N'}}) {
      SCOPED_TRACE(testing::Message() << e.name << (h.pad1_up ? " pad 1 up" : "") << (h.pad2_down ? " pad 2 down" : ""));
      e.enter();
      auto held = [&](bool on) {
        hold(0, PAD_MENU_UP, on && h.pad1_up);
        hold(1, PAD_MENU_DOWN, on && h.pad2_down);
      };
      // Held 40 steps, let go one, held again one.
      std::vector<s32> changed;
      char last = e.letter();
      for (s32 step = 0; step < 42; ++step) {
        held(step != 40);
        Front_Update();
        if (step == 0) {
          EXPECT_EQ(e.letter(), h.first);
        }
        if (e.letter() != last) changed.push_back(step);
        last = e.letter();
      }
      held(false);
      Front_Update();
      EXPECT_EQ(changed, (std::vector<s32>{0, 16, 20, 24, 28, 32, 36, 41}));
    }
  }
  unsetenv("ZEPT_SAVE_DIR");
  saves_forget();
}

TEST_F(InGame, AHorseTurnWithoutHorseRestartPointsKeepsIndexZero) {
  GameMode = GAMEMODE_HORSE;
  HorseRestartNameCount = 0;
  CurrentRestart = 4;
  PausedStatus = 13;
  GMenuIgnoreFrames = 11;
  GHorseResultTimer = 1;  // runs out this step: counts as accept
  const s32 next[6] = {1, 1, 500, 3, 0, 2};
  for (int i = 0; i < 6; ++i) GHorseNextTurn[i] = next[i];
  Front_Update();
  EXPECT_EQ(EndCode, ENDCODE_TWEAKJUMP);
  EXPECT_EQ(GHorseStartIndex, 0);
  EXPECT_EQ(GHorsePhase, 1);
  EXPECT_EQ(GHorseTarget, 500);
  EXPECT_EQ(GHorseLetters[1], 2);
  EXPECT_EQ(CurrentRestart, 4) << "no restart point was set";
  EXPECT_EQ(PausedStatus, 0);
}

// The tapes start at their offsets from a camera at the origin that looks along z.
TEST_F(InGame, TheTapeAwardMakesAtMostFiveObjectsAndDestroysThoseMade) {
  SCamera camera{};
  for (s32 i = 0; i < 3; ++i) camera.view.m[i][i] = 4096;
  M3d_CurrentCamera = &camera;
  const s32 centre_x[5][5] = {{0}, {-50, 50}, {0, -60, 60}, {-45, 45, -45, 45}, {0, -55, 55, -55, 55}};
  for (s32 n : {1, 2, 3, 4, 5, 7}) {
    SCOPED_TRACE(n);
    for (u32& t : GTapeAwardObjects) t = 0;
    Skater1->tapes_given = n;
    PausedStatus = 11;
    frame();
    Front_Display();
    std::vector<u32> made(std::begin(GTapeAwardObjects), std::end(GTapeAwardObjects));
    frame();
    Front_Display();  // made once
    const s32 k = n > 5 ? 5 : n;
    for (s32 i = 0; i < 5; ++i) {
      EXPECT_EQ(GTapeAwardObjects[i], made[i]) << i;
      EXPECT_EQ(GTapeAwardObjects[i] != 0, i < k) << i;
      if (const CTape* t = psx_ptr<const CTape>(GTapeAwardObjects[i])) {
        EXPECT_EQ(t->start.x, centre_x[k - 1][i] * 4096) << i;
        EXPECT_EQ(t->place, i);
      }
    }
    if (k == 1) {
      const CTape* t = psx_ptr<const CTape>(GTapeAwardObjects[0]);
      EXPECT_EQ(t->start, (CVector{0, 0, 140 * 4096}));
      EXPECT_EQ(t->end, (CVector{-80 * 4096, 0, 140 * 4096}));
      EXPECT_EQ(t->scale_start, 2304);
      EXPECT_EQ(t->scale_target, 1024);
    }
    TapeContinueShown = 1;  // as the first tape's flight leaves it
    GMenuIgnoreFrames = 11;
    press(0, PAD_ACCEPT);
    Front_Update();
    EXPECT_EQ(PausedStatus, 12);
    for (u32 t : GTapeAwardObjects) EXPECT_EQ(t, 0u);
  }
  M3d_CurrentCamera = nullptr;
}

TEST_F(InGame, TheCheatWobbleLastsSixteenFramesAndEndsAt256) {
  Front_BuildPauseMenu();
  PausedStatus = 1;
  GamePaused = 1;
  GCheatWobble = 32;
  GCheatWobblePhase = 0;
  std::vector<s32> xs;
  for (int f = 0; f < 20; ++f) {
    frame();
    Front_Display();
    xs.push_back(Front_Menu(GPauseMenu)->x);
  }
  EXPECT_EQ(xs[0], 256 + sin_cos_of(690).cos * 30 / 4096);
  EXPECT_EQ(xs[14], 256 + sin_cos_of(690 * 15).cos * 2 / 4096);
  for (int f = 15; f < 20; ++f) EXPECT_EQ(xs[f], 256) << f;
  EXPECT_EQ(GCheatWobble, 0);

  // L1 held reads no menu buttons: accept does not close the menu.
  hold(0, PAD_SPIN_LEFT);
  press(0, PAD_ACCEPT);
  Front_Update();
  EXPECT_EQ(PausedStatus, 1);
}

}  // namespace

// The HORSE results screen's next turn, by the turn's phase and score (player 1's pending combo
// points) against the target: a setter without a score passes the set on, a matcher who beats
// the target makes the other match the higher score from the same start point, a miss gives the
// next letter and moves the start point on (wrapping), the last letter loses.
TEST_F(InGame, TheHorseResultsScreenWorksOutTheNextTurn) {
  struct HorseCase {
    const char* name;
    s32 phase, player, target, score, start, letters0, letters1;
    s32 next[6];
  };
  const HorseCase cases[] = {
      {"setter without a score", 0, 0, 0, 0, 2, 0, 0, {0, 1, 0, 2, 0, 0}},
      {"setter with a score", 0, 1, 0, 700, 2, 0, 1, {1, 0, 700, 2, 0, 1}},
      {"push", 1, 0, 700, 700, 2, 1, 0, {1, 1, 700, 2, 1, 0}},
      {"switch to the higher score", 1, 1, 700, 900, 2, 0, 1, {1, 0, 900, 2, 0, 1}},
      {"higher as unsigned", 1, 0, 700, -5, 2, 0, 0, {1, 1, -5, 2, 0, 0}},
      {"a letter", 1, 1, 700, 300, 1, 0, 1, {0, 0, 700, 2, 0, 2}},
      {"a letter at the last start point", 1, 0, 700, 300, 2, 0, 0, {0, 1, 700, 0, 1, 0}},
      {"the last letter", 1, 0, 700, 0, 2, 2, 0, {2, 0, 700, 2, 3, 0}},
  };
  GameMode = GAMEMODE_HORSE;
  NumPlayers = 2;
  HorseRestartNameCount = 3;
  CareerData.horse_length = 3;
  std::memcpy(CareerData.horse_word, "ZEP", 4);
  for (const HorseCase& c : cases) {
    SCOPED_TRACE(c.name);
    frame();
    GHorsePhase = c.phase;
    HorseTurn = c.player;
    GHorseTarget = c.target;
    GHorseStartIndex = c.start;
    GHorseLetters[0] = c.letters0;
    GHorseLetters[1] = c.letters1;
    Skater1->panel.points_to_count = c.score;
    GHorseShowStep = 0;
    GHorseGameOver = 0;
    PausedStatus = PAUSED_RESULTS;
    Front_Display();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(GHorseNextTurn[i], c.next[i]) << "word " << i;
  }
}

// A missed letter settles (16 frames growing, then the letters fall) and the screen moves on by
// itself 45 steps after the last letter landed; the last letter waits for accept, starts the
// falling word with one sound and, once it has landed, gives the end-of-run menu.
TEST_F(InGame, HorseResultsMoveOnByThemselvesButALostGameWaitsForAccept) {
  GameMode = GAMEMODE_HORSE;
  NumPlayers = 2;
  HorseRestartNameCount = 0;
  CareerData.horse_length = 3;
  std::memcpy(CareerData.horse_word, "ONE", 4);
  Skater2 = test_record<CRindo>();
  auto start_results = [&](s32 letters) {
    Front_CreateMenus();
    GHorsePhase = 1;
    HorseTurn = 0;
    GHorseTarget = 700;
    GHorseLetters[0] = letters;
    GHorseLetters[1] = 0;
    Skater1->panel.points_to_count = 100;
    Skater1->tapes_given = 0;
    EndCode = 0;
    Front_SwitchOnEndLevelMenu();
    ASSERT_EQ(PausedStatus, PAUSED_RESULTS);
    GMenuIgnoreFrames = 11;
  };
  start_results(0);
  s32 steps = 0, last_falling = -1;
  while (EndCode == 0 && steps < 1000) {
    Front_Update();
    if (EndCode) break;
    frame();
    Front_Display();
    ++steps;
    if (FallingTextEffect_CharsFalling(&GHorseFallingText)) last_falling = steps;
  }
  EXPECT_EQ(EndCode, ENDCODE_TWEAKJUMP);
  EXPECT_EQ(GHorseLetters[0], 1);
  EXPECT_EQ(HorseTurn, 1);
  ASSERT_GT(last_falling, 16);
  EXPECT_EQ(steps - last_falling + 1, 45) << "the 45th step after the last falling frame accepts";

  // The last letter: nothing moves on without accept.
  start_results(2);
  for (s32 i = 0; i < 200; ++i) {
    Front_Update();
    frame();
    Front_Display();
  }
  EXPECT_EQ(PausedStatus, PAUSED_RESULTS);
  EXPECT_EQ(GHorseNextTurn[0], 2);
  EXPECT_EQ(GHorseGameOver, 0);
  sounds.clear();
  press(0, PAD_ACCEPT);
  Front_Update();
  Controls[0].button[PAD_ACCEPT].pressed = 0;
  EXPECT_EQ(GHorseGameOver, 1);
  s32 frames = 0;
  while (PausedStatus == PAUSED_RESULTS && frames < 1000) {
    frame();
    Front_Display();
    Front_Update();
    ++frames;
  }
  EXPECT_EQ(PausedStatus, PAUSED_ENDRUN);
  EXPECT_GT(frames, 1);
  s32 letter_sounds = 0;
  for (const Sound& s : sounds) letter_sounds += s.id == 42;
  EXPECT_EQ(letter_sounds, 1);
  EXPECT_EQ(EndCode, 0);
}
