// The Graphics screen without a window: the distance steps and texts, distances and fog applied
// and saved at once, a new display kept only when accepted within 900 frames, the refused and
// wrapping rows, a resolution step with no listed size, and the undo on a reset.
#include "tests/game/frontend/options/options_test.h"

namespace {

// Each test drives graphics_input through a GraphicsState of its own, one frame at a time. It then
// compares two sides: the state's edited copy, which a row changes at once, and host(), which
// shows what has reached the video settings.
class Graphics : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    fake_modes() = {{640, 480}, {800, 600}, {1024, 768}};
    // The source is replaced before the list is forgotten, so that the next look-up reads the
    // three fake sizes and not a list read earlier.
    video_set_display_mode_source(&fake_source);
    video_forget_display_modes();
    video_default_settings();
    VideoSettings v;
    video_get_settings(&v);
    v.mode = VIDEO_WINDOWED;
    v.window_width = 640;
    v.window_height = 480;
    v.fullscreen_width = 800;
    v.fullscreen_height = 600;
    v.widescreen = 0;
    // A known place in the list for each mode: the window has the first size and fullscreen the
    // middle one. A step right therefore gives 800 for the window and 1024 for fullscreen.
    video_apply_settings(&v);
  }
  void TearDown() override {
    // The source and the settings outlive a test, so both are put back before the shared
    // tear-down.
    video_set_display_mode_source(nullptr);
    video_forget_display_modes();
    video_default_settings();
    OptionsTest::TearDown();
  }
  // All three copies start equal and the rest is zero: row 0 is selected and no countdown runs.
  static GraphicsState start() {
    GraphicsState s{};
    video_get_settings(&s.current);
    s.edited = s.backup = s.current;
    return s;
  }
  static VideoSettings host() {
    VideoSettings v;
    video_get_settings(&v);
    return v;
  }
  // The buttons are released after the input is read. A press left standing would count again on
  // the next frame, and a countdown loop would then accept or step by itself.
  static void frame(GraphicsState& s) {
    graphics_input(s);
    release_all();
  }
};

TEST_F(Graphics, DistanceStepsAndTexts) {
  struct Step {
    s32 value, direction, count, next;
  };
  // Count 5 is the ring 100, 200, 300, 400, 10000. Count 4 leaves out 10000, so 400 steps on to
  // 100 and 100 back to 400. A value between the steps goes to its neighbour in the direction
  // asked: 250 gives 300 or 200. Below the first step, 50 goes right to 100 and left round to the
  // last.
  for (const Step& c : {Step{100, 1, 5, 200}, Step{200, 1, 5, 300}, Step{300, 1, 5, 400}, Step{400, 1, 5, 10000},
                        Step{10000, 1, 5, 100}, Step{400, 1, 4, 100}, Step{100, -1, 4, 400}, Step{100, -1, 5, 10000},
                        Step{50, 1, 5, 100}, Step{50, -1, 5, 10000}, Step{250, -1, 5, 200}, Step{250, 1, 4, 300}})
    EXPECT_EQ(Shell_StepDistance(c.value, c.direction, c.count), c.next)
        << c.value << " " << c.direction << " " << c.count;
  struct Text {
    s32 value;
    const char* text;
  };
  for (const Text& c : {Text{10000, "ENTIRE LEVEL"}, Text{100, "NORMAL "}, Text{200, "2X"}, Text{400, "4X"},
                        Text{50, "50 PERCENT"}, Text{150, "150 PERCENT"}}) {
    char out[32];
    Shell_FormatDistance(out, c.value);
    EXPECT_STREQ(out, c.text);
  }
}

TEST_F(Graphics, DistancesAloneApplyAndSaveAtOnce) {
  GraphicsState s = start();
  // Rows are set by hand here and below, so no cursor sound gets into the lists that expect_sounds
  // compares.
  s.row = 3;
  press(PAD_MENU_RIGHT);
  frame(s);
  EXPECT_EQ(s.edited.draw_distance, 200);
  EXPECT_EQ(host().draw_distance, 100) << "nothing applied before APPLY";
  OptionsTexts t{};
  graphics_texts(s, t);
  EXPECT_NE(t.find("2X"), nullptr);
  s.row = 6;
  graphics_texts(s, t);
  EXPECT_NE(t.find("ACCEPT TO SWITCH "), nullptr);
  EXPECT_EQ(t.find("APPLY")->colour, ROW_SELECTED);
  press(PAD_ACCEPT);
  frame(s);
  // A distance does not change the display, so no countdown starts: the same accept applies and
  // saves, and makes current equal to edited.
  EXPECT_EQ(s.countdown, 0);
  EXPECT_EQ(host().draw_distance, 200);
  EXPECT_TRUE(Shell_SameVideoSettings(&s.current, &s.edited));
  ASSERT_TRUE(settings_written());
  EXPECT_NE(settings_text().find("DrawDistance = 200"), std::string::npos) << settings_text();
  expect_sounds({SOUND_MOVE, SOUND_ACCEPT});
  // Again, with nothing changed.
  press(PAD_ACCEPT);
  frame(s);
  expect_sounds({SOUND_BACK});
  s.row = 5;
  press(PAD_ACCEPT);  // accept steps a value row forward
  frame(s);
  EXPECT_EQ(s.edited.fog, FOG_LIGHT);
}

