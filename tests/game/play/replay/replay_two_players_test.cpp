// A graffiti round of two skaters on the skate park, recorded and played back. Player 2's
// skater, made last, heads the skater list. Each player tags and steals the park's trick
// objects and crosses the environment's trigger face, whose command point plays sound 99: on
// the way over and straight back, and once more after a frame away from it. Playback gives every
// tag to the player who made it, drawn in that player's colour, with no tally changed, and fires
// the command point as live play does: once for each player's arrival, not again while that
// player's path still touches it.
#include <map>

#include "game/play/rails/rails.h"
#include "game/play/replay/replay.h"
#include "tests/game/play/skater/skater_fixture.h"

namespace skater_test {
namespace {

constexpr s32 kFrames = 24;
constexpr char kPointSound[] = "SFX_PlayX(99,8192,0)";

void no_video_screen() {}

// Where each skater is after a frame of the round (x in whole units; the face stands at x 150):
// player 1 goes over the face at frame 5 and straight back at 6, and over it again at 15;
// player 2 goes over at 10 and back at 11.
s32 x_of(int player, s32 frame) {
  if (player == 1) return frame < 5 ? 100 : frame == 5 || frame >= 15 ? 160 : 140;
  return frame < 10 ? 100 : frame == 10 ? 160 : 140;
}

// The tags of the round: the frame, the player, the object (0 the crate, 1 the ramp), the score.
struct Tag {
  s32 frame;
  int player, object;
  s32 score;
};
constexpr Tag kTags[] = {{3, 1, 0, 500}, {8, 2, 1, 600}, {12, 2, 0, 700}, {17, 1, 1, 800}};

class TwoPlayerReplay : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    NumPlayers = 2;
    GameMode = GAMEMODE_GRAFFITI;
    PowerUpList = nullptr;
    HighlightIndex = 0;
    VideoMuted = 0;
    PausedStatus = 0;
    GameClock = 100;
    for (SVideoInfo& v : VideoInfo) v = {};
    at::Video_InitOnce();
    saved_screen_ = video_hook_switch_on_video_screen;
    video_hook_switch_on_video_screen = &no_video_screen;
    p1_ = make_skater(0);
    p2_ = make_skater(1);
    p1_->partner = p2_;
    p2_->partner = p1_;
    for (CRindo* s : {p1_, p2_}) face(s, 1024);
    place(p1_, {100, -38, -150}, STATE_GROUND);
    place(p2_, {100, -38, -100}, STATE_GROUND);
    TrickObList = nullptr;
    LastTagOwner = LastTagScore = 0;
    const char* models[2] = {"zenvacrate", "zenvaramp"};
    for (int i = 0; i < 2; ++i) {
      const u32 checksum = psx_region::checksum_of(models[i]);
      items_[i] = Spool_FindEnviroItem(checksum);
      ASSERT_NE(items_[i], nullptr) << models[i];
      objects_[i] = static_cast<CTrickOb*>(at::Mem_NewX(sizeof(CTrickOb), 1, 1));
      CTrickOb_CTrickOb(objects_[i], u16(TrigNodeCount - 1));  // a node without links
      objects_[i]->checksum = checksum;
    }
  }
  void TearDown() override {
    TrickOb_DeleteAllAtCleanup();
    video_hook_switch_on_video_screen = saved_screen_;
    SkaterTest::TearDown();
  }
  CRindo* skater(int player) const { return player == 1 ? p1_ : p2_; }
  // The owners of the two objects, as a text ("1 0": the crate player 1's, the ramp nobody's).
  std::string owners() const {
    return std::to_string(objects_[0]->owner) + " " + std::to_string(objects_[1]->owner);
  }

  CRindo* p1_ = nullptr;
  CRindo* p2_ = nullptr;
  Item* items_[2] = {};
  CTrickOb* objects_[2] = {};
  video_hook_switch_on_video_screen_fn saved_screen_ = nullptr;
};

TEST_F(TwoPlayerReplay, EachTagAndCommandPointIsPlayedBackForItsOwnPlayer) {
  ASSERT_EQ(SkaterList, p2_) << "player 2's skater heads the list";
  ASSERT_EQ(next_body(SkaterList), p1_);

  // The round, recorded: each logic frame each skater records where it is (in list order, as
  // the skaters' AI runs), then moves and tags.
  for (CRindo* s : {p2_, p1_}) Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  std::map<s32, std::string> live_owners;
  for (s32 frame = 0; frame < kFrames; ++frame) {
    GameClock += 2;
    for (CRindo* s : {p2_, p1_}) {
      Video_Record(s);
      const int player = s == p1_ ? 1 : 2;
      item_position(s).x = x_of(player, frame) * unit;
      for (const Tag& t : kTags)
        if (t.frame == frame && t.player == player) {
          EXPECT_EQ(TrickOb_Hit(items_[t.object], s, t.score), 3);
        }
    }
    live_owners[frame] = owners();
  }
  for (CRindo* s : {p2_, p1_}) Video_Stop(s);
  ASSERT_EQ(live_owners[kFrames - 1], "2 1") << "player 2 stole the crate and player 1 the ramp";
  const s32 tallies[2] = {p1_->graffiti_count, p2_->graffiti_count};
  EXPECT_EQ(tallies[0], 1);
  EXPECT_EQ(tallies[1], 1);

  // The level as a replay starts it: nothing tagged.
  for (CTrickOb* t : objects_) {
    t->tagged = t->owner = 0;
    t->item = nullptr;
  }
  for (Item* i : items_) i->colour = 0x808080;
  LastTagOwner = 0;
  for (CRindo* s : {p2_, p1_}) Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
  std::vector<s32> fired;
  for (s32 frame = 0; frame < kFrames; ++frame) {
    hook_log().clear();
    GameClock += 2;
    step();
    for (s32 n = count_logged(kPointSound); n > 0; --n) fired.push_back(frame);
    // A tag made in a frame is in its skater's next record: played a frame later.
    if (frame >= 1) {
      EXPECT_EQ(owners(), live_owners[frame - 1]) << "playback frame " << frame;
    }
  }
  // Each record is played a frame after it was taken: player 1 arrives at 5, player 2 at 10
  // (each back over the face the next frame), player 1 again at 15.
  EXPECT_EQ(fired, (std::vector<s32>{6, 11, 16}));

  EXPECT_EQ(p1_->graffiti_count, tallies[0]) << "playback counts no tag";
  EXPECT_EQ(p2_->graffiti_count, tallies[1]);
  TrickOb_Update();
  const u8* crate = reinterpret_cast<const u8*>(&items_[0]->colour);
  const u8* ramp = reinterpret_cast<const u8*>(&items_[1]->colour);
  EXPECT_GE(crate[0], 64) << "the crate in player 2's red";
  EXPECT_EQ(crate[2], 0x20);
  EXPECT_GE(ramp[2], 64) << "the ramp in player 1's blue";
  EXPECT_EQ(ramp[0], 0x20);
}

}  // namespace
}  // namespace skater_test
