// The memory-card screens on real save files: default names, the loaded career saved over, the
// two-player replay's blocks, the name entry's letters, a failed write, the list of saves and its
// scrolling, loads of replays and careers (a damaged or unplayable one fails), the way out of the
// load states, and the shell screen's erase steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/engine/game/players.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/frontend/card/card.h"
#include "game/frontend/ingame/ingame.h"
#include "game/play/career/career.h"
#include "game/play/replay/replay.h"
#include "runtime/saves/saves.h"
#include "tests/game/frontend/frontend_test.h"
#include "tests/support/run_program.h"
#include "tools/make_fnt/fnt_writer.h"
#include "tools/make_replay_image/replay_image_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr s32 ACTIVE = 18, LOADED = 35, LOAD_FAILED = 36;

class MemCardScreens : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    if (const char* given = std::getenv("ZEPT_CARD_CHILD") ? std::getenv("ZEPT_SAVE_DIR") : nullptr) {
      saves_dir = given;  // the saves of the process before
    } else {
      saves_dir = test_temp_dir("memcard_saves");
      fs::remove_all(saves_dir);
      fs::create_directories(saves_dir);
      setenv("ZEPT_SAVE_DIR", saves_dir.c_str(), 1);
    }
    saves_forget();
    std::memset(Controls, 0, sizeof(SControl) * 2);
    psx_test_redirect(at::SFX_PlayX.address, +[](s32, s32, s32) -> u32 { return 1; });
    Mess_LoadFont(const_cast<char*>("mainf.fnt"), static_cast<char*>(heap_copy(fnt_build(fnt_test_font(60)))), -1,
                  -1, -1);
    for (s32 p = 0; p < 2; ++p) {
      buffers[p] = static_cast<u8*>(Mem_NewX(REPLAY_BUFFER_SIZE, 1, 1));
      std::memset(buffers[p], 0, REPLAY_BUFFER_SIZE);
      VideoInfo[p].buffer = psx_addr(buffers[p]);
    }
    NumPlayers = 1;
    Career_Init();
    Front_CreateMenus();
  }
  void TearDown() override {
    Front_DeleteMemCardMenus();
    Front_DeleteMemCardItems();
    unsetenv("ZEPT_SAVE_DIR");
    saves_forget();
    FrontEndTest::TearDown();
  }
  static void press(s32 button) { Controls[0].button[button].pressed = 1; }
  // One frame of the shell screen: an empty table and primitive buffer, then its drawing.
  static void show() {
    Screen_ClearOT();
    Gfx2D_ResetDepth();
    PrimPtr = CurDispBuf->prim_start | 0x80000000u;
    Front_MemCardHiResDisplay();
  }
  // Steps until the state changes or the screens end; the last result.
  static s32 step_until_change(s32 limit = 20) {
    const s32 state = GMemCardState;
    s32 r = ACTIVE;
    for (s32 i = 0; i < limit && r == ACTIVE && GMemCardState == state; ++i) r = Front_MemCardUpdate();
    return r;
  }
  // A save from the in-game menus, name left as offered: the file it made.
  s32 save_with_accept(s32 action, s32 return_code = 14) {
    Front_SetSaveAction(action);
    Front_InitMemCardMenus(512, 0, return_code);
    Front_MemCardUpdate();  // 0 -> 1
    Front_MemCardUpdate();  // 1 -> 2 or 4
    if (GMemCardState == 2) {
      press(PAD_ACCEPT);
      Front_MemCardUpdate();
    }
    if (GMemCardState == 4) step_until_change();
    return GMemCardState;
  }
  std::string replay_file(const std::string& name) const { return saves_dir + "/Replays/" + name + ".replay"; }
  // A replay save of the host's files, from a replay image.
  static void put_replay(const std::string& name, const ReplayImageSpec& spec) {
    const std::string image = replay_image_build(spec);
    u8* at = static_cast<u8*>(Mem_NewX(u32(image.size()), 1, 1));
    std::memcpy(at, image.data(), image.size());
    const SaveSpan span{psx_addr(at + 512), u32(image.size()) - 512};
    ASSERT_EQ(saves_write(SAVE_REPLAY, name.c_str(), 1, &span), 1);
    Mem_Delete(at);
  }
  // The shell's load screens up to the list (state 20) or "no files" (19).
  static void start_load(s32 action) {
    Front_InitMemCardMenus(640, 15, 39);
    Front_SetLoadAction(action);
    step_until_change();
    step_until_change();
  }
  std::string saves_dir;
  u8* buffers[2] = {};
};

