// The frame loop: the frame-time scale, the half-rate logic gate, the frame-rate read-out, and
// runs of PlayAway: replay and demo sources, recording, highlights and the end of the run.
#include <string>
#include <vector>

#include "game/engine/text/text.h"
#include "game/engine/utils/utils.h"
#include "game/frontend/card/card.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/widgets/widgets.h"
#include "game/play/replay/replay.h"
#include "runtime/input/control_bindings.h"
#include "runtime/input/input.h"
#include "tests/game/engine/game/game_test.h"
#include "tests/game/engine/text/glyph_reader.h"

namespace {

class FrameRate : public EngineTest {
 protected:
  // Durations of 2 ticks, the next one measured from now.
  static void start() {
    Game_ResetFrameTimes();
    EXPECT_EQ(LastFrameClock, GameClock - 2);
    LastFrameClock = GameClock;
  }
  static void frames(int n, s32 ticks) {
    for (int i = 0; i < n; ++i) {
      GameClock += ticks;
      Game_UpdateFrameRate();
    }
  }
};

TEST_F(FrameRate, ScaleFollowsTheLastThreeFrames) {
  struct Case {
    const char* what;
    s32 ticks[3];
    s32 slow;
    s32 scale;
  };
  // Three frames that sum to 6 ticks give 256, and half the ticks give half the scale. Slow motion
  // quarters it to 64. The stall's 34 ticks would come to 1450 in proportion, but the scale is
  // held at 640.
  const Case cases[] = {
      {"30 fps", {2, 2, 2}, 0, 256},
      {"60 fps", {1, 1, 1}, 0, 128},
      {"a 30-tick stall", {2, 2, 30}, 0, 640},
      {"slow motion", {2, 2, 2}, 1, 64},
  };
  for (const Case& c : cases) {
    start();
    SlowMotion = c.slow;
    for (s32 t : c.ticks) frames(1, t);
    EXPECT_EQ(FrameScale, c.scale) << c.what;
    EXPECT_EQ(FrameScaleSquared, c.scale * c.scale >> 8) << c.what;
  }
}

TEST_F(FrameRate, GameTimeAddsTwiceTheScalePerFrame) {
  start();
  frames(3, 2);
  EXPECT_EQ(GameTime, 3 * 512);
  EXPECT_EQ(GameTimeTicks, 6) << "sixtieths of a second";
}

TEST_F(FrameRate, PausedTimeIsNotCounted) {
  start();
  frames(3, 2);
  GamePaused = 1;
  frames(5, 7);  // the clock would not run; a frame that finds it moved takes it as paused time
  EXPECT_EQ(FrameScale, 256);
  GamePaused = 0;
  // The paused frames moved the clock by 35. Had they not carried LastFrameClock along, this frame
  // would measure 37 ticks instead of 2.
  frames(1, 2);
  EXPECT_EQ(FrameScale, 256);
  EXPECT_EQ(FrameDurations[0], 2);
}

// The texts the sprite font's queue holds, as "x,y text r/g/b"; the queue is emptied.
std::vector<std::string> texts;
void take_queued_texts() {
  for (const FontQueueSlot* slot = &FontQueue[0]; psx_addr(slot) < FontQueueEnd; ++slot) {
    const u32 c = slot->colour;
    // Nothing is put between y and the text, so the space after 210 in the expected strings
    // belongs to the queued text itself.
    texts.push_back(std::to_string(slot->x) + "," + std::to_string(slot->y) + psx_ptr<const char>(slot->text) + " " +
                    std::to_string(c & 255) + "/" + std::to_string(c >> 8 & 255) + "/" + std::to_string(c >> 16 & 255));
  }
  Font_Reset();
}

TEST_F(FrameRate, ReadOutShowsNothingForAFrameWithoutTime) {
  Font_Reset();
  texts.clear();
  ShowFPS = 1;
  GamePaused = 1;
  Game_UpdateFrameRate();  // no durations yet: sum 0
  take_queued_texts();
  EXPECT_TRUE(texts.empty());
  GamePaused = 0;
  start();
  frames(1, 2);
  take_queued_texts();
  // The rate is 180 over the sum of the three durations: 6 gives 30, 8 gives 22 and 9 gives 20.
  // The game is paused for these calls so that a new duration does not push out the ones set here.
  FrameDurations[0] = FrameDurations[1] = 3;  // 180 / 8 = 22
  FrameDurations[2] = 2;
  GamePaused = 1;
  Game_UpdateFrameRate();
  take_queued_texts();
  FrameDurations[2] = 3;  // 20: the colour pulses
  Game_UpdateFrameRate();
  take_queued_texts();
  InMenu = 1;
  Game_UpdateFrameRate();
  take_queued_texts();
  EXPECT_EQ(texts, (std::vector<std::string>{"450,210 30 FPS 50/100/50", "450,210 22 FPS 100/100/50",
                                             "450,210 20 FPS 80/50/50"}));
}

// ---- runs -------------------------------------------------------------------------------------

void (*on_step)() = nullptr;
// LogicSteps has already been counted up when this runs, so the first step a test sees is 1.
void front_update() {
  if (on_step) on_step();
}
std::vector<std::string> starts;
void note_video_start(CRindo* s, s32 mode, s32 first, s32 last) {
  starts.push_back(std::to_string(mode) + " " + std::to_string(first) + " " + std::to_string(last));
}
s32 menu_step = 0;
void end_level_menu() {
  menu_step = LogicSteps;
  EndCode = ENDCODE_QUIT;
}
s32 card_result = 0;
std::string card_file;
u8* card_header = nullptr;
// Without a prepared header the buffer keeps what it held, so a test that needs a playable set-up
// must supply one.
s32 load_from_cd(u8* buffer1, u8*, const char* name) {
  card_file = name;
  if (card_header) std::memcpy(buffer1 + REPLAY_FRAME_COUNT_AT, card_header, 64);
  return card_result;
}

class Run : public EngineTest {
 protected:
  CallRecorder calls;
  u8* buffer = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    level_display();
    use_test_objects();
    IdleCountdown = 1600;
    serve_test_fonts();
    Game_CreatePlayers();
    buffer = static_cast<u8*>(test_object_new(REPLAY_BUFFER_SIZE));
    VideoInfo[0].buffer = psx_addr(buffer);
    on_step = nullptr;
    starts.clear();
    menu_step = 0;
    card_result = 0;
    card_header = nullptr;
    calls.watch<at::Ob_AI.address, at::Ob_QuickAI.address, at::Ob_MaybeUnSuspendOrCull.address,
                at::Ob_ClearInputFlags.address, at::CBody_IsDead.address, at::Video_SyncObsIfNeeded.address,
                at::Video_Cleanup.address, at::Game_Display.address, at::Db_Render.address,
                at::Front_SwitchOnJudgesScreen.address>();
    psx_test_redirect(at::Front_Update.address, &front_update);
    psx_test_redirect(at::Video_Start.address, &note_video_start);
    psx_test_redirect(at::Front_SwitchOnEndLevelMenu.address, &end_level_menu);
    psx_test_redirect(at::Card_LoadReplayFromCD.address, &load_from_cd);
  }
  int count(const std::string& name) const {
    int n = 0;
    // Matches by prefix, because some recorded names carry a signature, as in Db_Render(void).
    for (const std::string& c : calls.names()) n += c.rfind(name, 0) == 0;
    return n;
  }
  static void quit_at(s32 step) {
    // on_step is a plain function pointer, so its lambda cannot capture; the step is kept in a
    // static that each call sets again.
    static s32 at;
    at = step;
    on_step = [] {
      if (LogicSteps == at) EndCode = ENDCODE_QUIT;
    };
  }
};

