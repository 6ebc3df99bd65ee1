// Film playback against a scripted audio clock: which pictures are shown at which step, where
// they land in the 320 x 240 frame, and how damaged films and skipped movies end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "media/cd/cd_drive.h"
#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "media/data/movie_list.h"
#include "media/filmplay/film_playback.h"
#include "tests/media/mpeg/ffmpeg_tool.h"
#include "tests/support/psx_jumps.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/run_program.h"

namespace {

using Frame = std::vector<u8>;

// State shared by the three fake hooks and the tests. The hooks are plain functions without a user
// pointer, so it is global and SetUp resets it for each test.
struct Script {
  std::vector<double> clock;  // audio clock after each step (the last value repeats)
  int steps = 0, vsyncs = 0;
  std::vector<Frame> uploads;
  std::vector<int> upload_steps;
};
Script script;

s32 scripted_vsync(s32) { return ++script.vsyncs; }
// Each call counts as one step and gives the next scripted time, the first call clock[0]. An empty
// script reads as 0.
double scripted_clock(u32) {
  const int i = script.steps++;
  return script.clock.empty() ? 0 : script.clock[std::min<size_t>(i, script.clock.size() - 1)];
}
int captured_upload(const RECT* rect, const u32* pixels) {
  EXPECT_EQ(rect->x, 0);
  EXPECT_EQ(rect->y, 256);
  // The width counts 16-bit video memory units: 320 pixels of 3 bytes are 960 bytes, or 480 units.
  EXPECT_EQ(rect->w, 480);
  EXPECT_EQ(rect->h, 240);
  const u8* p = reinterpret_cast<const u8*>(pixels);
  // The pixels are copied, so pictures can be compared after playback without relying on the
  // player's buffer. The step count stored with them is the number of clock reads so far.
  script.uploads.emplace_back(p, p + MOVIE_FRAME_BYTES);
  script.upload_steps.push_back(script.steps);
  return 0;
}

struct Film {
  std::string path;
  std::vector<Frame> expected;  // each picture composed into the frame as playback should
};

// A picture placed into a black 320 x 240 frame: centred when smaller, its middle when larger.
Frame compose(const MpegFrame* f) {
  std::vector<u8> rgb(f->width * f->height * 3, 0);
  mpeg_frame_to_rgb(f, rgb.data(), f->width * 3);
  Frame out(MOVIE_FRAME_BYTES, 0);
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x) {
      // A narrower picture starts at an even column: 256 wide leaves 64, so it begins at 32. A
      // wider one loses both edges: at 352, column 0 shows source column 16. Rows work alike but
      // without the rounding: 192 high begins at row 24, and 288 high shows source rows 24 to 263.
      const int sx = f->width < 320 ? int(x) - int(((320 - f->width) / 2) & ~1u) : int(x + f->width / 2 - 160);
      const int sy = f->height < 240 ? int(y) - int((240 - f->height) / 2) : int(y + f->height / 2 - 120);
      if (sx < 0 || sy < 0 || sx >= int(f->width) || sy >= int(f->height)) continue;
      std::memcpy(&out[(y * 320 + x) * 3], &rgb[(sy * f->width + sx) * 3], 3);
    }
  return out;
}

// The cut is the percentage of the packed film to keep, and 0 keeps it all. The expected pictures
// come from the uncut video, so for a cut film they list more than playback can show. The "-"
// stands in the audio argument's place, as these films have no sound.
Film make_film(const char* name, int width, int height, int pictures, size_t cut = 0) {
  Film film;
  const std::string dir = test_temp_dir(name);
  const std::string video = dir + "/v.m1v";
  EXPECT_TRUE(encode_test_film({width, height, pictures, 6, 2, 5, "testsrc2", "", ""}, video));
  film.path = dir + "/film.sfd";
  const ProgramRun run = run_program({std::string(ZEPT_TOOLS_DIR) + "/sfd_mux", video, "-", film.path});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  if (cut) {
    const std::string whole = read_file(film.path);
    EXPECT_TRUE(write_file(film.path, whole.substr(0, whole.size() * cut / 100)));
  }
  const std::vector<u8> s = read_bytes(video);
  MpegVideoDecoder* d = mpeg_video_create(mpeg_buffer_create_with_bytes(s.data(), u32(s.size())), true);
  while (MpegFrame* f = mpeg_video_decode(d)) film.expected.push_back(compose(f));
  mpeg_video_destroy(d);
  return film;
}

