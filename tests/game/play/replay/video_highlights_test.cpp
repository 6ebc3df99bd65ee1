// Highlights and playback control: the best five tricks with their frame ranges, the merge in
// time order, the save header of each player, the highlight's start reached by advancing the
// world, and pausing and stepping from the pad.
#include "game/engine/pad/pad.h"
#include "tests/game/play/replay/replay_world.h"

namespace {

using namespace replay_test;

class VideoHighlights : public ReplayWorld {
 protected:
  // A trick from frame `start` to `end` of the recording that rose `height` units.
  static void trick(CRindo* s, s32 start, s32 end, s32 height, s32 bonus) {
    VideoInfo[0].frame_count = start;
    item_position(s).y = 0;
    Video_HighlightStart(s);
    VideoInfo[0].frame_count = end;
    item_position(s).y = -height * unit;
    Video_HighlightEnd(s, bonus);
  }
  static std::vector<std::array<s32, 3>> slots(int player = 0) {
    std::vector<std::array<s32, 3>> r;
    for (const SHighlight& h : VideoInfo[player].highlights) r.push_back({h.first, h.last, h.score});
    return r;
  }
};

using Slots = std::vector<std::array<s32, 3>>;

}  // namespace

TEST_F(VideoHighlights, TheBestFiveTricksWithTheirRanges) {
  CRindo* s = make_skater();
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  // Scores: the height's units / 2 (>> 13 of 20.12) plus the bonus, or units x 2 without one.
  trick(s, 100, 120, 20, 50);   // 60
  trick(s, 200, 230, 40, 0);    // 80
  trick(s, 300, 310, 10, 55);   // 60: after the equal earlier one
  trick(s, 10, 40, 0, 5);       // 5, starts in the first 15 frames
  trick(s, 400, 420, 0, -90);   // a bail: 90, 30 frames after its end
  trick(s, 500, 510, 0, 1);     // 1: the weakest of six
  EXPECT_EQ(slots(), (Slots{{{385, 450, 90}}, {{185, 238, 80}}, {{85, 128, 60}}, {{285, 318, 60}}, {{0, 48, 5}}}));
  // Holding a start: a second start inside a trick changes nothing.
  VideoInfo[0].frame_count = 700;
  Video_HighlightStart(s);
  VideoInfo[0].frame_count = 720;
  Video_HighlightStart(s);
  Video_HighlightEnd(s, 1000);
  EXPECT_EQ(slots()[0], (std::array<s32, 3>{685, 728, 1000}));
  EXPECT_EQ(VideoHighlightStart, 685);
  EXPECT_EQ(VideoHighlightEnd, 728);

  // The end is capped at 3599: a bail ending at 3595 keeps 3599, not 3625; a trick that starts
  // past the cap is not kept at all.
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  trick(s, 3500, 3595, 0, -10);
  trick(s, 3620, 3640, 0, 20);
  EXPECT_EQ(slots()[0], (std::array<s32, 3>{3485, 3599, 10}));
  for (int i = 1; i < 5; ++i) EXPECT_EQ(slots()[i][2], 0) << i;
}

TEST_F(VideoHighlights, SortAndMergeInTimeOrder) {
  SVideoInfo& info = VideoInfo[0];
  info.frame_count = 1000;
  struct Case {
    Slots before, after;
  };
  const Case cases[] = {
      // Ten frames apart: merged, scores summed; the same start: not merged.
      {{{{500, 600, 7}}, {{100, 200, 5}}, {{210, 300, 3}}, {{500, 550, 2}}, {{0, 0, 0}}},
       {{{100, 300, 8}}, {{500, 600, 7}}, {{500, 550, 2}}, {{0, 0, 0}}, {{0, 0, 0}}}},
      // Ends past the recording are cut to its last frame; a chain merges from the back.
      {{{{900, 1200, 1}}, {{880, 890, 2}}, {{860, 870, 4}}, {{0, 0, 0}}, {{10, 20, 8}}},
       {{{10, 20, 8}}, {{860, 999, 7}}, {{0, 0, 0}}, {{0, 0, 0}}, {{0, 0, 0}}}},
      // Fifteen frames after the end still merges; sixteen does not.
      {{{{616, 700, 2}}, {{100, 200, 5}}, {{215, 300, 3}}, {{500, 600, 7}}, {{0, 0, 0}}},
       {{{100, 300, 8}}, {{500, 600, 7}}, {{616, 700, 2}}, {{0, 0, 0}}, {{0, 0, 0}}}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 5; ++i)
      info.highlights[i] = {s16(c.before[i][0]), s16(c.before[i][1]), c.before[i][2]};
    Video_SortAndMerge();
    EXPECT_EQ(slots(), c.after);
  }
}