TEST_F(MemCardScreens, BlankNamesTakeTheNextFreeDefaultName) {
  struct Case {
    s32 number;
    std::vector<char> used;
    const char* saved;
    s32 number_after;
  };
  const Case cases[] = {
      {0, {}, "VIDEO A", 1},
      {1, {}, "VIDEO B", 2},
      {2, {'C', 'D'}, "VIDEO E", 5},
      {25, {}, "VIDEO Z", 0},
      {25, {'Z'}, "VIDEO A", 1},
  };
  ReplayImageSpec spec;
  for (const Case& c : cases) {
    if (fs::exists(saves_dir + "/Replays"))
      for (const auto& f : fs::directory_iterator(saves_dir + "/Replays")) fs::remove(f.path());
    for (char letter : c.used) put_replay(std::string("VIDEO ") + letter, spec);
    GReplayNameNumber = c.number;
    EXPECT_EQ(save_with_accept(SAVE_ACTION_REPLAY), 7) << c.saved;
    EXPECT_TRUE(fs::exists(replay_file(c.saved))) << c.saved;
    EXPECT_EQ(GReplayNameNumber, c.number_after) << c.saved;
  }
  // Every default name taken: after 26 tries the last is offered for overwriting.
  for (char letter = 'A'; letter <= 'Z'; ++letter) put_replay(std::string("VIDEO ") + letter, spec);
  GReplayNameNumber = 3;
  EXPECT_EQ(save_with_accept(SAVE_ACTION_REPLAY), 3);
  EXPECT_EQ(std::string(GNameEntry, 7), "VIDEO C");
  // "yes" writes over it, then accept leaves to the replay menu.
  CMenu* yes_no = Front_Menu(GYesNoMenu);
  ASSERT_TRUE(yes_no);
  EXPECT_TRUE(CMenu_ChoiceIs(yes_no, Front_Text(TEXT_NO)));
  Front_SelectLine(GYesNoMenu, TEXT_YES);
  press(PAD_ACCEPT);
  Front_MemCardUpdate();
  EXPECT_EQ(GMemCardState, 4);
  step_until_change();
  EXPECT_EQ(GMemCardState, 7);
  press(PAD_ACCEPT);
  EXPECT_EQ(Front_MemCardUpdate(), PAUSED_VIDEO);
}

TEST_F(MemCardScreens, ALoadedCareerIsSavedOverWithoutNameOrQuestion) {
  GCareerLoaded = 1;
  std::strcpy(GLoadedCareerName, "MINE");
  CareerData.records[1].tapes = 3;
  Front_SetSaveAction(SAVE_ACTION_CAREER);
  Front_InitMemCardMenus(512, 0, 14);
  Front_MemCardUpdate();
  Front_MemCardUpdate();
  EXPECT_EQ(GMemCardState, 4);
  EXPECT_EQ(GSaveBlocks, 1);
  step_until_change();
  ASSERT_EQ(GMemCardState, 7);
  EXPECT_EQ(GCareerSaved, 1);
  // And again, now that the save exists.
  GCareerSaved = 0;
  EXPECT_EQ(save_with_accept(SAVE_ACTION_CAREER), 7);
  press(PAD_ACCEPT);
  EXPECT_EQ(Front_MemCardUpdate(), 14);
  EXPECT_TRUE(fs::exists(saves_dir + "/Careers/MINE.career"));
  EXPECT_EQ(fs::file_size(saves_dir + "/Careers/MINE.career"), 16u + 128 + 2560);
}

TEST_F(MemCardScreens, ATwoPlayerReplaySaveAsksSixBlocks) {
  NumPlayers = 2;
  std::strcpy(GReplayDefaultName, "DOUBLES   ");
  EXPECT_EQ(save_with_accept(SAVE_ACTION_REPLAY), 7);
  EXPECT_EQ(GSaveBlocks, 6);
  EXPECT_EQ(buffers[0][3], 6);
  EXPECT_EQ(fs::file_size(replay_file("DOUBLES")), 16u + 2 * (128 + 23936));
  NumPlayers = 1;
  std::strcpy(GReplayDefaultName, "SINGLE    ");
  EXPECT_EQ(save_with_accept(SAVE_ACTION_REPLAY), 7);
  EXPECT_EQ(GSaveBlocks, 3);
}

