// CD audio: the stream's volume scaled and capped, and the CD mix by the distance to a screen.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/sound/sound.h"
#include "media/playlist/stream_words.h"
#include "media/spu/spu_state.h"
#include "tests/game/engine/engine_test.h"

namespace {

// Checks the CD music volume sums against an emptied sound processor state and a zeroed first
// camera, so the listener sits at the origin. One test passes volumes straight to
// Redbook_ScaleVolume under different StreamVolume settings. Another moves a screen along x and
// reads back the four matrix cells Redbook_SetSpatialVolume leaves in spu. The last checks a
// stored flag.
class Redbook : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    spu_state_reset();
    CurViewport = 0;
    std::memset(&SCameras[0], 0, sizeof(SCamera));
  }
  static std::array<s32, 4> mix_at(s32 units) {
    // Positions carry 12 fractional bits, hence the shift from whole units.
    const CVector screen{units << 12, 0, 0};
    Redbook_SetSpatialVolume(&screen);
    return {spu.cd_matrix[0], spu.cd_matrix[1], spu.cd_matrix[2], spu.cd_matrix[3]};
  }
};

TEST_F(Redbook, TheStreamVolumeScalesTheMusicUpToTheCap) {
  struct Case {
    s32 volume;
    u32 stream;
    s32 scaled;
  };
  // A stream volume of 128 is unity: 64 halves 16380 to 8190, while 255 would give about 32631 and
  // is cut to 0x3fff. Negative volumes keep their sign.
  for (const Case& c : {Case{16380, 128, 16380}, Case{16380, 255, 0x3fff}, Case{16380, 64, 8190}, Case{0, 255, 0},
                        Case{-1000, 128, -1000}}) {
    StreamVolume = c.stream;
    EXPECT_EQ(Redbook_ScaleVolume(c.volume), c.scaled) << c.volume << " x " << c.stream;
  }
}

TEST_F(Redbook, TheMixFollowsTheDistanceToTheScreen) {
  StreamVolume = 128;
  EXPECT_EQ(GMusicVolume, 16380);  // the game's data
  EXPECT_EQ((mix_at(0x5000)), (std::array<s32, 4>{191, 191, 0, 0}));  // beyond 0x4000 units
  EXPECT_EQ((mix_at(0)), (std::array<s32, 4>{254, 254, 0, 0}));       // at the listener
  EXPECT_EQ((mix_at(1024)), (std::array<s32, 4>{254, 254, 0, 0}));    // within 1024
  const std::array<s32, 4> between = mix_at(8000);
  EXPECT_GT(between[0], 191);
  EXPECT_LT(between[0], 254);
  GMusicVolume = 0;
  EXPECT_EQ((mix_at(0)), (std::array<s32, 4>{0, 0, 0, 0}));
}

TEST_F(Redbook, TheAllowedWordIsKept) {
  EXPECT_EQ(CdAudioAllowed, 1u);
  Redbook_XAAllow(0);
  EXPECT_EQ(CdAudioAllowed, 0u);
}

}  // namespace