TEST_F(VideoHighlights, HeaderOfEachPlayer) {
  CRindo* second = make_skater();
  CRindo* first = make_skater();  // the head of the skater list: player 1's
  first->roster_row = 3;
  second->roster_row = 7;
  LevelIndex = 4;
  GameMode = 5;
  VideoInfo[0].frame_count = 111;
  VideoInfo[1].frame_count = 222;
  VideoInfo[1].highlights[2] = {10, 20, 30};
  u8 bytes[64];
  for (int player = 0; player < 2; ++player) {
    std::memset(bytes, 0xAB, sizeof bytes);
    auto* head = reinterpret_cast<SVideoHead*>(bytes);
    Video_SetHeader(head, player);
    EXPECT_EQ(head->frame_count, player ? 222 : 111);
    EXPECT_EQ(head->players, 2);
    EXPECT_EQ(head->skater, player ? 7 : 3);
    EXPECT_EQ(head->other_skater, player ? 3 : 7);
    EXPECT_EQ(head->level, 4);
    EXPECT_EQ(head->game_mode, 5);
    EXPECT_EQ(head->checksum, 0);
    EXPECT_EQ(head->highlights[2].score, player ? 30 : 0);
    EXPECT_EQ(bytes[56], 0xAB);  // the career byte after the header is the save code's
  }
}

// Starting a highlight advances the world unseen to its first frame: the skater stands where
// the recording had it one frame before.
TEST_F(VideoHighlights, AHighlightStartsWhereTheRecordingWas) {
  CRindo* s = make_skater();
  Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  for (s32 f = 1; f <= 60; ++f) {
    item_position(s) = {f * unit, 0, 0};
    record(s);
  }
  Video_Stop(s);
  VideoInfo[0].highlights[0] = {20, 29, 5};
  VideoInfo[0].highlights[1] = {41, 50, 5};
  HighlightIndex = VideoInfo[0].highlight = 1;
  Video_Start(s, VIDEO_PLAYBACK, 20, 29);
  Video_SyncObsIfNeeded();
  EXPECT_EQ(item_position(s).x, 19 * unit);
  std::vector<s32> xs;
  for (int f = 0; f < 21 && VideoInfo[0].mode == VIDEO_PLAYBACK; ++f) {
    GameClock += 2;
    Video_Playback(s);
    xs.push_back(item_position(s).x >> 12);
  }
  // 20..29; the step to the second highlight advances 41 - 2 - 29 = 10 frames, to 39, and its
  // ten frames follow from 40: the game starts a later highlight one frame early.
  const std::vector<s32> want = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
  EXPECT_EQ(xs, want);
  EXPECT_EQ(HighlightIndex, 2);
}

TEST_F(VideoHighlights, PauseAndStepFromThePad) {
  VideoInfo[0].mode = VIDEO_PLAYBACK;
  IdleCountdown = 1600;
  NumPlayers = 1;
  auto frame = [](s32 held_button = -1) {
    for (SControl& c : Controls)
      for (SButton& b : c.button) b.held = 0;
    if (held_button >= 0) Controls[0].button[held_button].held = 1;
    Video_HandleStepping();
    return InMenu == 0;  // the logic step runs
  };
  Controls[0].button[PAD_FLIP].pressed = 1;
  frame();
  EXPECT_EQ(VideoInfo[0].paused, 1);
  EXPECT_EQ(VideoStepping, 1);
  EXPECT_EQ(InMenu, 1);
  EXPECT_EQ(Controls[0].button[PAD_FLIP].pressed, 0);
  struct Case {
    s32 button;
    std::vector<bool> runs;
  };
  for (const Case& c : {Case{PAD_GRAB, {true, false, false, false, false, false, false, true, false}},
                        Case{PAD_GRIND, {true, false, true, false, true}}, Case{-1, {false, false, false}}}) {
    frame();  // released: the counter starts again
    std::vector<bool> runs;
    for (std::size_t i = 0; i < c.runs.size(); ++i) runs.push_back(frame(c.button));
    EXPECT_EQ(runs, c.runs) << c.button;
  }
  // The second pad steps only in a two-player game; button 1 unpauses.
  Controls[1].button[PAD_FLIP].pressed = 1;
  frame();
  EXPECT_EQ(VideoInfo[0].paused, 1);
  NumPlayers = 2;
  frame();
  EXPECT_EQ(VideoInfo[0].paused, 0);
  EXPECT_EQ(VideoStepping, 0);
  EXPECT_EQ(InMenu, 0);
  // Behind the competition screens nothing steps.
  PausedStatus = 21;
  Controls[0].button[PAD_FLIP].pressed = 1;
  frame();
  EXPECT_EQ(VideoInfo[0].paused, 0);
}

TEST_F(VideoHighlights, TheAttractDemoLeavesOnAnyListedButton) {
  IdleCountdown = 0;
  for (int b = 0; b < PAD_BUTTONS; ++b) {
    std::memset(&Controls[0], 0, sizeof(SControl) * 2);
    Controls[1].button[b].pressed = 1;
    Video_HandleStepping();
    const bool listed = b <= 2 || (b >= 4 && b <= 11) || b == 15;
    EXPECT_EQ(Controls[1].button[PAD_OLLIE].pressed, listed || b == PAD_OLLIE) << b;
    EXPECT_EQ(Controls[0].button[PAD_OLLIE].pressed, 0) << b;
  }
}