TEST_F(MemCardScreens, TheNameEntrysLettersAndCursor) {
  Front_SetSaveAction(SAVE_ACTION_REPLAY);
  Front_InitMemCardMenus(512, 0, 15);
  Front_MemCardUpdate();
  Front_MemCardUpdate();
  ASSERT_EQ(GMemCardState, 2);
  auto step_with = [](s32 button) {
    Controls[0].button[button].held = 1;
    Front_MemCardUpdate();
    Controls[0].button[button].held = 0;
    Front_MemCardUpdate();  // released: the next hold counts at once
  };
  std::memcpy(GNameEntry, "Z A       ", 10);
  step_with(PAD_MENU_UP);
  EXPECT_EQ(GNameEntry[0], ' ');
  EXPECT_EQ(GTextCursorBlink, 16);
  step_with(PAD_MENU_UP);
  EXPECT_EQ(GNameEntry[0], 'A');
  step_with(PAD_MENU_DOWN);
  EXPECT_EQ(GNameEntry[0], ' ');
  step_with(PAD_MENU_DOWN);
  EXPECT_EQ(GNameEntry[0], 'Z');
  press(PAD_MENU_LEFT);
  Front_MemCardUpdate();
  EXPECT_EQ(GNameCursor, 9);
  press(PAD_MENU_RIGHT);
  Front_MemCardUpdate();
  press(PAD_MENU_RIGHT);
  Front_MemCardUpdate();
  EXPECT_EQ(GNameCursor, 1);
  step_with(PAD_MENU_UP);
  EXPECT_EQ(GNameEntry[1], 'A');
  // The entry is offered again after leaving.
  EXPECT_EQ(std::string(GReplayDefaultName, 3), "ZAA");
  press(PAD_BACK);
  EXPECT_EQ(Front_MemCardUpdate(), PAUSED_VIDEO);
}

TEST_F(MemCardScreens, AFailedWriteReturnsWithTheCareerUnchanged) {
  write_file(saves_dir + "/Careers", "a file where the folder should be");
  std::strcpy(GCareerDefaultName, "LOST      ");
  CareerData.save_counter = 7;
  SCareerData before = CareerData;
  EXPECT_EQ(save_with_accept(SAVE_ACTION_CAREER, 13), 6);
  EXPECT_EQ(std::memcmp(&before, &CareerData, sizeof before), 0);
  EXPECT_EQ(GCareerSaved, 0);
  EXPECT_EQ(GCareerLoaded, 0);
  press(PAD_ACCEPT);
  EXPECT_EQ(Front_MemCardUpdate(), 13);
}

TEST_F(MemCardScreens, TheListShowsFiveAndScrollsBeforeTheSelectionMoves) {
  ReplayImageSpec spec;
  spec.level = 1;
  spec.skater[0] = 3;
  spec.frames = 55;
  const auto now = fs::file_time_type::clock::now();
  for (s32 i = 0; i < 7; ++i) {
    const std::string name = std::string("RUN ") + char('A' + i);
    spec.frames = 50 + i;
    put_replay(name, spec);
    fs::last_write_time(replay_file(name), now - std::chrono::minutes(i));  // RUN A newest
  }
  start_load(LOAD_ACTION_REPLAY);
  ASSERT_EQ(GMemCardState, 20);
  EXPECT_EQ(GLoadCount, 7);
  EXPECT_STREQ(GLoadNames + 6 * LOAD_NAME_BYTES, "RUN G");
  // The menu refuses a move while it shows the last one, four frames; the screen's texts wait
  // for the erase steps.
  auto settle = [] {
    for (s32 i = 0; i < 4; ++i) show();
  };
  settle();
  ASSERT_NE(GLoadMenu, 0u);
  auto* menu = psx_ptr<VerticalMenu>(GLoadMenu);
  EXPECT_EQ(menu->count, 5);
  const s32 expected[][2] = {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 4}};  // scroll, selected
  settle();
  for (const auto& e : expected) {
    press(PAD_MENU_DOWN);
    Front_MemCardUpdate();
    settle();
    EXPECT_EQ(GLoadScroll, e[0]);
    EXPECT_EQ(VerticalMenu_getSelected(menu), e[1]);
  }
  EXPECT_STREQ(menu->entries[4].text, "RUN G");
  settle();
  press(PAD_MENU_UP);
  Front_MemCardUpdate();
  EXPECT_EQ(VerticalMenu_getSelected(menu), 3);
  // Accept loads "RUN F": its header goes to the restart data and player 1's replay state.
  press(PAD_ACCEPT);
  Front_MemCardUpdate();
  EXPECT_EQ(GMemCardState, 21);
  EXPECT_STREQ(saves_selected_name(), "RUN F");
  EXPECT_EQ(step_until_change(), ACTIVE);
  EXPECT_EQ(GMemCardState, 23);
  EXPECT_EQ(Front_MemCardUpdate(), LOADED);
  EXPECT_EQ(ReplayPlayers, 1);
  EXPECT_EQ(ReplaySetup[0], 3);
  EXPECT_EQ(ReplaySetup[2], 1);
  EXPECT_EQ(VideoInfo[0].frame_count, 55);
}