TEST_F(Run, EachFrameRunsOneLogicStepAndAnEndCodeStopsItBeforeDrawing) {
  quit_at(3);
  PlayAway();
  EXPECT_EQ(LogicSteps, 3);
  // A frame makes two calls of Game_Logic and the first of them steps. Frames one and two use
  // ticks 1 to 4, so step 3 falls on tick 5 and the third frame is not drawn.
  EXPECT_EQ(LogicTick, 5) << "the step that ended the run was the first call of its frame";
  EXPECT_EQ(count("Game_Display"), 2);
  EXPECT_EQ(count("Db_Render"), 2);
  EXPECT_EQ(starts, (std::vector<std::string>{"1 1 2147483647"})) << "the run is recorded";
  EXPECT_EQ(buffer[REPLAY_GOALS_AT], 3);
}

TEST_F(Run, TheEndOfRunMenuComesEightyGroundedFramesAfterTheTimeIsUp) {
  on_step = [] {
    if (LogicSteps == 1) Game_Over();
  };
  PlayAway();
  // The frame that calls Game_Over is itself counted, so eighty frames from step 1 end at step 80.
  EXPECT_EQ(menu_step, 80);
  EXPECT_EQ(RunOver, 0);
}

TEST_F(Run, TheMenuWaitsWhileTheScoreIsStillCounting) {
  Skater1->panel.points_to_count = 500;
  on_step = [] {
    if (LogicSteps == 1) Game_Over();
    if (LogicSteps == 100) Skater1->panel.points_to_count = 0;
    // Step 90 is past the eighty frames, so a wait that ignored the points would have moved on by
    // now.
    if (LogicSteps == 90) {
      EXPECT_EQ(RunOverOrbitStep, 0);
    }
  };
  PlayAway();
  EXPECT_EQ(menu_step, 100);
}

