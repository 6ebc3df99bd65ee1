// The disc's demo run, recorded by the game's own recorder, is played by the game's own player on
// the synthetic skater over the synthetic level: every record gives back the script's whole-unit
// position, angles (as the recorder took them from the skater's matrix), state, animation and frame, and after the last record the replay stops and
// asks for the video screen. The demo replay image holds that stream where a replay buffer
// keeps it, and the flip as its highlight, which plays the flip.
#include <gtest/gtest.h>

#include <cstring>

#include "game/frontend/card/card.h"
#include "game/play/replay/replay.h"
#include "tests/game/play/skater/skater_fixture.h"
#include "tools/make_replay_image/demo_run.h"
#include "tools/make_replay_image/replay_image_writer.h"

namespace skater_test {
namespace {

s32 screens = 0;
void count_screen() { ++screens; }

class DemoRun : public SkaterTest {
 protected:
  void SetUp() override {
    level_trigger = "LEVEL1_T";
    SkaterTest::SetUp();
    saved_screen_ = video_hook_switch_on_video_screen;
    video_hook_switch_on_video_screen = &count_screen;
    screens = 0;
    for (SVideoInfo& v : VideoInfo) v = {};
    at::Video_InitOnce();
  }
  void TearDown() override {
    video_hook_switch_on_video_screen = saved_screen_;
    SkaterTest::TearDown();
  }
  video_hook_switch_on_video_screen_fn saved_screen_ = nullptr;
};

TEST_F(DemoRun, BothRunsPlayBackAsScripted) {
  CRindo* skater = make_skater();
  for (s32 variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    const std::vector<DemoFrame> script = demo_run_script(variant);
    const u32 buffer = VideoInfo[0].buffer;
    const DemoStream run = demo_run_record(variant);
    ASSERT_EQ(run.frames, static_cast<s32>(script.size()));
    ASSERT_FALSE(run.bytes.empty());
    EXPECT_EQ(SkaterList, skater) << "the recorder gives the skater list back";
    EXPECT_EQ(VideoInfo[0].buffer, buffer) << "and player 1's buffer";

    // The disc's image of the run, loaded as the attract demo loads it.
    const std::string image = replay_demo_file(variant == 0 ? 'A' : 'B');
    ASSERT_EQ(image.size(), REPLAY_IMAGE_BYTES);
    ASSERT_EQ(image.compare(REPLAY_STREAM_AT, run.bytes.size(), std::string(run.bytes.begin(), run.bytes.end())), 0);
    std::memcpy(psx_ptr<u8>(buffer), image.data(), image.size());
    s32 frames = 0;
    std::memcpy(&frames, image.data() + 512, 4);
    EXPECT_EQ(frames, run.frames);
    VideoInfo[0].frame_count = frames;

    screens = 0;
    GameClock = 1000;
    Video_Start(skater, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
    for (std::size_t n = 0; n < script.size(); ++n) {
      GameClock += 2;
      Video_Playback(skater);
      const DemoFrame& f = script[n];
      // The angles the recorder took from the skater's matrix.
      MATRIX m;
      demo_frame_matrix(f, &m);
      SVECTOR a;
      Matrix2Euler(&m, &a);
      const CVector& p = item_position(skater);
      const SVideoInfo& info = VideoInfo[0];
      ASSERT_EQ((std::vector<s32>{p.x >> 12, p.y >> 12, p.z >> 12, info.angles[0], info.angles[1], info.angles[2],
                                  skater->physics_state, s32(skater->anim), skater->frame}),
                (std::vector<s32>{f.x, f.y, f.z, a.vx, a.vy, a.vz, f.state, s32(f.anim), f.frame}))
          << "record " << n + 1;
    }
    EXPECT_EQ(VideoInfo[0].mode, VIDEO_PLAYBACK);
    EXPECT_EQ(screens, 0);
    Video_Playback(skater);
    EXPECT_EQ(VideoInfo[0].mode, 0) << "the replay ends after its last record";
    EXPECT_EQ(screens, 1);

    // One highlight, the flip: from 15 frames before the take-off to 8 after the landing.
    s32 takeoff = 0, landing = 0;
    while (script[takeoff].state != STATE_AIR) ++takeoff;
    for (landing = takeoff; script[landing].state == STATE_AIR;) ++landing;
    const SHighlight* h = VideoInfo[0].highlights;
    std::memcpy(VideoInfo[0].highlights, image.data() + 516, sizeof VideoInfo[0].highlights);
    EXPECT_EQ(h[0].first, takeoff - 15);
    EXPECT_EQ(h[0].last, landing + 8);
    EXPECT_GT(h[0].score, 100);
    EXPECT_EQ(h[1].score, 0);
    // It plays the flip and ends on the ground.
    HighlightIndex = 1;
    VideoInfo[0].highlight = 1;
    Video_Start(skater, VIDEO_PLAYBACK, h[0].first, h[0].last);
    Video_SyncObsIfNeeded();
    bool flipped = false;
    for (s32 n = h[0].first; n <= h[0].last; ++n) {
      GameClock += 2;
      Video_Playback(skater);
      flipped = flipped || skater->anim == script[takeoff + 3].anim;
    }
    EXPECT_TRUE(flipped);
    EXPECT_EQ(skater->physics_state, STATE_GROUND);
    HighlightIndex = 0;
  }
}

}  // namespace
}  // namespace skater_test
