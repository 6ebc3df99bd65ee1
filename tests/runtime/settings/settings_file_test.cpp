#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "gpu/window/video_settings.h"
#include "runtime/host/host.h"
#include "runtime/input/control_bindings.h"
#include "runtime/settings/settings_file.h"
#include "tests/support/run_program.h"
#include "tests/support/unix_command.h"

namespace {

struct SettingsFile : testing::Test {
  std::string dir, path;
  void SetUp() override {
    dir = test_temp_dir(std::string("settings_") + testing::UnitTest::GetInstance()->current_test_info()->name());
    path = dir + "/Settings.ini";
    settings_use_path(path.c_str());
  }
  // settings_read with its log lines.
  std::string read_logged() {
    testing::internal::CaptureStderr();
    settings_read();
    return testing::internal::GetCapturedStderr();
  }
  static int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(SettingsFile, MissingFileGetsTheDefaults) {
  std::string log = read_logged();
  EXPECT_NE(log.find("settings: wrote the defaults to " + path), std::string::npos) << log;
  std::string text = read_text_file(path);
  EXPECT_EQ(text.rfind("; Zeptiva (PC) settings. Options > Graphics edits the display,\n"
                       "; Options > Player 1/2 Controls the controls.\n\n;", 0),
            0u);
  for (const char* line : {"\n[Video]\nMode = Windowed\nWindowSize = 960x720\nFullscreenResolution =\n"
                           "Widescreen = On\nDrawDistance = 100\nObjectDistance = 100\nFog = Normal\n",
                           "\n[Skate Keyboard]\nUp = W, Up\n", "\nOllie = Space, Keypad 2\n",
                           "\n[Skate Gamepad 2]\nUp = DPadUp, LSUp\n", "\nOllie = A\n",
                           "\n[Menu Keyboard]\nUp = Up, W\n", "\nBack = Escape, Backspace\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_FALSE(file_exists((path + ".tmp").c_str()));
}

// Every key and every kind of binding survives a read and a write.
TEST_F(SettingsFile, EveryKeyRoundTrips) {
  ASSERT_TRUE(write_file(path,
                         "[Video]\r\n"
                         "Mode = Fullscreen\r\n"
                         "WindowSize = 1280x960\r\n"
                         "FullscreenResolution = 1920x1080\r\n"
                         "Widescreen = Off\r\n"
                         "DrawDistance = full\r\n"
                         "ObjectDistance = 250\r\n"
                         "Fog = light\r\n"
                         "[Skate Keyboard]\n"
                         "Ollie = , Keypad 2\n"
                         "Pause = Comma\n"
                         "Grab = Left Shift, Right Ctrl\n"
                         "Camera =\n"
                         "Flip = Keypad Comma\n"
                         "[skate gamepad]\n"
                         "Ollie = RT, LSDown\n"
                         "[Skate Gamepad 2]\n"
                         "Grind = None, RSRight\n"
                         "[Menu Keyboard]\n"
                         "Accept = Return\n"
                         "[Menu Gamepad]\n"
                         "Back = ,\n"
                         "[Menu Gamepad 2]\n"
                         "Accept = Start, LS\n"));
  read_logged();
  const VideoSettings& v = video_settings();
  EXPECT_EQ(v.mode, VIDEO_FULLSCREEN);
  EXPECT_EQ(v.fullscreen_width, 1920);
  EXPECT_EQ(v.draw_distance, DRAW_DISTANCE_FULL);
  EXPECT_EQ(v.fog, FOG_LIGHT);
  EXPECT_EQ(input_get_binding(0, false, 4, 0), -1);
  EXPECT_EQ(input_get_binding(0, false, 4, 1), input_key_from_name("Keypad 2"));
  EXPECT_EQ(input_get_binding(0, false, 13, 0), 54);
  EXPECT_EQ(input_get_binding(0, false, 13, 1), -1);
  EXPECT_EQ(input_get_binding(1, true, 7, 1), 23);
  ASSERT_TRUE(settings_write_file());
  std::string written = read_text_file(path);
  for (const char* line :
       {"\nMode = Fullscreen\nWindowSize = 1280x960\nFullscreenResolution = 1920x1080\nWidescreen = Off\n"
        "DrawDistance = Full\nObjectDistance = 250\nFog = Light\n",
        "\nOllie = , Keypad 2\n", "\nPause = Comma\n", "\nGrab = Left Shift, Right Ctrl\n", "\nCamera =\n",
        "\nFlip = Keypad Comma\n", "\nOllie = RT, LSDown\n", "\nGrind = , RSRight\n", "\nAccept = Return\n",
        "\n[Menu Gamepad]\nUp = DPadUp, LSUp\nDown = DPadDown, LSDown\nLeft = DPadLeft, LSLeft\n"
        "Right = DPadRight, LSRight\nAccept = A\nBack =\n",
        "\nAccept = Start, LS\n"})
    EXPECT_NE(written.find(line), std::string::npos) << line;
  // A second pass changes nothing.
  settings_use_path(path.c_str());
  read_logged();
  ASSERT_TRUE(settings_write_file());
  EXPECT_EQ(read_text_file(path), written);
}

TEST_F(SettingsFile, GrammarOfSectionsKeysAndLines) {
  std::string long_comment = "; " + std::string(509, 'x') + "Widescreen = Off";  // 527 characters
  const std::string text =
      "\xEF\xBB\xBFMode = Fullscreen\n"  // before any section (after a byte-order mark): ignored silently
      "  [  video ]  \n"
      "mode=Borderless   \n"
      "this line has no equals sign\n"
      "# a comment\n" +
      long_comment +
      "\n"
      "[Extras]\na = 1\nb = 2\nc = 3\n"
      "[Video]\nObjectDistance = 20\n"
      "[Extras]\nd = 4\n"
      "[Skate Keyboard]\nKickflip = K\nOllie = Nosuchkey, Space\n";
  ASSERT_TRUE(write_file(path, text));
  std::string log = read_logged();
  EXPECT_EQ(video_settings().mode, VIDEO_BORDERLESS);
  EXPECT_EQ(video_settings().object_distance, 50);
  EXPECT_EQ(video_settings().widescreen, 1) << "the end of an over-long line is not a line of its own";
  EXPECT_EQ(count(log, "Settings.ini: unknown section [Extras]"), 2) << log;
  EXPECT_EQ(count(log, "longer than 511 characters"), 1) << log;
  EXPECT_NE(log.find("Settings.ini: unknown action \"Kickflip\" in [Skate Keyboard]"), std::string::npos);
  EXPECT_NE(log.find("Settings.ini: unknown key \"Nosuchkey\""), std::string::npos);
  EXPECT_EQ(input_get_binding(0, false, 4, 0), -1);
  EXPECT_EQ(input_get_binding(0, false, 4, 1), input_key_from_name("Space"));
  EXPECT_EQ(count(log, "unknown"), 4) << log;
  EXPECT_NE(log.find("settings: " + path), std::string::npos);
  EXPECT_EQ(read_file(path), text) << "reading never rewrites the file";

  // A byte-order mark before the first section line does not hide that section.
  ASSERT_TRUE(write_file(path, "\xEF\xBB\xBF[Video]\nFog = Off\n"));
  settings_use_path(path.c_str());
  log = read_logged();
  EXPECT_EQ(video_settings().fog, FOG_OFF) << log;
}

// A file is read no further than SETTINGS_MAX_BYTES: what lies before them counts, what
// follows is not read (a file of gigabytes, or one that never ends, is not read whole).
TEST_F(SettingsFile, AFileIsReadOnlyToItsSizeCap) {
  std::string text = "[Video]\nFog = Off\n";
  while (text.size() <= SETTINGS_MAX_BYTES) text += "; " + std::string(200, 'c') + "\n";
  ASSERT_TRUE(write_file(path, text + "Mode = Fullscreen\n"));
  std::string log = read_logged();
  EXPECT_EQ(video_settings().fog, FOG_OFF) << "the lines before the cap are read";
  EXPECT_EQ(video_settings().mode, VIDEO_WINDOWED) << "the line after it is not";
  EXPECT_NE(log.find("settings: " + path + " is longer than 1048576 bytes; what follows them is not read"),
            std::string::npos)
      << log;

  // A file of exactly the cap is read whole, with no such line.
  text = "[Video]\nMode = Fullscreen\n";
  text += std::string(SETTINGS_MAX_BYTES - text.size() - 1, ';') + "\n";
  ASSERT_TRUE(write_file(path, text));
  settings_use_path(path.c_str());
  log = read_logged();
  EXPECT_EQ(video_settings().mode, VIDEO_FULLSCREEN);
  EXPECT_EQ(log.find("bytes; what follows them is not read"), std::string::npos) << log;
}

TEST_F(SettingsFile, UnreadableFileIsNeverReplacedByDefaults) {
  // A folder in the file's place: it exists, yet cannot be read as a file.
  ASSERT_TRUE(make_directories(path.c_str()));
  std::string log = read_logged();
  EXPECT_NE(log.find("cannot read"), std::string::npos) << log;
  EXPECT_EQ(log.find("wrote the defaults"), std::string::npos) << log;
  EXPECT_FALSE(file_is_regular(path.c_str()));
  EXPECT_FALSE(file_exists((path + ".tmp").c_str()));
  EXPECT_EQ(video_settings().window_width, 960);  // the defaults are in use
}

TEST_F(SettingsFile, FailedWriteKeepsTheOldFile) {
  const std::string old_text = "[Video]\nMode = Borderless\n";
  ASSERT_TRUE(write_file(path, old_text));
  read_logged();
  // The temporary file lands on a full disk: every write after the first buffer fails.
  std::string temp = path + ".tmp";
  // (-f: under Wine a link to a device cannot be removed from the Windows side, so a former run's
  // link may still be there.)
  ASSERT_EQ(run_unix_command("ln -sf /dev/full " + shell_quoted(unix_path(temp))), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(settings_write_file());
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("cannot write " + path), std::string::npos) << log;
  EXPECT_EQ(read_file(path), old_text);
  EXPECT_FALSE(file_exists(temp.c_str()));
  run_unix_command("rm -f " + shell_quoted(unix_path(temp)));

  // A folder that cannot take the temporary file (a file stands where it should be): the
  // message names it.
  ASSERT_TRUE(write_file(dir + "/not a folder", "x"));
  std::string unwritable = dir + "/not a folder/Settings.ini";
  settings_use_path(unwritable.c_str());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(settings_write_file());
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("cannot write " + unwritable + ".tmp"), std::string::npos) << log;
  EXPECT_EQ(read_file(dir + "/not a folder"), "x");

  // A folder in the target's place: the move fails, the temporary file goes.
  std::string blocked = dir + "/blocked.ini";
  ASSERT_TRUE(make_directories((blocked + "/inside").c_str()));
  settings_use_path(blocked.c_str());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(settings_write_file());
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("cannot write " + blocked), std::string::npos) << log;
  EXPECT_FALSE(file_exists((blocked + ".tmp").c_str()));
  EXPECT_TRUE(file_exists((blocked + "/inside").c_str()));
}

TEST_F(SettingsFile, AFolderDeletedWhileTheGameRunsIsMadeAgainByTheNextWrite) {
  ASSERT_TRUE(make_directories((dir + "/deleted/Zeptiva").c_str()));
  std::string inner = dir + "/deleted/Zeptiva/Settings.ini";
  settings_use_path(inner.c_str());
  read_logged();
  ASSERT_TRUE(file_exists(inner.c_str()));
  std::filesystem::remove_all(dir + "/deleted");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(settings_write_file());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("cannot write"), std::string::npos) << log;
  EXPECT_NE(read_file(inner).find("[Video]"), std::string::npos);
}

// A FIFO in the settings file's place (made by the fixture tool): read at once as unreadable,
// the defaults used, the FIFO left as it is.
TEST(SettingsFifo, IsNotWaitedOn) {
#if defined(_WIN32)
  GTEST_SKIP() << "FIFOs are made by the Linux fixture tool";
#endif
  std::string path = test_temp_dir("fifo") + "/Settings.ini";
  ASSERT_EQ(run_program({tool_program("make_bad_input"), "fifo", path}).exit_code, 0);
  settings_use_path(path.c_str());
  testing::internal::CaptureStderr();
  settings_read();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("settings: cannot read " + path + "; using the defaults"), std::string::npos) << log;
  EXPECT_FALSE(file_is_regular(path.c_str()));
  EXPECT_TRUE(file_exists(path.c_str()));
}

}  // namespace
