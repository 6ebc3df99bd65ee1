// The shell's decisions without its screens: menu paths, the screen after a level and after a
// main-menu choice, the demo's launch check, the START+SELECT reset, the menu music, the prompts'
// blinking, the option lines and the game state's checksum.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/engine/game/game.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/engine/trigger/trigger.h"
#include "runtime/clock/vblank_clock.h"
#include "game/frontend/shell/shell.h"
#include "game/play/career/career.h"
#include "tests/game/frontend/frontend_test.h"

namespace {

// One call of the sound player as the stub saw it. sfx_volume is a copy of GSfxVolume taken during
// the call, so a volume that is swapped in for the call and put back afterwards can still be
// checked.
struct Played {
  s32 sound, volume, sfx_volume;
};
// The log outlives a single test because it is a function's static, so SetUp has to empty it.
std::vector<Played>& played() {
  static std::vector<Played> p;
  return p;
}
// Takes the place of SFX_PlayX. The fixed 0x40 it returns is the value the music test looks for in
// GShellMusicVoices.
u32 record_play(s32 sound, s32 volume, s32) {
  played().push_back({sound, volume, GSfxVolume});
  return 0x40;
}

class ShellLogic : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    played().clear();
    psx_test_redirect(at::SFX_PlayX.address, &record_play);
    // Clears both pads, so that no held or pressed button carries over into a test that counts
    // frames of holding.
    std::memset(Controls, 0, sizeof(SControl) * 2);
  }
};

// Spells out the field order for the tables below, where a row is only a list of numbers: step,
// menu path, load kind, players, stage, value, skater.
ShellNext next(ShellStep step, s32 path, s32 kind, s32 players, s32 stage, s32 value, s32 skater) {
  return ShellNext{step, path, kind, players, stage, value, skater};
}

TEST_F(ShellLogic, APathGivesItsTopDigitAndKeepsTheRest) {
  struct Case {
    s32 path, digit, rest;
  };
  // A path is read as hex digits from the top, and its length does not matter: 0x620 gives 6 and
  // leaves 0x20, which in turn gives 2 and leaves 0. An empty path gives digit 0 and stays 0.
  for (const Case& c : {Case{0x620, 6, 0x20}, Case{0x20, 2, 0}, Case{0x6270, 6, 0x270}, Case{7, 7, 0}, Case{0, 0, 0},
                        Case{0x10, 1, 0}}) {
    s32 path = c.path;
    EXPECT_EQ(Shell_PopMenuPath(&path), c.digit) << std::hex << c.path;
    EXPECT_EQ(path, c.rest) << std::hex << c.path;
  }
}

