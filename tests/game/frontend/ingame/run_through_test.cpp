// The in-game menus in the engine's runs of a level, driven by a pad script through the pad
// reading of each frame: START and Retry restart the run (end code 7); in the next run START and
// End Run end it, the results and the end-of-run menu follow, and Level Select leaves the level
// for the level select (return screen 1, end code 8) after the fade. The menu code of every
// logic step is traced.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/engine/game/players.h"
#include "game/engine/utils/utils.h"
#include "game/play/replay/replay.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/clock/vblank_clock.h"
#include "tests/game/engine/game/game_test.h"
#include "tests/game/frontend/ingame/ingame_test.h"

using namespace ingame_test;

namespace {

// The menu code of each logic step, with the vertical blank it changed at.
std::vector<std::pair<u32, s32>> codes;
u32 give_up_at = 0;
void traced_front_update() {
  Front_Update();
  if (vblank_count() > give_up_at) EndCode = 99;  // the script went wrong: no endless run
  if (codes.empty() || codes.back().second != PausedStatus) codes.push_back({vblank_count(), PausedStatus});
}

class InGameRuns : public InGame {
 protected:
  void SetUp() override {
    InGame::SetUp();
    setenv("ZEPT_DETERMINISTIC", "1", 1);
    setenv("ZEPT_FAST", "1", 1);
    vblank_clock_reset();
    at::VSyncCallback(psx_addr(reinterpret_cast<void*>(&MyVSync)));
    level_display();
    use_test_objects();
    // The stand-in skater and camera have no classes of their own: the object passes skip them.
    psx_test_redirect(at::Ob_AI.address, +[](CBody**) {});
    psx_test_redirect(at::Ob_QuickAI.address, +[](CBody**) {});
    psx_test_redirect(at::Ob_MaybeUnSuspendOrCull.address, +[] {});
    psx_test_redirect(at::Ob_ClearInputFlags.address, +[](CBody*) {});
    psx_test_redirect(at::CBody_IsDead.address, +[](CBody*) -> s32 { return 0; });
    serve_test_fonts();
    GameMode = GAMEMODE_SINGLE_SESSION;
    IdleCountdown = 1600;
    Game_CreatePlayers();
    VideoInfo[0].buffer = psx_addr(test_object_new(REPLAY_BUFFER_SIZE));
    VideoInfo[0].stream = VideoInfo[0].buffer + REPLAY_STREAM_AT;
    // A scoreless run makes no high score.
    for (SHighScoreEntry& e : CareerData.high_scores[LevelIndex]) e.score = 100;
    Front_CreateMenus();
    codes.clear();
    psx_test_redirect(at::Front_Update.address, &traced_front_update);
  }
  void TearDown() override {
    for (const char* name : {"ZEPT_DETERMINISTIC", "ZEPT_FAST", "ZEPT_INPUT"}) unsetenv(name);
    vblank_clock_reset();
    input_reset_for_tests();
    InGame::TearDown();
  }
};

constexpr u32 kStart = 0x0008, kDown = 0x0040, kCross = 0x4000;

TEST_F(InGameRuns, RetryRestartsTheRunAndLevelSelectLeavesAfterTheResults) {
  // Each press held for four blanks.
  std::vector<std::pair<u32, u32>> pad;
  for (auto [at, word] : std::vector<std::pair<u32, u32>>{{40, kStart},  {80, kDown},   {120, kCross},  // Retry
                                                          {240, kStart}, {280, kDown},  {300, kDown},
                                                          {320, kDown},  {360, kCross},                  // End Run
                                                          {520, kCross},                                  // results
                                                          {640, kDown},  {680, kCross}}) {               // Level Select
    pad.push_back({at, word});
    pad.push_back({at + 4, 0});
  }
  script(pad);
  const u32 start = vblank_count();
  give_up_at = start + 3000;
  std::vector<s32> end_codes;
  do {
    PlayAway();
    end_codes.push_back(EndCode);
  } while (EndCode == ENDCODE_TWEAKJUMP && end_codes.size() < 4);
  EXPECT_EQ(end_codes, (std::vector<s32>{ENDCODE_TWEAKJUMP, ENDCODE_QUIT}));
  EXPECT_EQ(ReturnScreen, 1);
  EXPECT_EQ(GamePaused, 0);
  // blank:code. The pause at 40 and Retry at 120 (the run ends: 7); the second run's pause at 240,
  // End Run at 360 and its results on the next step; the results' cross at 520 gives the end-of-run
  // menu, its Level Select at 680 the fade of 16 steps (two blanks each) and the level is left.
  std::string trace;
  for (auto [at, code] : codes) trace += std::to_string(at - start) + ":" + std::to_string(code) + " ";
  EXPECT_EQ(trace, "1:0 41:1 121:0 240:1 360:0 362:13 520:14 680:8 712:0 ");
}

}  // namespace