TEST_F(Graphics, ANewModeIsUndoneAfter900FramesWithoutAccept) {
  const VideoSettings before = host();
  GraphicsState s = start();
  press(PAD_MENU_LEFT);
  frame(s);
  EXPECT_EQ(s.edited.mode, VIDEO_FULLSCREEN) << "left from WINDOWED wraps to FULLSCREEN";
  s.row = 6;
  press(PAD_ACCEPT);
  frame(s);
  // The applying frame does not count itself, so the full 900 remain after it. The text shows 900
  // / 60 = 15 seconds.
  EXPECT_EQ(s.countdown, GRAPHICS_KEEP_FRAMES);
  EXPECT_EQ(host().mode, VIDEO_FULLSCREEN);
  EXPECT_FALSE(settings_written()) << "kept only when accepted";
  OptionsTexts t{};
  graphics_texts(s, t);
  EXPECT_NE(t.find("ACCEPT TO KEEP   BACK TO UNDO   15"), nullptr);
  EXPECT_NE(t.find("KEEP THESE SETTINGS"), nullptr);
  EXPECT_EQ(t.find("APPLY")->colour, ROW_NORMAL) << "no row is highlighted while the countdown runs";
  expect_sounds({SOUND_MOVE, SOUND_ACCEPT});
  // 899 quiet frames leave 1 on the counter. The text still says 1 and not 0, so a part of a
  // second is rounded up.
  for (s32 i = 0; i < GRAPHICS_KEEP_FRAMES - 1; ++i) frame(s);
  EXPECT_EQ(s.countdown, 1);
  graphics_texts(s, t);
  EXPECT_NE(t.find("ACCEPT TO KEEP   BACK TO UNDO   1"), nullptr);
  expect_sounds({});
  // The frame that brings the counter to 0 is also the one that undoes: the host and the edited
  // copy both return to the old settings.
  frame(s);
  EXPECT_EQ(s.countdown, 0);
  const VideoSettings after = host();
  EXPECT_TRUE(Shell_SameVideoSettings(&after, &before));
  EXPECT_TRUE(Shell_SameVideoSettings(&s.edited, &before));
  expect_sounds({SOUND_BACK});
  EXPECT_FALSE(settings_written());
}

TEST_F(Graphics, AcceptKeepsAndBackUndoesANewMode) {
  GraphicsState s = start();
  // Widescreen needs the same confirmation as a new mode, so its APPLY starts the countdown too.
  s.row = 2;
  press(PAD_MENU_RIGHT);
  frame(s);
  s.row = 6;
  press(PAD_ACCEPT);
  frame(s);
  ASSERT_EQ(s.countdown, GRAPHICS_KEEP_FRAMES);
  press(PAD_ACCEPT);
  frame(s);
  EXPECT_EQ(s.countdown, 0);
  EXPECT_EQ(host().widescreen, 1);
  EXPECT_TRUE(Shell_SameVideoSettings(&s.current, &s.edited));
  EXPECT_TRUE(settings_written());
  // The first switch wrote the file. Without removing it, the check after the undo could not tell
  // whether the second switch was saved.
  std::remove(settings_file_.c_str());
  s.row = 2;
  press(PAD_MENU_LEFT);
  frame(s);
  s.row = 6;
  press(PAD_ACCEPT);
  frame(s);
  // During the countdown back undoes the switch. Widescreen was 1 when the second APPLY set it to
  // 0, so 1 is what comes back.
  press(PAD_BACK);
  frame(s);
  EXPECT_EQ(s.countdown, 0);
  EXPECT_EQ(host().widescreen, 1) << "back undid the change";
  EXPECT_FALSE(settings_written());
  expect_sounds({SOUND_MOVE, SOUND_ACCEPT, SOUND_ACCEPT, SOUND_MOVE, SOUND_ACCEPT, SOUND_BACK});
}

