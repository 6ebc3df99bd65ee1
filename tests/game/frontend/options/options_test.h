// What the option screens' tests share: the front end's set-up with the options picture, a
// Settings.ini of the test's own, the sounds played, and scripted pad words.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/frontend/options/options.h"
#include "gpu/window/display_modes.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/input/control_bindings.h"
#include "runtime/input/input.h"
#include "runtime/settings/settings_file.h"
#include "tests/game/frontend/frontend_test.h"
#include "tools/make_fnt/fnt_writer.h"

inline std::vector<s32>& option_sounds() {
  static std::vector<s32> s;
  return s;
}

// The display sizes the host lists: the last is the desktop's; no usable-area limit.
struct Size {
  int w, h;
};
inline std::vector<Size>& fake_modes() {
  static std::vector<Size> m;
  return m;
}
inline const DisplayModeSource fake_source = {
    [](int) { return int(fake_modes().size()); },
    [](int, int i, int* w, int* h, int* r) {
      *w = fake_modes()[size_t(i)].w;
      *h = fake_modes()[size_t(i)].h;
      *r = 60;
      return true;
    },
    [](int, int* w, int* h, int* r) {
      if (fake_modes().empty()) return false;
      *w = fake_modes().back().w;
      *h = fake_modes().back().h;
      *r = 60;
      return true;
    },
    [](int, int*, int*) { return false; },
};

class OptionsTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    use_data_files();
    settings_dir_ = test_temp_dir(std::string("options_") + testing::UnitTest::GetInstance()->current_test_info()->name());
    settings_file_ = settings_dir_ + "/Settings.ini";
    std::remove(settings_file_.c_str());
    settings_use_path(settings_file_.c_str());
    settings_read();
    std::remove(settings_file_.c_str());  // only what the screens write
    use_scripted_pad();
    option_sounds().clear();
    psx_test_redirect(at::SFX_PlayX.address, +[](s32 sound, s32, s32) -> u32 {
      option_sounds().push_back(sound);
      return 0;
    });
    Mess_LoadFont(const_cast<char*>("mainf.fnt"), static_cast<char*>(heap_copy(fnt_build(fnt_test_font(60)))), -1,
                  -1, -1);
  }
  bool settings_written() const {
    std::FILE* f = std::fopen(settings_file_.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
  }
  std::string settings_text() const { return read_text_file(settings_file_); }
  using Script = std::vector<std::pair<u32, std::string>>;
  // Pad words (or key names) held from the given number of blanks after now on.
  static std::string timed(const Script& entries) {
    std::string text;
    const u32 now = vblank_count();
    for (const auto& [after, value] : entries)
      text += (text.empty() ? "" : ",") + std::to_string(now + after) + ":" + value;
    return text;
  }
  // `count` presses of a pad word, 4 blanks held and 4 released each, from `at` on.
  static void taps(Script& script, u32& at, const char* word, int count = 1) {
    for (int i = 0; i < count; ++i, at += 8) {
      script.push_back({at, word});
      script.push_back({at + 4, "0000"});
    }
  }
  static void pads(const Script& entries) {
    setenv("ZEPT_INPUT", timed(entries).c_str(), 1);
    input_reset_for_tests();
  }
  static void keys(const Script& entries) {
    setenv("ZEPT_KEYS", timed(entries).c_str(), 1);
    input_reset_for_tests();
  }
  static void press(int button, int player = 0) {
    Controls[player].button[button].pressed = 1;
    Controls[player].button[button].held = 1;
  }
  static void release_all() {
    for (SControl& c : Controls)
      for (SButton& b : c.button) b = {};
  }
  static void expect_sounds(std::vector<s32> expected) {
    EXPECT_EQ(option_sounds(), expected);
    option_sounds().clear();
  }

  std::string settings_dir_, settings_file_;
};
