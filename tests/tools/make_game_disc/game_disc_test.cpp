// The real program on the synthetic game disc, headless and deterministic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/cd/sector_check.h"
#include "tests/support/ps1_disc_fixture.h"
#include "tests/support/run_program.h"
#include "tools/game_image/movie_tables.h"
#include "tools/str_encode/str_movie.h"

namespace {

ProgramRun run_game(const std::string& dir, const std::string& disc, std::vector<std::string> env = {}) {
  env.insert(env.end(), {"ZEPT_DISC=" + disc, "ZEPT_HEADLESS=1", "ZEPT_DETERMINISTIC=1", "ZEPT_FAST=1",
                         "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + dir + "/home", "ZEPT_DATA_DIR=" + dir + "/Data",
                         "ZEPT_SAVE_DIR=" + dir + "/Saves"});
  return run_program({ZEPT_PROGRAM_PATH}, env, "", 120000);
}

}  // namespace

TEST(SyntheticGame, DiscStartsAndTheGameMainRuns) {
  std::string dir = test_temp_dir("synthetic_game");
  std::string log;
  std::string disc = make_synthetic_game_disc(dir, &log);
  ASSERT_FALSE(disc.empty()) << log;
  ProgramRun run = run_game(dir, disc, {"ZEPT_FRAMES=200"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("starting game main at 80026d44\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("ZEPT_FRAMES reached (200), exiting\n"), std::string::npos) << run.output;
  // Every function the program declares is written: start-up notes nothing of the bindings.
  EXPECT_EQ(run.output.find("declared functions are not written yet"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("returns a record by value and is not written"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" missing (stubs)\n"), std::string::npos) << run.output;
}

// The movies and songs stand on the disc as the raw sectors their writer made, each sector's
// address where it landed and the error-detection code of its video sectors filled in, and
// start-up extracts them whole and lists the songs in the playlist.
TEST(SyntheticGame, MoviesAndSongsAreExtractedAsTheirWriterMadeThem) {
  std::string dir = test_temp_dir("synthetic_movies");
  std::string log;
  std::string disc = make_synthetic_game_disc(dir, &log);
  ASSERT_FALSE(disc.empty()) << log;
  ProgramRun run = run_game(dir, disc, {"ZEPT_FRAMES=1"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string playlist = read_text_file(dir + "/Data/Music/Playlist.m3u");
  for (const SyntheticMovie& m : kSyntheticMovies) {
    SCOPED_TRACE(m.file_name);
    const std::vector<uint8_t> made = str_write_movie(synthetic_movie_options(m));
    const std::string name = std::string(m.file_name).substr(std::string(m.file_name).find('/') + 1);
    const std::string extracted = read_file(dir + (m.song ? "/Data/Music/" : "/Data/Movies/") + name);
    ASSERT_EQ(extracted.size(), made.size());
    int previous = -1;
    for (std::size_t at = 0; at < made.size(); at += 2352) {
      auto bcd = [&](std::size_t i) { return (u8(extracted[at + i]) >> 4) * 10 + (u8(extracted[at + i]) & 15); };
      const int address = (bcd(12) * 60 + bcd(13)) * 75 + bcd(14);
      if (previous >= 0) {
        EXPECT_EQ(address, previous + 1) << "sector " << at / 2352;
      }
      previous = address;
      ASSERT_EQ(extracted.compare(at, 12, reinterpret_cast<const char*>(&made[at]), 12), 0);
      // A video sector (Form 1) gets its code on the disc; an audio sector (Form 2) has none.
      const std::size_t code = (made[at + 18] & 0x20) ? 2352 : 2072;
      ASSERT_EQ(extracted.compare(at + 15, code - 15, reinterpret_cast<const char*>(&made[at + 15]), code - 15), 0)
          << "sector " << at / 2352;
      if (code < 2352) {
        ASSERT_EQ(extracted.compare(at + code + 4, 2352 - code - 4, reinterpret_cast<const char*>(&made[at + code + 4]),
                                    2352 - code - 4),
                  0)
            << "sector " << at / 2352;
      }
      ASSERT_EQ(cd_sector_damage(reinterpret_cast<const u8*>(extracted.data() + at)), SectorDamage::None)
          << "sector " << at / 2352;
    }
    EXPECT_EQ(playlist.find("\n" + name + "\n") != std::string::npos, m.song) << playlist;
  }
}