TEST_F(Graphics, ResolutionStepsThroughTheListAndIsRefusedInBorderless) {
  GraphicsState s = start();
  s.row = 1;
  press(PAD_MENU_RIGHT);
  frame(s);
  EXPECT_EQ(s.edited.window_width, 800);
  // The first left only returns from 800 to 640; the second one wraps.
  press(PAD_MENU_LEFT);
  frame(s);
  press(PAD_MENU_LEFT);
  frame(s);
  EXPECT_EQ(s.edited.window_width, 1024) << "left from the first size wraps to the last";
  s.edited.window_width = 999;  // not listed: right starts at the first, left at the last
  press(PAD_MENU_RIGHT);
  frame(s);
  EXPECT_EQ(s.edited.window_width, 640);
  // The row edits the size that belongs to the edited mode: fullscreen goes from 800 to 1024 while
  // the window's 640 stays.
  s.edited.mode = VIDEO_FULLSCREEN;
  press(PAD_MENU_RIGHT);
  frame(s);
  EXPECT_EQ(s.edited.fullscreen_width, 1024);
  EXPECT_EQ(s.edited.window_width, 640);
  expect_sounds({SOUND_MOVE, SOUND_MOVE, SOUND_MOVE, SOUND_MOVE, SOUND_MOVE});
  s.edited.mode = VIDEO_BORDERLESS;
  // A refused step must leave the whole edited copy alone and answer with the back sound in place
  // of the move sound.
  const VideoSettings before = s.edited;
  press(PAD_MENU_RIGHT);
  frame(s);
  EXPECT_TRUE(Shell_SameVideoSettings(&s.edited, &before));
  expect_sounds({SOUND_BACK});
  OptionsTexts t{};
  graphics_texts(s, t);
  EXPECT_EQ(t.find("RESOLUTION")->colour, ROW_SELECTED);
  EXPECT_NE(t.find("1024 X 768"), nullptr) << "the desktop's size";
  EXPECT_NE(t.find("BORDERLESS USES THE DESKTOP RESOLUTION"), nullptr);
  // The selected colour wins while the cursor is on the row; only with the cursor elsewhere does
  // the row show as dimmed.
  s.row = 0;
  graphics_texts(s, t);
  EXPECT_EQ(t.find("RESOLUTION")->colour, ROW_DIMMED);
}

TEST_F(Graphics, AResolutionStepWithoutListedSizesKeepsTheSize) {
  fake_modes().clear();
  // The list must be forgotten again after the sizes are cleared, or the three from the set-up
  // could still be used.
  video_forget_display_modes();
  GraphicsState s = start();
  s.edited.mode = s.current.mode = VIDEO_FULLSCREEN;
  s.row = 1;
  for (int button : {PAD_MENU_RIGHT, PAD_MENU_LEFT}) {
    press(button);
    frame(s);
    EXPECT_EQ(s.edited.fullscreen_width, 800);
    EXPECT_EQ(s.edited.fullscreen_height, 600);
  }
  // The step still sounds like a move, although there is no size to go to.
  expect_sounds({SOUND_MOVE, SOUND_MOVE});
  s.edited.mode = VIDEO_BORDERLESS;
  OptionsTexts t{};
  graphics_texts(s, t);
  // With no sizes the fake source reports no desktop size either, and the text falls back to
  // zeros.
  EXPECT_NE(t.find("0 X 0"), nullptr);
}

TEST_F(Graphics, DisplayModeAndFogWrapAndRowsWrap) {
  GraphicsState s = start();
  press(PAD_MENU_UP);
  frame(s);
  EXPECT_EQ(s.row, 7);
  press(PAD_MENU_DOWN);
  frame(s);
  EXPECT_EQ(s.row, 0);
  s.edited.mode = VIDEO_FULLSCREEN;
  press(PAD_MENU_RIGHT);
  frame(s);
  EXPECT_EQ(s.edited.mode, VIDEO_WINDOWED);
  s.row = 5;
  press(PAD_MENU_LEFT);
  frame(s);
  EXPECT_EQ(s.edited.fog, FOG_OFF);
  s.row = 7;
  press(PAD_ACCEPT);
  // The result says whether to leave the screen, which frame() drops, so the call and the release
  // are made by hand. Accept on row 7 leaves, and so does back from another row when no countdown
  // runs.
  EXPECT_TRUE(graphics_input(s));
  release_all();
  press(PAD_BACK);
  s.row = 2;
  EXPECT_TRUE(graphics_input(s));
}

TEST_F(Graphics, AResetDuringTheCountdownUndoesTheMode) {
  const VideoSettings before = host();
  // Right on DISPLAY MODE, six downs to APPLY, accept, then START and SELECT held.
  Script script;
  // Each tap moves `at` on by 8: right at 6, the downs at 14 to 54, accept at 62, which leaves
  // `at` at 70. The reset is held from 82, 20 blanks after the accept and long before the 900
  // frames are over.
  u32 at = 6;
  taps(script, at, "0020");
  taps(script, at, "0040", 6);
  taps(script, at, "4000");
  script.push_back({at + 12, "0009"});
  pads(script);
  EXPECT_EQ(Shell_GraphicsScreen(), MENU_RESET);
  EXPECT_EQ(GAttractFlag, 1);
  const VideoSettings after = host();
  EXPECT_TRUE(Shell_SameVideoSettings(&after, &before)) << "mode " << after.mode;
  EXPECT_EQ(ScreenRestoreHook, nullptr);
  Shell_ResetIdle();
}

}  // namespace