TEST_F(ShellLogic, TheReturnScreenAndTheModeChooseTheScreenAfterALevel) {
  use_data_files();
  // The skater (4) and the level (7) differ from each other and from 0, so the expected rows show
  // which results carry them: selection takes the skater, a launch takes both, and the main menu
  // and title take neither.
  CareerData.skater[0] = 4;
  LevelIndex = 7;
  struct Case {
    s32 code, mode;
    ShellNext expected;
  };
  // Each row is the return code, the game mode and the expected step. Codes 1 and 2 both lead to
  // the selection, at stage 2 and stage 1, and there the mode picks path, kind and players: mode 5
  // gives path 0x20 with two players. Codes outside the known range, 7 and -1 here, end at the
  // title.
  const Case cases[] = {
      {1, 2, next(ShellStep::selection, 0, LOAD_PLAIN, 1, 2, 0, 4)},
      {1, 1, next(ShellStep::selection, 0x10, LOAD_CAREER, 1, 2, 0, 4)},
      {1, 5, next(ShellStep::selection, 0x20, LOAD_PLAIN, 2, 2, 0, 4)},
      {2, 3, next(ShellStep::selection, 0, LOAD_PLAIN, 1, 1, 0, 4)},
      {2, 8, next(ShellStep::selection, 0x20, LOAD_GRAFFITI, 2, 1, 0, 4)},
      {2, 0, next(ShellStep::selection, 0, LOAD_CAREER, 1, 1, 0, 4)},
      {3, 7, next(ShellStep::main_menu, 0x60, 0, 1, 0, 0, 0)},
      {4, 2, next(ShellStep::main_menu, 0, 0, 1, 0, 0, 0)},
      {5, 9, next(ShellStep::main_menu, 0, 0, 1, 0, 0, 0)},
      {6, 7, next(ShellStep::launch, 0, LOAD_HORSE, 2, 0, 7, 4)},
      {6, 6, next(ShellStep::launch, 0, LOAD_PLAIN, 2, 0, 7, 4)},
      {6, 4, next(ShellStep::launch, 0, LOAD_CAREER, 1, 0, 7, 4)},
      {7, 2, next(ShellStep::title, 0, 0, 1, 0, 0, 0)},
      {-1, 2, next(ShellStep::title, 0, 0, 1, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    // Fonts are dropped before each pass, so none left from the previous dispatch is still loaded
    // when the next one runs.
    Mess_UnloadAllFonts();
    ReturnScreen = c.code;
    GameMode = c.mode;
    // A non-zero marker: codes 3 to 5 must clear it, which a 0 here could not show.
    ReplayPlayers = 3;
    const ShellNext n = shell_return_dispatch();
    EXPECT_TRUE(n == c.expected) << c.code << " in mode " << c.mode << ": step " << s32(n.step) << " path " << n.path
                                 << " kind " << n.kind << " players " << n.players << " stage " << n.stage
                                 << " value " << n.value << " skater " << n.skater;
    // The code is used up by the dispatch, even one it does not know, so the same return cannot be
    // acted on twice.
    EXPECT_EQ(ReturnScreen, RETURN_MAIN_MENU);
    if (c.code >= 3 && c.code <= 5) {
      EXPECT_EQ(ReplayPlayers, 0) << c.code;
    }
  }
}

TEST_F(ShellLogic, EachMainMenuChoiceLeadsToItsModeOrFilm) {
  struct Case {
    s32 result;
    ShellNext expected;
    s32 mode;  // -1: unchanged
  };
  // A result is the menu path with the chosen entry as its last hex digit: 1569 is 0x621, entry 1
  // under path 0x620, and 25202 is 0x6272, entry 2 under 0x6270. A film's step keeps the path
  // without that digit, so the menu it was chosen from can be opened again.
  const Case cases[] = {
      {3, next(ShellStep::selection, 0, LOAD_PLAIN, 1, 0, 0, 0), 3},
      {4, next(ShellStep::selection, 0, LOAD_PLAIN, 1, 0, 0, 0), 2},
      {17, next(ShellStep::selection, 0x10, LOAD_CAREER, 1, 0, 0, 0), 1},
      {33, next(ShellStep::selection, 0x20, LOAD_GRAFFITI, 2, 0, 0, 0), 8},
      {34, next(ShellStep::selection, 0x20, LOAD_PLAIN, 2, 0, 0, 0), 5},
      {35, next(ShellStep::selection, 0x20, LOAD_HORSE, 2, 0, 0, 0), 7},
      {99, next(ShellStep::movie, 0x60, 0, 1, 0, -26, 0), -1},
      {100, next(ShellStep::credits, 0, 0, 1, 0, 0, 0), -1},
      {101, next(ShellStep::credits, 0, 0, 1, 0, 1, 0), -1},
      {1569, next(ShellStep::movie, 0x620, 0, 1, 0, -25, 0), -1},
      {1570, next(ShellStep::movie, 0x620, 0, 1, 0, -12, 0), -1},
      {1574, next(ShellStep::movie, 0x620, 0, 1, 0, -16, 0), -1},
      {25202, next(ShellStep::movie, 0x6270, 0, 1, 0, -17, 0), -1},
      {25206, next(ShellStep::movie, 0x6270, 0, 1, 0, -21, 0), -1},
      {25207, next(ShellStep::movie, 0x6270, 0, 1, 0, -11, 0), -1},
      {-1, next(ShellStep::title, 0, 0, 1, 0, 1, 0), -1},
      {1638, next(ShellStep::restart, 0, 0, 1, 0, 0, 0), -1},
      {12, next(ShellStep::title, 0, 0, 1, 0, 0, 0), -1},
  };
  for (const Case& c : cases) {
    // No row expects mode 0 to be set, so a 0 afterwards proves that the choice left the mode
    // alone.
    GameMode = 0;
    const ShellNext n = shell_main_menu_result(c.result, 0);
    EXPECT_TRUE(n == c.expected) << c.result << ": step " << s32(n.step) << " path " << std::hex << n.path << std::dec
                                 << " kind " << n.kind << " players " << n.players << " value " << n.value;
    EXPECT_EQ(GameMode, c.mode < 0 ? 0 : c.mode) << c.result;
  }
  // A new career starts without the one in memory; a loaded one is there.
  GCareerPresent = 1;
  shell_main_menu_result(18, 0);
  EXPECT_EQ(GCareerPresent, 0);
  // The flag is 0 from the choice before, so the 1 below must have been set by choice 19.
  shell_main_menu_result(19, 0);
  EXPECT_EQ(GCareerPresent, 1);
}

TEST_F(ShellLogic, ALoadedReplayLaunchesWithItsSkatersTheTwoPlayerOneCrossed) {
  // Slots 0 and 1 hold the skaters, 2 the level and 3 the mode. The skaters differ so that the
  // crossing shows: with one player the launch takes 3 from slot 0, with two it takes 9 from slot
  // 1 and the 3 goes to Player2Skater.
  ReplaySetup[0] = 3, ReplaySetup[1] = 9, ReplaySetup[2] = 5, ReplaySetup[3] = 5;
  ShellNext n = shell_main_menu_result(1553, 0);
  EXPECT_TRUE(n == next(ShellStep::launch, 0, LOAD_REPLAY, 1, 0, 5, 3));
  EXPECT_EQ(ReturnScreen, RETURN_VIEW_VIDEOS);
  EXPECT_EQ(GameMode, 5);
  // Cleared so that the 3 expected below can only come from the second call.
  Player2Skater = 0;
  n = shell_main_menu_result(1554, 0);
  EXPECT_TRUE(n == next(ShellStep::launch, 0, LOAD_REPLAY, 2, 0, 5, 9));
  EXPECT_EQ(Player2Skater, 3);
}

TEST_F(ShellLogic, TheDemoLaunchesOnlyAGameThisBuildCanRun) {
  struct Case {
    s32 players, skater_a, skater_b, level, mode;
    bool playable;
  };
  // The accepted ranges are 1 or 2 players, skaters 0 to 10, levels 0 to 8 and modes 1, 2, 3, 5, 7
  // and 8. Each refused row breaks just one field. The second skater is checked even for one
  // player, as the row with 11 in that place shows.
  const Case cases[] = {
      {1, 0, 0, 0, 2, true},   {2, 10, 10, 8, 8, true}, {2, 3, 4, 2, 5, true},  {1, 0, 0, 0, 1, true},
      {1, 0, 0, 0, 3, true},   {2, 0, 1, 0, 7, true},   {0, 0, 0, 0, 2, false}, {3, 0, 0, 0, 2, false},
      {-1, 0, 0, 0, 2, false}, {1, 11, 0, 0, 2, false}, {1, 0, 11, 0, 2, false}, {1, -1, 0, 0, 2, false},
      {1, 0, 0, 9, 2, false},  {1, 0, 0, -1, 2, false}, {1, 0, 0, 0, 0, false}, {1, 0, 0, 0, 4, false},
      {1, 0, 0, 0, 6, false},  {1, 0, 0, 0, 9, false},
  };
  for (const Case& c : cases) {
    ReplayPlayers = c.players;
    ReplaySetup[0] = c.skater_a, ReplaySetup[1] = c.skater_b, ReplaySetup[2] = c.level, ReplaySetup[3] = c.mode;
    EXPECT_EQ(shell_video_restart_playable(), c.playable)
        << c.players << " players, skaters " << c.skater_a << " " << c.skater_b << ", level " << c.level << ", mode "
        << c.mode;
  }
}

TEST_F(ShellLogic, StartAndSelectHeld110FramesOnEitherPadReset) {
  for (int pad = 0; pad < 2; ++pad) {
    // The second pad's pass needs a full countdown and GAttractFlag back at 0, although the first
    // pass ended with the flag at 1.
    Shell_ResetIdle();
    SButton* b = Controls[pad].button;
    b[PAD_PAUSE].held = b[PAD_CAMERA].held = 1;
    for (int frame = 0; frame < 60; ++frame) Shell_IdleTimeout();
    EXPECT_EQ(GResetHoldCountdown, RESET_HOLD_FRAMES - 60);
    b[PAD_CAMERA].held = 0;  // released: the count starts again
    Shell_IdleTimeout();
    EXPECT_EQ(GResetHoldCountdown, RESET_HOLD_FRAMES);
    b[PAD_CAMERA].held = 1;
    // The whole count runs out with GAttractFlag still 0; it is the call after these that sets it.
    // START is pressed anew each frame because the step must swallow it, or holding the two
    // buttons would also count as a press of START.
    for (int frame = 0; frame < RESET_HOLD_FRAMES; ++frame) {
      b[PAD_PAUSE].pressed = 1;
      Shell_IdleTimeout();
      EXPECT_EQ(b[PAD_PAUSE].pressed, 0) << "the held start is no press";
      EXPECT_EQ(GAttractFlag, 0) << pad << " " << frame;
    }
    // Any non-zero fade will do: it shows that the reset takes the music's fade to 0.
    GShellMusicFade = 1000;
    Shell_IdleTimeout();
    EXPECT_EQ(GAttractFlag, 1) << pad;
    EXPECT_EQ(GShellMusicFade, 0);
    b[PAD_PAUSE].held = b[PAD_CAMERA].held = 0;
  }
}

TEST_F(ShellLogic, TheMenuMusicFadesOutAndTheNextTrackFadesInAtTheMusicVolume) {
  GPrefMusicLevel = 6;
  // An unusual value, far from the music volume of 8191 (6 * 0x3fff / 12), so a swap of GSfxVolume
  // that is not undone shows up.
  GSfxVolume = 1234;
  GShellMusicTrack = -1;
  GShellMusicPending = 0;
  // The fade drops by 256 a call, so from 512 it takes three calls to reach -256, and the fourth
  // starts the pending track. Choosing the track only marks it pending.
  GShellMusicFade = 512;
  Shell_SetMusicTrack(SOUND_MENU_MUSIC);
  EXPECT_EQ(GShellMusicVolume, 6 * 0x3fff / 12);
  EXPECT_EQ(GShellMusicPending, 1);
  const s16 fades[] = {256, 0, -256};
  for (s16 f : fades) {
    Shell_SetMusic();
    EXPECT_EQ(GShellMusicFade, f);
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(GSfxVolume, 1234) << "the effects' volume is restored after each call";
  }
  Shell_SetMusic();  // faded out: the track starts silent
  ASSERT_EQ(played().size(), 1u);
  EXPECT_EQ(played()[0].sound, SOUND_MENU_MUSIC);
  EXPECT_EQ(played()[0].volume, 0);
  EXPECT_EQ(played()[0].sfx_volume, 6 * 0x3fff / 12) << "it plays at the music volume";
  EXPECT_EQ(GShellMusicVoices, 0x40u);
  EXPECT_EQ(GShellMusicPending, 0);
  // The fade climbs by the same 256 a call, 63 calls up to 0x3f00. One more step would give
  // 0x4000, one above the top, so the next call stops at 0x3fff.
  for (s32 f = 256; f <= 0x3f00; f += 256) {
    Shell_SetMusic();
    EXPECT_EQ(GShellMusicFade, f);
  }
  Shell_SetMusic();
  EXPECT_EQ(GShellMusicFade, 0x3fff);
  Shell_SetMusic();
  EXPECT_EQ(GShellMusicFade, 0x3fff) << "not above full volume";
  EXPECT_EQ(GSfxVolume, 1234);
}

TEST_F(ShellLogic, StoppingMusicThatDoesNotPlayReturnsAtOnce) {
  GShellMusicTrack = -1;
  GShellMusicPending = 0;
  // Waiting for a fade would let vertical blanks pass, so an unchanged count means no frame was
  // waited for.
  const u32 before = vblank_count();
  Shell_StopMusic();
  EXPECT_EQ(vblank_count(), before);
  EXPECT_TRUE(played().empty());
}

TEST_F(ShellLogic, TheTitlePromptHides32FramesThenShows96AndHides32) {
  s32 blink = TITLE_BLINK_START;
  std::vector<int> runs;  // lengths of the hidden and shown runs, hidden first
  bool last = true;
  // One period is 128 frames, 96 shown and 32 hidden. Two periods after the opening 32 hidden
  // frames make 288, which ends exactly at the end of a hidden run.
  for (int frame = 0; frame < 32 + 128 * 2; ++frame) {
    const bool shown = shell_title_prompt_step(blink);
    // A run opens on the first frame or at a change, so the starting value of last never adds an
    // empty run.
    if (runs.empty() || shown != last) runs.push_back(0);
    ++runs.back();
    last = shown;
  }
  EXPECT_EQ(runs, (std::vector<int>{32, 96, 32, 96, 32}));
}

TEST_F(ShellLogic, TheLoadingPromptShowsOnTheSecondFrameThen76Of92) {
  // The step returns a positive number to draw, a negative one to erase and 0 to leave the prompt
  // as it is. Drawn on frame 2, it is erased 76 frames later on 78 and drawn again 92 after the
  // first, on 94.
  s32 counter = 1;
  std::vector<int> draws, erases;
  for (int frame = 1; frame <= 200; ++frame) {
    const s32 b = load_screen_blink_step(counter);
    if (b > 0) draws.push_back(frame);
    if (b < 0) erases.push_back(frame);
  }
  EXPECT_EQ(draws, (std::vector<int>{2, 94, 186}));
  EXPECT_EQ(erases, (std::vector<int>{78, 170}));
}

TEST_F(ShellLogic, AFlagLineShowsWhichSideIsChosen) {
  char line[64];
  // The flag is stored the other way round from what its line suggests: 0 marks "on" as chosen and
  // 1 marks "off".
  shell_flag_line(line, sizeof line, 61, 0);
  EXPECT_STREQ(line, "trick tips <on> off");
  shell_flag_line(line, sizeof line, 62, 1);
  EXPECT_STREQ(line, "score display on <off>");
}

TEST_F(ShellLogic, TheTemplateHasNoChecksumAndARecordedStateAnOddOne) {
  EXPECT_EQ(GSaveGameTemplate.checksum, 0u);
  EXPECT_STREQ(GSaveGameTemplate.level_name, "skul_t");
  EXPECT_STREQ(GSaveGameTemplate.restart_name, "Re_Start_School");
  SSaveGame s{};
  // The state is summed as 32-bit words, with the checksum in word 0 and the last word at 33. The
  // two words set here give 0x80000010, and the low bit is then set, making 0x80000011.
  reinterpret_cast<u32*>(&s)[1] = 0x10;
  reinterpret_cast<u32*>(&s)[33] = 0x80000000u;  // the last word counts too
  reinterpret_cast<u32*>(&s)[0] = 0xffffffffu;   // the checksum itself does not
  EXPECT_EQ(Front_CalculateGameChecksum(&s), 0x80000011u);
  // With the low bit already there the result stays the same: the bit is forced, not added. A
  // recorded checksum can therefore never be 0, the template's value for no recorded state.
  reinterpret_cast<u32*>(&s)[1] = 0x11;
  EXPECT_EQ(Front_CalculateGameChecksum(&s), 0x80000011u) << "a recorded checksum is odd";

  // Starting from the template gives the restart name a text that saving must replace with an
  // empty one.
  GSaveGameNow = GSaveGameTemplate;
  std::strcpy(LaunchGameState.level_name, "LEVEL2_T");
  CurrentLevelName = psx_addr(LaunchGameState.level_name);
  CurrentRestart = NO_NODE;
  Front_SaveGameState();
  EXPECT_STREQ(GSaveGameNow.level_name, "LEVEL2_T");
  EXPECT_STREQ(GSaveGameNow.restart_name, "") << "no restart point, no name";
  // The recalculation over the saved state agrees only because the checksum's own word is left out
  // of it.
  EXPECT_EQ(GSaveGameNow.checksum, Front_CalculateGameChecksum(&GSaveGameNow));
  EXPECT_EQ(GSaveGameNow.checksum & 1, 1u);
}

TEST_F(ShellLogic, TheLevelTableIsSearchedByFileNameUpToItsEnd) {
  // The marker shows that a hit writes the index, counted from 0. A miss returns null but leaves
  // the last index found in place, so callers must go by the pointer.
  GFoundLevel = -1;
  EXPECT_EQ(Front_FindLevel("level3_t"), &GLevelTable[2]) << "names compare without case";
  EXPECT_EQ(GFoundLevel, 2);
  EXPECT_EQ(Front_FindLevel("NOLEVEL"), nullptr);
  EXPECT_EQ(GFoundLevel, 2);
}

}  // namespace