class FilmPlayback : public testing::Test {
 protected:
  void SetUp() override {
    psx_test_clear(StreamLba_addr & ~3u, 16);
    script = Script{};
    saved_ = {movie_vsync, movie_film_clock, movie_load_image};
    movie_vsync = scripted_vsync;
    movie_film_clock = scripted_clock;
    movie_load_image = captured_upload;
    cd_mounts_reset();
  }
  void TearDown() override {
    // Closes the film while the fake hooks are still in place, then gives back the real ones.
    movie_close();
    cd_mounts_reset();
    movie_vsync = std::get<0>(saved_);
    movie_film_clock = std::get<1>(saved_);
    movie_load_image = std::get<2>(saved_);
  }
  // Mounts the film and passes its sector through StreamLba, where movie_open looks for it. The
  // script must be fresh, since exactly one upload, the black frame, is expected here.
  void open(const Film& film) {
    u32 lba = 0, sectors = 0;
    ASSERT_TRUE(cd_mount_file(film.path.c_str(), &lba, &sectors));
    StreamLba = lba;
    ASSERT_EQ(movie_open(), 1);
    ASSERT_EQ(script.uploads.size(), 1u);
    EXPECT_EQ(script.uploads[0], Frame(MOVIE_FRAME_BYTES, 0)) << "the frame starts black";
  }
  // Steps to the end; the index of the expected picture of every upload after the first.
  std::vector<int> play(const Film& film, int max_steps = 2000) {
    int steps = 0;
    while (movie_step()) EXPECT_LT(++steps, max_steps) << "the film must end";
    std::vector<int> shown;
    // Upload 0 is the black frame from opening. Each later one gets the index of the first
    // expected picture with identical bytes, or -1 if none matches.
    for (size_t u = 1; u < script.uploads.size(); ++u) {
      int found = -1;
      for (size_t k = 0; k < film.expected.size() && found < 0; ++k)
        if (script.uploads[u] == film.expected[k]) found = int(k);
      shown.push_back(found);
    }
    return shown;
  }
  std::tuple<movie_vsync_fn, movie_film_clock_fn, movie_load_image_fn> saved_;
};

std::vector<double> clock_steps(double per_step, int n) {
  std::vector<double> c;
  // The first step already reads one full interval, not 0.
  for (int i = 1; i <= n; ++i) c.push_back(i * per_step);
  return c;
}

TEST_F(FilmPlayback, EveryPictureShownOnceInOrderWhenTheClockKeepsPace) {
  const Film film = make_film("pace", 320, 240, 14);
  ASSERT_EQ(film.expected.size(), 14u);
  open(film);
  script.clock = clock_steps(1.0 / 25, 100);
  const std::vector<int> shown = play(film);
  std::vector<int> all(14);
  for (int i = 0; i < 14; ++i) all[i] = i;
  EXPECT_EQ(shown, all);
  // Zero clock reads before this upload: the first picture does not wait for the clock.
  EXPECT_EQ(script.upload_steps[1], 0) << "the first picture is shown at once";
  EXPECT_GE(script.vsyncs, 14);
}

TEST_F(FilmPlayback, LatePicturesAreDecodedButNotShown) {
  const Film film = make_film("late", 320, 240, 20);
  open(film);
  // The clock moves three picture times per step, so 20 pictures need about 7 steps. The bounds of
  // 5 and 11 leave room for how the start and the end fall.
  script.clock = clock_steps(3.0 / 25, 100);
  const std::vector<int> shown = play(film);
  ASSERT_GE(shown.size(), 5u);
  EXPECT_LT(shown.size(), 12u);
  for (size_t i = 0; i < shown.size(); ++i) {
    ASSERT_GE(shown[i], 0) << "every shown picture is one of the film's";
    if (i) {
      EXPECT_GT(shown[i], shown[i - 1]);
    }
  }
}

TEST_F(FilmPlayback, AStalledClockAdvancesBySixtiethsAfterThirtySteps) {
  const Film film = make_film("stall", 320, 240, 5);
  open(film);
  script.clock = {0};
  const std::vector<int> shown = play(film);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4}));
  // The black frame and five pictures.
  ASSERT_EQ(script.upload_steps.size(), 6u);
  // Picture 1 (0.04 s) waits for the clock to pass it: 31 steps stalled, then 3 sixtieths.
  EXPECT_EQ(script.upload_steps[1], 0);
  // Two sixtieths are 0.033 s, still short of 0.04 s; the third makes 0.05 s and lets the picture
  // through.
  EXPECT_EQ(script.upload_steps[2], 33);
}