TEST_F(MemCardScreens, AReplayThatCannotBePlayedIsAFailedLoad) {
  ReplayImageSpec spec;
  spec.level = 40;
  put_replay("FAR AWAY", spec);
  start_load(LOAD_ACTION_REPLAY);
  ASSERT_EQ(GMemCardState, 20);
  show();
  press(PAD_ACCEPT);
  Front_MemCardUpdate();
  Front_MemCardUpdate();
  EXPECT_EQ(GMemCardState, 22);
  EXPECT_EQ(ReplayPlayers, 0);
  press(PAD_BACK);
  EXPECT_EQ(Front_MemCardUpdate(), LOAD_FAILED);
}

TEST_F(MemCardScreens, CareerLoadsAndTheWayOutOfTheLoadStates) {
  // No careers, with a replay save action left over from a level: leave with the shell's code.
  Front_SetSaveAction(SAVE_ACTION_REPLAY);
  start_load(LOAD_ACTION_CAREER);
  EXPECT_EQ(GMemCardState, 19);
  press(PAD_ACCEPT);
  EXPECT_EQ(Front_MemCardUpdate(), 39);

  CareerData.records[2].tapes = 9;
  CareerData.skater[0] = 99;
  std::strcpy(GCareerDefaultName, "SAVED     ");
  ASSERT_EQ(save_with_accept(SAVE_ACTION_CAREER), 7);
  Career_Init();
  start_load(LOAD_ACTION_CAREER);
  ASSERT_EQ(GMemCardState, 20);
  show();
  press(PAD_ACCEPT);
  Front_MemCardUpdate();
  show();  // the list erased, "loading saved game"
  EXPECT_EQ(GHiResShown, 24);
  Front_MemCardUpdate();
  EXPECT_EQ(GMemCardState, 23);
  EXPECT_EQ(CareerData.records[2].tapes, 9);
  EXPECT_EQ(CareerData.skater[0], 0);
  EXPECT_EQ(GCareerLoaded, 1);
  EXPECT_STREQ(GLoadedCareerName, "SAVED");

  // A damaged save: "memory card error", and the career in memory as it was.
  std::string file = read_file(saves_dir + "/Careers/SAVED.career");
  file[500] ^= 1;
  write_file(saves_dir + "/Careers/SAVED.career", file);
  Front_DeleteMemCardMenus();
  CareerData.records[2].tapes = 1;
  start_load(LOAD_ACTION_CAREER);
  show();
  press(PAD_ACCEPT);
  Front_MemCardUpdate();
  Front_MemCardUpdate();
  EXPECT_EQ(GMemCardState, 22);
  EXPECT_EQ(CareerData.records[2].tapes, 1);
  press(PAD_ACCEPT);
  EXPECT_EQ(Front_MemCardUpdate(), LOAD_FAILED);
}

TEST_F(MemCardScreens, TheShellScreenErasesOverThreeSteps) {
  start_load(LOAD_ACTION_REPLAY);  // no replays
  ASSERT_EQ(GMemCardState, 19);
  GHiResShown = 16;
  std::vector<s32> shown;
  for (s32 i = 0; i < 5; ++i) {
    show();
    shown.push_back(GHiResShown);
  }
  EXPECT_EQ(shown, (std::vector<s32>{24, 25, 26, 19, 19}));
  EXPECT_EQ(GDirtyTextCount, 1);  // "No replay files" recorded, then drawn
  // A change from the first state switches at once.
  GHiResShown = 15;
  show();
  EXPECT_EQ(GHiResShown, 19);
}

