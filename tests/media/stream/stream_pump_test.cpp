// The CD stream pump over movies of the test encoder mounted on the virtual drive: its pace at
// both speeds, its XA audio in the sound processor's stream ring, its video in the St ring.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/cd/cd_drive.h"
#include "media/spu/spu.h"
#include "media/spu/spu_state.h"
#include "media/stream/stream_pump.h"
#include "media/stream/stream_ring.h"
#include "media/xa/xa_decode.h"
#include "media/filmplay/film_playback.h"
#include "runtime/clock/tick_steps.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/run_program.h"
#include "tools/str_encode/str_movie.h"

namespace {

constexpr u32 kRing = 0x80100000, kRingSectors = 128;
const u32 kOut = 0x801f0000;

class StreamPumpTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("ZEPT_DISC", "/nonexistent/zept1.bin", 1);
    cd_set_no_disc(true);  // nothing outside the mounts can be read
    cd_mounts_reset();
    cd_drive = CdDriveState{};
    spu_state_reset();
    xa_reset();
    psx_test_clear(kRing, kRingSectors * 2048);
    StSetRing(kRing, kRingSectors);
  }
  void TearDown() override {
    StUnSetRing();
    cd_drive = CdDriveState{};
  }

  // Mounts a movie of the encoder and starts the stream at its first sector.
  u32 start_movie(const StrMovieOptions& o, u8 mode, std::vector<uint8_t>* bytes = nullptr) {
    const std::string path = test_temp_dir("movie") + "/movie.str";
    std::vector<uint8_t> file = str_write_movie(o);
    EXPECT_TRUE(str_write_file(path, file));
    u32 first = 0, sectors = 0;
    EXPECT_TRUE(cd_mount_file(path.c_str(), &first, &sectors));
    EXPECT_EQ(sectors, file.size() / 2352);
    cd_drive.lba = first;
    cd_stream_start(mode, "test");
    if (bytes) *bytes = std::move(file);
    return first;
  }
};

TEST_F(StreamPumpTest, SectorsPerTickAtBothSpeeds) {
  StrMovieOptions o;
  o.frames = 200;  // a sector each: more than 150 sectors
  o.audio_every = 0;
  struct Case {
    u8 mode;
    std::vector<u32> first_ticks;
    u32 per_second;
  } cases[] = {{0x00, {1, 1, 1, 2, 1, 1, 1, 2}, 75}, {CD_MODE_DOUBLE, {2, 3, 2, 3}, 150}};
  for (const Case& c : cases) {
    SetUp();
    const u32 first = start_movie(o, c.mode);
    u32 lba = first;
    for (u32 step : c.first_ticks) {
      cd_stream_pump();
      EXPECT_EQ(cd_drive.lba - lba, step) << "mode " << int(c.mode);
      lba = cd_drive.lba;
    }
    cd_drive.lba = first;
    cd_stream_start(c.mode, "test");
    for (int i = 0; i < 60; ++i) cd_stream_pump();
    EXPECT_EQ(cd_drive.lba - first, c.per_second);
    EXPECT_TRUE(cd_drive.streaming);
  }
}

TEST_F(StreamPumpTest, AudioReachesTheStreamRingAndVideoTheFrameRing) {
  StrMovieOptions o;
  o.frames = 6;
  o.audio_every = 4;
  std::vector<uint8_t> file;
  start_movie(o, CD_MODE_DOUBLE | CD_MODE_XA, &file);
  const u32 sectors = static_cast<u32>(file.size() / 2352);

  // What the XA decoder makes of the file's audio sectors, in order.
  std::vector<s16> expect;
  int expect_rate = 0;
  s16 buffer[XA_MAX_FRAMES * 2];
  for (u32 s = 0; s < sectors; ++s) {
    const int n = xa_decode_sector(&file[s * 2352], buffer, &expect_rate);
    expect.insert(expect.end(), buffer, buffer + n * 2);
  }
  xa_reset();
  ASSERT_GT(expect.size(), 0u);

  int frames = 0;
  u32 last_frame = 0;
  for (int tick = 0; tick < 200 && cd_drive.streaming; ++tick) {
    cd_stream_pump();
    while (StGetNext(kOut, kOut + 4) == 0) {
      const u32 data = psx_ref<u32>(kOut);
      last_frame = psx_ref<u32>(data - 32 + 8);
      StFreeRing(data);
      ++frames;
    }
  }
  EXPECT_FALSE(cd_drive.streaming);  // past the movie: the read failed and the stream stopped
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(last_frame, 6u);
  EXPECT_EQ(cd_stream_busy(), 0);
  ASSERT_EQ(static_cast<size_t>(spu_stream_queued()) * 2, expect.size());
  EXPECT_EQ(spu.ring.rate, expect_rate);
  for (size_t i = 0; i < expect.size() / 2; ++i) {
    const u32 at = (spu.ring.read + static_cast<u32>(i)) % SPU_STREAM_FRAMES;
    ASSERT_EQ(spu.ring.frames[at][0], expect[i * 2]) << i;
    ASSERT_EQ(spu.ring.frames[at][1], expect[i * 2 + 1]) << i;
  }
}

TEST_F(StreamPumpTest, MaskDropsVideoButAudioPlays) {
  StrMovieOptions o;
  o.frames = 4;
  o.audio_every = 4;
  start_movie(o, CD_MODE_DOUBLE | CD_MODE_XA);
  StSetMask(1, 0, 0xffffffff);
  for (int tick = 0; tick < 100 && cd_drive.streaming; ++tick) cd_stream_pump();
  EXPECT_EQ(StGetNext(kOut, kOut + 4), 1u);
  EXPECT_GT(spu_stream_queued(), 0);
  // Without the XA flag the audio sectors are passed over.
  spu_state_reset();
  StSetMask(0, 0, 0);
  start_movie(o, CD_MODE_DOUBLE);
  for (int tick = 0; tick < 100 && cd_drive.streaming; ++tick) cd_stream_pump();
  EXPECT_EQ(spu_stream_queued(), 0);
  EXPECT_EQ(StGetNext(kOut, kOut + 4), 0u);
}

TEST_F(StreamPumpTest, ANotStreamingDriveIsLeftAlone) {
  StrMovieOptions o;
  const u32 first = start_movie(o, CD_MODE_DOUBLE);
  cd_stream_stop();
  for (int i = 0; i < 10; ++i) cd_stream_pump();
  EXPECT_EQ(cd_drive.lba, first);
  EXPECT_EQ(cd_stream_busy(), 0);
}

}  // namespace

namespace {
TEST(StreamPumpTick, TheTickRunsThePumpAndFilmPlaybackAsksItIfBusy) {
  EXPECT_EQ(tick_cd_stream, &cd_stream_pump);
  EXPECT_EQ(movie_stream_busy, &cd_stream_busy);
}
}  // namespace