TEST_F(Run, AHighlightPlaysItsRangeForEverySkater) {
  ReplayPlayers = -1;  // loaded before, from the replay menu
  HighlightIndex = 2;
  // HighlightIndex counts from 1, so 2 selects entry 1 here; with 0 the whole replay is played.
  VideoInfo[0].highlights[1] = {40, 90, 0};
  quit_at(1);
  PlayAway();
  EXPECT_EQ(starts, (std::vector<std::string>{"2 40 90"}));
  EXPECT_EQ(count("Video_SyncObsIfNeeded"), 1);
  EXPECT_EQ(count("Video_Cleanup"), 0);
  EXPECT_EQ(VideoInfo[0].highlight, 2);
  EXPECT_EQ(VideoInfo[1].highlight, 2);
  EXPECT_EQ(Skater1->run_end_time, 216030) << "a replay plays for as long as it lasts";
}

TEST_F(Run, ARecordedRunKeepsItsSkatersRunTime) {
  Skater1->run_end_time = 7230;
  quit_at(1);
  PlayAway();
  EXPECT_EQ(Skater1->run_end_time, 7230);
}

TEST_F(Run, TheAttractDemoStepsItsFileLetterWhateverTheLoadSays) {
  IdleCountdown = 0;
  std::strcpy(DemoFileName, "demoA.rec");
  card_result = 1;
  std::string letters;
  for (int run = 0; run < 11; ++run) {
    PlayAway();
    EXPECT_EQ(EndCode, ENDCODE_LOAD_FAILED);
    // The letter follows the four characters of "demo". It steps after the name has been used,
    // from A to J and round again, so run 11 loads A and leaves B for the next.
    letters += card_file[4];
  }
  EXPECT_EQ(letters, "ABCDEFGHIJA");
  EXPECT_EQ(DemoFileName[4], 'B');
  EXPECT_EQ(count("Db_Render"), 0);
}

