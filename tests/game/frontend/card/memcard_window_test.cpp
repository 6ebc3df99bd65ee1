// The shell's memory-card screens on a real OpenGL back end, read back from the frame buffer:
// what they draw over the shell's background is gone again when they end.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/frontend/card/card.h"
#include "game/frontend/ingame/ingame.h"
#include "game/play/career/career.h"
#include "game/play/replay/replay.h"
#include "runtime/saves/saves.h"
#include "tests/game/frontend/frontend_test.h"
#include "tests/game/frontend/frontend_window.h"
#include "tools/make_career_image/career_image_writer.h"
#include "tools/make_fnt/fnt_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr u32 kCross = 0x4000;

class MemCardWindow : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(start_front_end_window());
    saves_dir = test_temp_dir("memcard_window_saves");
    fs::remove_all(saves_dir);
    fs::create_directories(saves_dir);
    setenv("ZEPT_SAVE_DIR", saves_dir.c_str(), 1);
    saves_forget();
    use_scripted_pad();
    psx_test_redirect(at::SFX_PlayX.address, +[](s32, s32, s32) -> u32 { return 1; });
    Mess_LoadFont(const_cast<char*>("mainf.fnt"), static_cast<char*>(heap_copy(fnt_build(fnt_test_font(60)))), -1,
                  -1, -1);
    Mess_SetFontScale(200);
    NumPlayers = 1;
    Career_Init();
    Front_CreateMenus();
  }
  void TearDown() override {
    Front_DeleteMemCardMenus();
    Front_DeleteMemCardItems();
    gl_shutdown();
    unsetenv("ZEPT_SAVE_DIR");
    saves_forget();
    FrontEndTest::TearDown();
  }
  // A career save on the card as the host keeps it, its checksum broken when asked.
  void put_career(const char* name, bool broken) {
    const std::string image = career_image_build(CareerData, name, broken);
    u8* at = static_cast<u8*>(Mem_NewX(u32(image.size()), 1, 1));
    std::memcpy(at, image.data(), image.size());
    const SaveSpan span{psx_addr(at + CARD_HEAD_BYTES), u32(image.size()) - CARD_HEAD_BYTES};
    ASSERT_EQ(saves_write(SAVE_CAREER, name, 1, &span), 1);
    Mem_Delete(at);
  }
  // The shell's background: no pixel black (the captures take black as see-through) and no two
  // neighbours alike, so that a piece put back at the wrong place shows.
  static std::vector<u16> put_background() {
    std::vector<u16> pixels(640 * 480);
    for (s32 y = 0; y < 480; ++y)
      for (s32 x = 0; x < 640; ++x) pixels[size_t(y * 640 + x)] = u16(1 + (x % 31) + (y % 29 + 1) * 32 + (x / 31 % 8 + 2) * 1024);
    const RECT all{0, 0, 640, 480};
    LoadImage(&all, reinterpret_cast<const u32*>(pixels.data()));
    DrawSync(0);
    return frame_buffer();
  }
  static s32 differing(const std::vector<u16>& a, const std::vector<u16>& b) {
    s32 n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += (a[i] & 0x7FFF) != (b[i] & 0x7FFF);
    return n;
  }
  std::string saves_dir;
};

// The frame buffer after the last flip of the career's loading frames (state 21).
std::vector<u16> last_loading_frame;

// The shell's career load from the options: the list, "loading saved game", then "memory card
// error" (a save that fails its check, which waits for a button) or the career loaded, and back
// to the shell with its background as it was. "loading saved game" was drawn straight into the
// frame and stayed there, under the message box and the options menu that followed; while it
// showed, the list's scroll hint stayed beside it.
TEST_F(MemCardWindow, ACareerLoadLeavesTheShellsBackgroundAsItWas) {
  static void (*const watching_flip)() = [] {
    Screen_FlipWithHook();
    if (GMemCardState == 21) last_loading_frame = frame_buffer();
  };
  psx_test_redirect(at::Screen_FlipWithHook.address, watching_flip);
  const struct {
    const char* what;
    s32 careers;
    bool broken;
    s32 result;
  } cases[] = {
      {"six careers that fail their check, the list with its scroll hint", 6, true, 0},
      {"one career that loads", 1, false, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(saves_dir);
    saves_forget();
    for (s32 i = 0; i < c.careers; ++i) ASSERT_NO_FATAL_FAILURE(put_career(("CARD " + std::to_string(i)).c_str(), c.broken));
    last_loading_frame.clear();
    const std::vector<u16> background = put_background();
    // The list is up within 40 blanks; cross takes the first save, and any button leaves the error.
    script({{40, kCross}, {44, 0}, {120, kCross}, {124, 0}});
    EXPECT_EQ(Shell_LoadCareerScreen(), c.result);
    EXPECT_EQ(differing(background, frame_buffer()), 0) << "left on the background";
    ASSERT_EQ(last_loading_frame.size(), background.size());
    // "loading saved game" is at y 240; nothing else is on the screen then.
    const std::vector<u16> above(last_loading_frame.begin(), last_loading_frame.begin() + 640 * 220),
        below(last_loading_frame.begin() + 640 * 250, last_loading_frame.end());
    EXPECT_EQ(differing(above, std::vector<u16>(background.begin(), background.begin() + 640 * 220)), 0);
    EXPECT_EQ(differing(below, std::vector<u16>(background.begin() + 640 * 250, background.end())), 0);
    EXPECT_GT(differing(last_loading_frame, background), 0) << "\"loading saved game\" drawn";
    Career_Init();
  }
}

// The preferences after the shell's career load: a career that loads brings its own; a load left
// (no career on the card) or failed (a save that fails its check) keeps the live ones, which the
// options changed after they were last copied into the career block. Those reverted to the
// block's copy, so that "trick tips" and "score display" showed their old values again after LOAD
// DATA found nothing to load.
TEST_F(MemCardWindow, ACareerLoadThatLoadsNothingKeepsTheLivePreferences) {
  const struct {
    const char* what;
    s32 careers;
    bool broken;
    s32 result, tips, score;
  } cases[] = {
      {"no career on the card", 0, false, -1, 0, 0},
      {"a career that fails its check", 1, true, 0, 0, 0},
      {"a career that loads, saved with both on", 1, false, 19, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(saves_dir);
    saves_forget();
    Career_Init();
    GPrefTrickTips = GPrefScoreDisplay = 1;
    Options_SetPreferences();
    for (s32 i = 0; i < c.careers; ++i) ASSERT_NO_FATAL_FAILURE(put_career(("CARD " + std::to_string(i)).c_str(), c.broken));
    GPrefTrickTips = GPrefScoreDisplay = 0;  // as the options' toggles leave them
    script({{40, kCross}, {44, 0}, {120, kCross}, {124, 0}});
    EXPECT_EQ(Shell_LoadCareerScreen(), c.result);
    EXPECT_EQ(GPrefTrickTips, c.tips);
    EXPECT_EQ(GPrefScoreDisplay, c.score);
  }
  Career_Init();
}

}  // namespace