TEST_F(FilmPlayback, PicturesOfOtherSizesAreCentredOrCropped) {
  for (auto [w, h] : {std::pair{256, 192}, std::pair{352, 240}, std::pair{320, 288}}) {
    const Film film = make_film("sizes", w, h, 2);
    script = Script{};
    // Set after the reset, which empties the clock, and before any step reads it.
    script.clock = clock_steps(1.0 / 25, 10);
    open(film);
    EXPECT_EQ(play(film), (std::vector<int>{0, 1})) << w << "x" << h;
    if (w == 256) {
      // A 256 x 192 picture covers columns 32 to 287 from row 24 on. These two pixels, in column
      // 31 and in row 23, are the last black ones beside and above it; the + 1 picks the green
      // byte.
      const Frame& f = script.uploads[1];
      EXPECT_EQ(f[(24 * 320 + 31) * 3 + 1], 0);
      EXPECT_EQ(f[(23 * 320 + 100) * 3 + 1], 0);
    }
    movie_close();
    cd_mounts_reset();
  }
}

TEST_F(FilmPlayback, ACutFilmPlaysWhatItHasAndEnds) {
  // Half of the film's bytes are kept, so some pictures must appear but not all 16.
  const Film film = make_film("cut", 320, 240, 16, 50);
  open(film);
  script.clock = clock_steps(1.0 / 25, 200);
  const std::vector<int> shown = play(film);
  EXPECT_GE(shown.size(), 3u);
  EXPECT_LT(shown.size(), 16u);
  EXPECT_EQ(shown[0], 0);
  // Stepping again after the end keeps reporting the end.
  EXPECT_EQ(movie_step(), 0);
}

TEST_F(FilmPlayback, OnlySfdMountsOpen) {
  const std::string dir = test_temp_dir("notfilm");
  ASSERT_TRUE(write_file(dir + "/movie.str", std::string(4096, '\0')));
  u32 lba = 0, sectors = 0;
  ASSERT_TRUE(cd_mount_file((dir + "/movie.str").c_str(), &lba, &sectors));
  StreamLba = lba;
  EXPECT_EQ(movie_open(), 0);
  // Sector 0 has no film mounted, and stepping without an open film must simply return 0.
  StreamLba = 0;
  EXPECT_EQ(movie_open(), 0);
  EXPECT_EQ(movie_step(), 0);
}

TEST_F(FilmPlayback, MoviesAreSkippedBySwitchOrWhenTheirFileIsMissing) {
  const std::string dir = test_temp_dir("data");
  // One byte is enough, as only the presence of the file is tested. The table names a .STR and the
  // folder holds the .sfd that replaces it.
  ASSERT_TRUE(write_file(dir + "/foo.sfd", "x"));
  setenv("ZEPT_DATA_DIR", dir.c_str(), 1);
  data_folder_forget();
  data_index_build();
  const u32 names = 0x80100000;
  psx_test_clear(names, 64);
  psx_test_clear(MovieTable_addr, sizeof(MovieTableEntry) * MOVIE_TABLE_ENTRIES);
  std::strcpy(psx_ptr<char>(names), "\\MOVIES\\FOO.STR;1");
  std::strcpy(psx_ptr<char>(names + 32), "\\MOVIES\\BAR.STR;1");
  MovieTable[0].name = names;
  MovieTable[1].name = names + 32;
  // Movies are numbered downwards from -1, so -1 is entry 0 and -2 is entry 1, whose file is
  // missing. Entry 2 was cleared and has no name, and 0 is no movie.
  EXPECT_TRUE(movie_file_present(-1));
  EXPECT_FALSE(movie_file_present(-2));
  EXPECT_FALSE(movie_file_present(-3));
  EXPECT_FALSE(movie_file_present(0));
  EXPECT_FALSE(movie_file_present(-27));
  // A movie that is played reaches the game's player, which finds no place on the disc for it
  // (LBA 0) and returns.
  install_bindings_once();
  StreamPlaying = 0;

  struct Case {
    const char* value;  // null: unset
    s32 movie;
    bool skipped;
  };
  // A value of 0 or one that is not a number turns movies off. With 1 or no value they play,
  // unless the file is missing.
  for (const Case& c : {Case{"0", -1, true}, Case{"abc", -1, true}, Case{"1", -2, true},
                        Case{"1", -1, false}, Case{nullptr, -1, false}}) {
    if (c.value) {
      setenv("ZEPT_MOVIES", c.value, 1);
    } else {
      unsetenv("ZEPT_MOVIES");
    }
    testing::internal::CaptureStderr();
    GameFMV_PlayOrSkipMovie(c.movie);
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line = "movie " + std::to_string(c.movie) + " skipped\n";
    // The whole captured log must equal the skip line, so a skipped movie may print nothing else,
    // and a played one must not print just that line.
    EXPECT_EQ(log == line, c.skipped) << (c.value ? c.value : "unset") << ": " << log;
  }
  unsetenv("ZEPT_MOVIES");
  unsetenv("ZEPT_DATA_DIR");
  // Drops the remembered folder after the variable is gone, so later tests do not keep using this
  // one's.
  data_folder_forget();
}

}  // namespace