TEST_F(Run, ADemoPlaysWhenItsSetUpCanBePlayed) {
  IdleCountdown = 0;
  std::strcpy(DemoFileName, "demoC.rec");
  u8 header[64] = {};
  const s32 frames = 1234;
  std::memcpy(header, &frames, 4);
  // The first value is the number of players and is not part of ReplaySetup, which begins with the
  // second: setup[1] = 2 arrives as ReplaySetup[0]. The five values must end within the 64 bytes
  // of the header.
  const s16 setup[5] = {1, 2, 0, 1, 2};
  std::memcpy(header + (REPLAY_SETUP_AT - REPLAY_FRAME_COUNT_AT), setup, sizeof setup);
  card_header = header;
  quit_at(1);
  PlayAway();
  EXPECT_EQ(EndCode, ENDCODE_QUIT);
  EXPECT_EQ(ReplaySetup[0], 2);
  EXPECT_EQ(ReplaySetup[2], 1);
  EXPECT_EQ(ReplaySetup[3], 2);
  EXPECT_EQ(ReplayPlayers, -1);
  EXPECT_EQ(HighlightIndex, 0);
  EXPECT_EQ(VideoInfo[0].frame_count, 1234);
  EXPECT_EQ(starts, (std::vector<std::string>{"2 1 2147483647"}));
  EXPECT_EQ(count("Db_Render"), 0);
}

TEST_F(Run, AReplayWhoseSetUpCannotBePlayedEndsTheRun) {
  IdleCountdown = 0;
  u8 header[64] = {};
  card_header = header;
  struct Case {
    s16 setup[5];
  };
  // The player count is 3, then 0; after that 11, -1 and 9 spoil the second, third and fourth
  // values in turn. The load reports success throughout, so the set-up alone ends the run, and
  // ReplayPlayers must not become -1, the mark of a loaded replay.
  const Case cases[] = {{{3, 0, 0, 0, 2}}, {{0, 0, 0, 0, 2}}, {{1, 11, 0, 0, 2}}, {{2, 0, -1, 0, 2}}, {{1, 0, 0, 9, 2}}};
  for (const Case& c : cases) {
    std::memcpy(header + (REPLAY_SETUP_AT - REPLAY_FRAME_COUNT_AT), c.setup, sizeof c.setup);
    ReplayPlayers = 0;
    PlayAway();
    EXPECT_EQ(EndCode, ENDCODE_LOAD_FAILED) << c.setup[0] << " " << c.setup[1] << " " << c.setup[2] << " " << c.setup[3];
    EXPECT_EQ(ReplayPlayers, 0);
  }
  // A replay buffer that is not there reads nothing.
  VideoInfo[0].buffer = 0;
  std::memcpy(header + (REPLAY_SETUP_AT - REPLAY_FRAME_COUNT_AT), cases[0].setup, sizeof cases[0].setup);
  header[REPLAY_SETUP_AT - REPLAY_FRAME_COUNT_AT] = 1;
  PlayAway();
  EXPECT_EQ(EndCode, ENDCODE_LOAD_FAILED);
  EXPECT_EQ(count("Db_Render"), 0);
}

// The texts the screen shows when it is flipped: those drawn into the current display buffer's
// text entry, top to bottom.
std::vector<std::string> flipped_texts;
int flips = 0;
void note_flip() {
  ++flips;
  std::vector<u32> packets;
  // The low 24 bits of a packet's first word lead to the next packet, and 0x80000000 is put back
  // to make an address of them. The list ends at 0 or 0xFFFFFF; the limit of 10000 stops one that
  // loops.
  for (u32 p = CurDispBuf->ot[TextOTLayer] & 0xFFFFFF; p && p != 0xFFFFFF && packets.size() < 10000;
       p = psx_ref<u32>(0x80000000u | p) & 0xFFFFFF)
    packets.push_back(0x80000000u | p);
  flipped_texts.clear();
  for (const text_test::ShownRow& row : text_test::shown_rows(packets, 4)) flipped_texts.push_back(row.text);
}