// The shell's replay load after a level: the heap reset that ended the level freed its replay
// buffers, and a block of the front end's (a file it loaded) now holds that memory. The shell's
// load screen puts a buffer of its own in player 1's replay buffer word for the header; that
// block keeps its bytes.
TEST_F(MemCardScreens, TheShellLoadsAReplayHeaderIntoItsOwnBuffer) {
  use_scripted_pad();
  ReplayImageSpec spec;
  spec.frames = 77;
  spec.skater[0] = 4;
  spec.level = 2;
  put_replay("DEMO B", spec);
  // The level's start as the launch makes it: a fresh heap, the level's display, menus and
  // replay buffers.
  Mess_UnloadAllFonts();
  Init_Restart(0, 16);
  Init_Once();
  const u32 level_buffer = VideoInfo[0].buffer;
  ASSERT_NE(level_buffer, 0u);
  // Its end: the front end's display over a fresh heap, as the launch gives it back.
  Init_Restart(0, 16);
  Db_Init();
  Init_Restart(PACK_INIT_640, 16);
  Screen_Init(1);
  Front_CreateMenus();
  constexpr u32 kFile = 512 * 1024;
  u8* file = static_cast<u8*>(Mem_NewX(kFile, 1, 1));
  ASSERT_LE(psx_addr(file), level_buffer);
  ASSERT_GE(psx_addr(file) + kFile, level_buffer + IMAGE_DATA_AT) << "the freed buffer lies in the file's block";
  std::memset(file, 0x5A, kFile);
  Mess_LoadFont(const_cast<char*>("mainf.fnt"), static_cast<char*>(heap_copy(fnt_build(fnt_test_font(60)))), -1,
                -1, -1);
  // The list comes up with DEMO B on its first line; accept.
  script({{40, 0x4000}, {44, 0}});
  EXPECT_EQ(Shell_LoadReplayScreen(), 1553);
  EXPECT_EQ(ReplayPlayers, 1);
  EXPECT_EQ(ReplaySetup[0], 4);
  EXPECT_EQ(ReplaySetup[2], 2);
  EXPECT_EQ(VideoInfo[0].frame_count, 77);
  EXPECT_EQ(std::count(file, file + kFile, 0x5A), s32(kFile)) << "nothing written where the level's buffer was";
  EXPECT_EQ(VideoInfo[0].buffer, 0u) << "the shell's buffer is given back";
}

// A career and a two-player replay saved from the in-game screens; a second process finds the
// career at start-up and loads the replay from the shell's list.
TEST_F(MemCardScreens, SavesAreFoundByTheNextProcess) {
  CareerData.records[4].tapes = 21;
  std::strcpy(GCareerDefaultName, "NEXT RUN  ");
  ASSERT_EQ(save_with_accept(SAVE_ACTION_CAREER), 7);
  NumPlayers = 2;
  VideoInfo[0].frame_count = 99;
  LevelIndex = 3;
  GameMode = 5;  // trick attack
  const u8 skaters[4] = {5, 0, 7, 0};  // no skaters on the list: the buffer's own stay
  std::memcpy(buffers[0] + REPLAY_SETUP_AT + 2, skaters, sizeof skaters);
  std::strcpy(GReplayDefaultName, "TWO OF US ");
  ASSERT_EQ(save_with_accept(SAVE_ACTION_REPLAY), 7);
  unsetenv("ZEPT_SAVE_DIR");
  saves_forget();
  const ProgramRun child = run_test_in_child("card_tests", "MemCardScreens.TheNextProcessFindsTheSaves",
                                             {"ZEPT_SAVE_DIR=" + saves_dir, "ZEPT_CARD_CHILD=1"});
  EXPECT_EQ(child.exit_code, 0) << child.output;
  EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

// Run only by the test above, in a process of its own.
TEST_F(MemCardScreens, TheNextProcessFindsTheSaves) {
  if (!std::getenv("ZEPT_CARD_CHILD")) GTEST_SKIP() << "started by the saving test";
  EXPECT_EQ(Card_LoadNewestCareer(), 1);
  EXPECT_EQ(CareerData.records[4].tapes, 21);
  EXPECT_STREQ(GLoadedCareerName, "NEXT RUN");
  start_load(LOAD_ACTION_REPLAY);
  ASSERT_EQ(GMemCardState, 20);
  EXPECT_STREQ(GLoadNames, "TWO OF US");
  press(PAD_ACCEPT);
  Front_MemCardUpdate();
  Front_MemCardUpdate();
  EXPECT_EQ(Front_MemCardUpdate(), LOADED);
  EXPECT_EQ(ReplayPlayers, 2);
  EXPECT_EQ(ReplaySetup[0], 5);
  EXPECT_EQ(ReplaySetup[1], 7);
  EXPECT_EQ(ReplaySetup[2], 3);
  EXPECT_EQ(ReplaySetup[3], 5);
  EXPECT_EQ(VideoInfo[0].frame_count, 99);
}

}  // namespace
