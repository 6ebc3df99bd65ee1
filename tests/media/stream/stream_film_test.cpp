// The stream pump over a film mount (.sfd packed by tools/sfd_mux from streams ffmpeg encoded):
// the film's audio is fed from its reader in bounded chunks, the position follows the reader,
// the end of its audio ends the stream, and a restart earlier in the film seeks the reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "media/cd/cd_drive.h"
#include "media/playlist/stream_words.h"
#include "media/spu/spu.h"
#include "media/spu/spu_state.h"
#include "media/stream/stream_pump.h"
#include "tests/media/mpeg/ffmpeg_tool.h"
#include "tests/support/run_program.h"

namespace {

std::string make_film(const std::string& dir) {
  const std::string video = dir + "/v.m1v", audio = dir + "/a.adx", film = dir + "/song.sfd";
  EXPECT_TRUE(encode_test_film({96, 64, 20, 10, 0, 6, "testsrc2", "", ""}, video));
  EXPECT_TRUE(run_ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=32000:duration=2", "-ac", "2", "-c:a",
                          "adpcm_adx", "-f", "adx", audio}));
  const ProgramRun run = run_program({tool_program("sfd_mux"), video, audio, film});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  return film;
}

TEST(StreamFilm, AudioIsFedFromTheReaderUntilItEnds) {
  setenv("ZEPT_DISC", "/nonexistent/zept1.bin", 1);
  cd_set_no_disc(true);
  cd_mounts_reset();
  cd_drive = CdDriveState{};
  cd_film_clock_state = {};
  spu_state_reset();
  const std::string film = make_film(test_temp_dir("film"));
  u32 first = 0, sectors = 0;
  ASSERT_TRUE(cd_mount_file(film.c_str(), &first, &sectors));
  ASSERT_GT(sectors, 4u);
  CdMount* mount = cd_mount_at(first);
  ASSERT_TRUE(mount && mount->film);

  StreamPlaying = 1;
  StreamFullScreen = 0;
  StreamFinished = 0;
  cd_drive.lba = first;
  cd_stream_start(CD_MODE_DOUBLE | CD_MODE_XA, "test");
  cd_stream_pump();
  EXPECT_NE(mount->film_reader, nullptr);
  EXPECT_EQ(cd_film_clock_state.film, mount);
  EXPECT_EQ(cd_film_clock_state.rate, 32000u);
  // Decoded 1024 frames at a time while at most 12,287 are queued.
  EXPECT_GT(spu_stream_queued(), STREAM_FILM_QUEUE_MAX);
  EXPECT_LE(spu_stream_queued(), STREAM_FILM_QUEUE_MAX + 1 + STREAM_FILM_CHUNK);
  const int queued = spu_stream_queued();
  cd_stream_pump();
  EXPECT_EQ(spu_stream_queued(), queued);  // nothing more until some is played
  EXPECT_GE(cd_drive.lba, first);
  EXPECT_LT(cd_drive.lba, first + sectors);
  EXPECT_EQ(mount->film_lba, cd_drive.lba);

  // Play it all: the end of the audio ends the stream past the film's last sector.
  u32 lba = cd_drive.lba;
  int total = 0;
  for (int tick = 0; tick < 1000 && cd_drive.streaming; ++tick) {
    total += spu_stream_queued();
    spu_stream_flush();
    cd_stream_pump();
    EXPECT_GE(cd_drive.lba, lba);
    lba = cd_drive.lba;
  }
  total += spu_stream_queued();
  EXPECT_FALSE(cd_drive.streaming);
  EXPECT_EQ(cd_drive.lba, first + sectors);
  EXPECT_EQ(mount->film_lba, first + sectors);
  EXPECT_EQ(StreamFinished, 1u);  // a song's end reaches the game's stream code
  EXPECT_NEAR(total, 64000, 64);

  // A restart earlier in the film seeks its reader there.
  cd_drive.lba = first + 2;
  cd_stream_start(CD_MODE_DOUBLE | CD_MODE_XA, "test");
  spu_stream_flush();
  cd_stream_pump();
  EXPECT_TRUE(cd_drive.streaming);
  EXPECT_GT(spu_stream_queued(), 0);
  EXPECT_LT(cd_drive.lba, first + sectors);
  StreamPlaying = 0;
}

TEST(StreamFilm, AFilmThatCannotBeReadStopsTheStream) {
  setenv("ZEPT_DISC", "/nonexistent/zept1.bin", 1);
  cd_set_no_disc(true);
  cd_mounts_reset();
  cd_drive = CdDriveState{};
  const std::string dir = test_temp_dir("broken");
  write_file(dir + "/broken.sfd", std::string(3 * 2352, 'x'));
  u32 first = 0, sectors = 0;
  ASSERT_TRUE(cd_mount_file((dir + "/broken.sfd").c_str(), &first, &sectors));
  cd_drive.lba = first;
  cd_stream_start(CD_MODE_DOUBLE | CD_MODE_XA, "test");
  for (int i = 0; i < 5; ++i) cd_stream_pump();
  EXPECT_FALSE(cd_drive.streaming);
}

}  // namespace