TEST_F(Run, ASavedReplayThatCannotBeReadWaitsForAccept) {
  setenv("ZEPT_NOGAMEPAD", "1", 1);
  // The button is held from the start, so the wait ends after a single flip. The variables are
  // removed at the end, followed by another input reset, so that later tests do not find it held.
  setenv("ZEPT_INPUT", "0:4000", 1);  // X: accept
  input_default_bindings();
  input_reset_for_tests();
  calls.watch<at::Card_Load.address, at::DrawColoredBox.address>();
  flips = 0;
  psx_test_redirect(at::Screen_FlipWithHook.address, &note_flip);
  ReplayPlayers = 1;
  buffer[REPLAY_SETUP_AT] = 5;  // five players
  Mess_LoadFont(const_cast<char*>("ingame1.fnt"), 2, 2, -1);  // resident, as the front end leaves it
  PlayAway();
  EXPECT_EQ(EndCode, ENDCODE_LOAD_FAILED);
  EXPECT_EQ(count("Card_Load"), 1);
  EXPECT_EQ(count("DrawColoredBox"), 1);
  EXPECT_EQ(flips, 1);
  EXPECT_EQ(flipped_texts, (std::vector<std::string>{"LOAD FAILED", "PRESS X TO CONTINUE"}));
  EXPECT_EQ(count("Db_Render"), 0);
  unsetenv("ZEPT_INPUT");
  unsetenv("ZEPT_NOGAMEPAD");
  input_reset_for_tests();
}

std::vector<CBody**> ai_lists;
// Pauses while the skaters, the first list of a step, are run; a second entry in ai_lists would
// show that the step went on.
void pausing_ai(CBody** list) {
  ai_lists.push_back(list);
  if (list == &SkaterList) GamePaused = 1;
}

// A skater's step that pauses the game (its pause button) ends the objects' part of the step
// there; the menus, pads and loading still run.
TEST_F(Run, ASkaterPausingTheGameEndsTheObjectsStep) {
  ai_lists.clear();
  psx_test_redirect(at::Ob_AI.address, &pausing_ai);
  calls.watch<at::Front_Update.address>();
  Game_Logic();
  EXPECT_EQ(ai_lists, (std::vector<CBody**>{&SkaterList}));
  EXPECT_EQ(count("Ob_QuickAI"), 0);
  EXPECT_EQ(count("Ob_MaybeUnSuspendOrCull"), 0);
  EXPECT_EQ(count("Front_Update"), 1);
}

// In HORSE the player whose turn it is (the second, turn 1) is served player 1's control record
// while the menus look at the pads; the records are put back after.
TEST_F(Run, TheHorsePlayerWhoseTurnItIsHasPlayerOnesControls) {
  static u8 seen_first;
  // The otherwise unused byte marks the records, 1 and 2, so its value tells which of them stands
  // in Controls[0] during the step.
  on_step = [] { seen_first = Controls[0].unused320[0]; };
  Controls[0].unused320[0] = 1;
  Controls[1].unused320[0] = 2;
  struct Case {
    s32 mode, turn;
    u8 seen;
  } cases[] = {{GAMEMODE_HORSE, 1, 2}, {GAMEMODE_HORSE, 0, 1}, {GAMEMODE_CAREER, 1, 1}};
  for (const Case& c : cases) {
    GameMode = c.mode;
    HorseTurn = c.turn;
    seen_first = 0;
    // Two calls contain one logic step whatever the tick's parity, so on_step runs once for each
    // case.
    Game_Logic();
    Game_Logic();
    EXPECT_EQ(seen_first, c.seen) << c.mode << " " << c.turn;
    EXPECT_EQ(Controls[0].unused320[0], 1);
    EXPECT_EQ(Controls[1].unused320[0], 2);
  }
}

TEST_F(Run, LogicRunsAtHalfTheCallRate) {
  calls.watch<at::Front_Update.address>();
  for (int call = 0; call < 6; ++call) Game_Logic();
  EXPECT_EQ(LogicSteps, 3);
  EXPECT_EQ(LogicTick, 6);
  EXPECT_EQ(count("Front_Update"), 3);
  EXPECT_EQ(count("Ob_AI"), 3 * 3) << "skaters, power-ups and baddies, once per step";
}

}  // namespace
