/*
 * Checks how video settings are parsed, clamped, written and turned into scaled distances, and how
 * display modes are listed and chosen, without opening a window. The base fixture puts the shared
 * settings record back to its defaults, and the tests then change that record directly or through
 * the parser before calling a scaler. The scalers read their environment overrides on first use,
 * so the fixture resets them too. The display mode tests build on the same fixture and swap the
 * monitor for a table held in globals, which the callbacks read at call time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "gpu/window/display_modes.h"
#include "gpu/window/video_settings.h"

namespace {

// Settings and scaler state are global to the process, so one test's changes would reach the next.
// The variables are cleared as well, because the first scaler call after the reset reads them and
// could overwrite the defaults.
struct VideoSettingsTest : testing::Test {
  void SetUp() override {
    video_default_settings();
    video_scalers_reset();
    unsetenv("ZEPT_DRAWDIST");
    unsetenv("ZEPT_OBJDIST");
    unsetenv("ZEPT_FOG");
  }
  // The parser takes a writable string, so the literal is copied first. The oddly cased section
  // name checks that the section matches without regard to case.
  static void parse(const char* key, const char* value) {
    char copy[128];
    std::snprintf(copy, sizeof copy, "%s", value);
    EXPECT_TRUE(video_parse_setting("vIdEo", key, copy));
  }
};

TEST_F(VideoSettingsTest, ValuesAreReadAsTheFileGivesThem) {
  struct Case {
    const char* key;
    const char* value;
    // A pointer to member lets one table check different fields: the loop reads whichever field
    // the row names.
    s32 VideoSettings::*field;
    s32 expected;
  } cases[] = {
      {"Mode", "fullscreenX", &VideoSettings::mode, VIDEO_FULLSCREEN},
      {"Mode", "Full", &VideoSettings::mode, VIDEO_WINDOWED},  // not a whole prefix: unchanged
      {"MODE", " \tBorderless", &VideoSettings::mode, VIDEO_BORDERLESS},
      {"WindowSize", "319x240", &VideoSettings::window_width, 960},
      {"WindowSize", "320x240", &VideoSettings::window_width, 320},
      {"WindowSize", "16321x900", &VideoSettings::window_width, 960},
      {"FullscreenResolution", "", &VideoSettings::fullscreen_width, 0},
      {"FullscreenResolution", "2560x1440", &VideoSettings::fullscreen_height, 1440},
      {"Widescreen", "YES", &VideoSettings::widescreen, 1},
      {"Widescreen", "1", &VideoSettings::widescreen, 1},
      {"Widescreen", "true", &VideoSettings::widescreen, 0},
      {"Widescreen", "Off", &VideoSettings::widescreen, 0},
      {"DrawDistance", "FULL", &VideoSettings::draw_distance, DRAW_DISTANCE_FULL},
      {"DrawDistance", "20", &VideoSettings::draw_distance, 50},
      {"DrawDistance", "999", &VideoSettings::draw_distance, 400},
      {"ObjectDistance", "175", &VideoSettings::object_distance, 175},
      {"Fog", "OFF", &VideoSettings::fog, FOG_OFF},
      {"Fog", "Thick", &VideoSettings::fog, FOG_NORMAL},
  };
  for (const Case& c : cases) {
    // Rows that expect a rejected value to change nothing rely on this reset. 319x240 must leave
    // the default width of 960, not the 320 that the next row sets.
    video_default_settings();
    parse(c.key, c.value);
    EXPECT_EQ(video_settings().*c.field, c.expected) << c.key << " = " << c.value;
  }
  char value[] = "Windowed";
  // A key of another section is refused by the return value, even though Mode itself is a video
  // key.
  EXPECT_FALSE(video_parse_setting("Skate Keyboard", "Mode", value));
}

TEST_F(VideoSettingsTest, OutOfRangeValuesNeverIndexTheNames) {
  VideoSettings s = video_settings();
  // Neither number is a valid choice. Applying the record must replace them with defaults, since
  // the names written to the file are looked up by these values.
  s.mode = 7;
  s.fog = -3;
  video_apply_settings(&s);  // no window: only the record changes
  EXPECT_EQ(video_settings().mode, VIDEO_WINDOWED);
  EXPECT_EQ(video_settings().fog, FOG_NORMAL);
  // Writing through the reference skips the check made on applying, so the writer has to cope with
  // a bad mode by itself and still print Windowed.
  video_settings().mode = -1;  // held by nothing but the record itself
  std::FILE* f = std::tmpfile();
  ASSERT_TRUE(video_write_settings(f));
  std::rewind(f);
  // The zeroed buffer and the read of one byte less than its size leave a terminator for strstr.
  char text[2048] = {};
  std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  EXPECT_NE(std::strstr(text, "\n[Video]\nMode = Windowed\n"), nullptr);
}

TEST_F(VideoSettingsTest, DrawDistanceAndFogScalers) {
  // At the default 100 percent the scalers hand back the caller's own numbers, including the fog
  // shift of 9.
  EXPECT_EQ(video_scale_draw_distance(3000), 3000);
  EXPECT_EQ(video_fog_start(1000, 3000), 1000);
  EXPECT_EQ(video_fog_shift(1000, 3000, 9), 9);
  EXPECT_EQ(video_scale_object_distance(1234), 1234);

  video_settings().draw_distance = 200;
  EXPECT_EQ(video_scale_draw_distance(3000), 6000);
  // Fog keeps its proportion to the draw distance: 1000 of 3000 becomes 2000 of 6000. Light fog,
  // below, starts at 4000, halfway between that start and the far end.
  EXPECT_EQ(video_fog_start(1000, 3000), 2000);
  EXPECT_EQ(video_fog_shift(1000, 3000, 9), 0);
  video_settings().fog = FOG_LIGHT;
  EXPECT_EQ(video_fog_start(1000, 3000), 4000);
  EXPECT_EQ(video_fog_shift(1000, 3000, 9), 1);
  video_settings().fog = FOG_OFF;
  // With fog off the start is the largest value the result can hold, one for 32 bits and one for
  // 16.
  EXPECT_EQ(video_fog_start(1000, 3000), 0x7FFFFFFF);
  EXPECT_EQ(video_fog_start16(1000, 3000), 0x7FFF);
  EXPECT_EQ(video_fog_shift(1000, 3000, 9), 0);

  video_settings().fog = FOG_NORMAL;
  video_settings().draw_distance = DRAW_DISTANCE_FULL;
  // Full distance follows the level's extent instead of a percentage. 20000 is returned as it is,
  // while 40000 is cut to 0x7FFF, the signed 16-bit limit. The fog start is still worked out from
  // the uncut 40000, as 32767 would give about 10922.
  video_set_level_extent(20000);
  EXPECT_EQ(video_scale_draw_distance(3000), 20000);
  video_set_level_extent(40000);
  EXPECT_EQ(video_scale_draw_distance(3000), 0x7FFF);
  EXPECT_EQ(video_fog_start(1000, 3000), 13333);  // 40000 - 2000 x 40000 / 3000
  EXPECT_FALSE(video_draw_whole_level()) << "without the native 3D renderer";
  EXPECT_EQ(video_scale_suspend_distance(13000), 0xFFFFFFFFu);

  video_settings().draw_distance = 300;
  // Three times 0x80000000 does not fit in 32 bits and would wrap round to 0x80000000 again, so
  // the result has to stop at the maximum.
  EXPECT_EQ(video_scale_suspend_distance(0x80000000u), 0xFFFFFFFFu);
  EXPECT_EQ(video_scale_suspend_distance(13000), 39000u);
  video_settings().draw_distance = 50;
  // A shorter draw distance does not shorten the suspend distance: 13000 stays, rather than
  // becoming 6500.
  EXPECT_EQ(video_scale_suspend_distance(13000), 13000u);
  video_settings().object_distance = 250;
  // -1001 x 250 / 100 is -2502.5, which is cut toward zero.
  EXPECT_EQ(video_scale_object_distance(-1001), -2502);
}

TEST_F(VideoSettingsTest, EnvironmentOverridesApplyOnceAtTheFirstScaler) {
  setenv("ZEPT_DRAWDIST", "Full", 1);
  setenv("ZEPT_OBJDIST", "9000", 1);
  setenv("ZEPT_FOG", "3", 1);  // not a fog setting: ignored
  video_settings().fog = FOG_LIGHT;
  // Called for its side effect: the first scaler call is what copies the overrides into the
  // record. 9000 is held to the upper limit of 400.
  video_scale_object_distance(1);
  EXPECT_EQ(video_settings().draw_distance, DRAW_DISTANCE_FULL);
  EXPECT_EQ(video_settings().object_distance, 400);
  EXPECT_EQ(video_settings().fog, FOG_LIGHT);
  setenv("ZEPT_FOG", "2", 1);
  video_scale_object_distance(1);
  EXPECT_EQ(video_settings().fog, FOG_LIGHT) << "read once";
}

// A display with a fixed list of modes, standing in for a monitor.
struct FakeMode {
  int w, h, refresh;
};
// Order matters here, because the chooser returns an index into this table. Sizes repeat at
// several rates and are unsorted, to exercise sorting and the removal of duplicates.
const FakeMode fake_modes[] = {
    {1920, 1080, 50}, {1920, 1080, 30}, {1920, 1080, 60}, {1920, 1080, 144}, {2560, 1440, 60}, {1280, 1024, 75},
    {800, 600, 60},   {640, 480, 60},   {320, 240, 60},   {1280, 1024, 60},  {1600, 900, 50},  {1920, 1200, 60},
};
// The callbacks are plain function pointers and cannot capture, so they reach the list through
// these globals. The count must change together with the pointer.
const FakeMode* modes = fake_modes;
int modes_count = 12;
bool has_bounds = true;
const DisplayModeSource fake_source = {
    [](int) { return modes_count; },
    [](int, int i, int* w, int* h, int* r) {
      *w = modes[i].w;
      *h = modes[i].h;
      *r = modes[i].refresh;
      return true;
    },
    [](int, int* w, int* h, int* r) {
      *w = 2560;
      *h = 1440;
      *r = 60;
      return true;
    },
    [](int, int* w, int* h) {
      *w = 1920;
      *h = 1100;
      // False means the usable area is unknown, whatever was stored in the sizes.
      return has_bounds;
    },
};

struct DisplayModes : VideoSettingsTest {
  void SetUp() override {
    VideoSettingsTest::SetUp();
    video_set_display_mode_source(&fake_source);
    // Drops a list built earlier, which could come from another source or window size.
    video_forget_display_modes();
    has_bounds = true;
  }
  void TearDown() override { video_set_display_mode_source(nullptr); }
  // Joins the listed sizes into one string, so a single comparison covers count, order and
  // content. A space follows each size, the last one included.
  static std::string list(int mode) {
    std::string text;
    int n = video_list_display_modes(mode);
    for (int i = 0; i < n; ++i) {
      int w, h;
      video_get_display_mode(mode, i, &w, &h);
      text += std::to_string(w) + "x" + std::to_string(h) + " ";
    }
    return text;
  }
};

TEST_F(DisplayModes, ListsForEachModeSortedWithoutDuplicates) {
  // The twelve entries hold eight different sizes, and 320x240 is left out, which leaves seven.
  EXPECT_EQ(list(VIDEO_FULLSCREEN), "640x480 800x600 1280x1024 1600x900 1920x1080 1920x1200 2560x1440 ");
  // A window must fit the usable area with its title bar, and the current size is offered.
  video_settings().window_width = 1000;
  video_settings().window_height = 750;
  // The usable area is 1920x1100, so 1920x1080 would fit by itself but not with a title bar above
  // it. The 1000x750 entry is in no display mode and comes from the current window size.
  EXPECT_EQ(list(VIDEO_WINDOWED), "640x480 800x600 1000x750 1280x1024 1600x900 ");
  has_bounds = false;
  EXPECT_EQ(list(VIDEO_WINDOWED), "640x480 800x600 1000x750 1280x1024 1600x900 1920x1080 1920x1200 2560x1440 ");
  EXPECT_EQ(list(VIDEO_BORDERLESS), "2560x1440 ");
  int w = 1, h = 1;
  // Borderless has one entry, so index 1 is past the end and must give zeros rather than leave the
  // 1s in place.
  video_get_display_mode(VIDEO_BORDERLESS, 1, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  // Asking for another mode's entry rebuilds the list first.
  video_get_display_mode(VIDEO_FULLSCREEN, 6, &w, &h);
  EXPECT_EQ(w, 2560);
}

TEST_F(DisplayModes, FullscreenPrefersSixtyHertzThenTheFastest) {
  EXPECT_EQ(video_choose_fullscreen_mode(0, 1920, 1080), 2);  // 50, 30, then 60 Hz: kept
  EXPECT_EQ(video_choose_fullscreen_mode(0, 1280, 1024), 9);  // 75 Hz first: 60 Hz replaces it
  // A size that has no 60 Hz mode is still usable at the rate it does have.
  EXPECT_EQ(video_choose_fullscreen_mode(0, 1600, 900), 10);
  EXPECT_EQ(video_choose_fullscreen_mode(0, 1024, 768), -1);
  EXPECT_EQ(video_choose_fullscreen_mode(0, 0, 0), -1);
  // Here 144 Hz comes before 60 Hz, so the choice has to move from the fastest seen so far to
  // index 3.
  const FakeMode slow_first[] = {{1920, 1080, 30}, {1920, 1080, 50}, {1920, 1080, 144}, {1920, 1080, 60}};
  modes = slow_first;
  modes_count = 4;
  EXPECT_EQ(video_choose_fullscreen_mode(0, 1920, 1080), 3);
  // The fixture's SetUp does not restore these two, so the test puts them back itself.
  modes = fake_modes;
  modes_count = 12;
}

}  // namespace
