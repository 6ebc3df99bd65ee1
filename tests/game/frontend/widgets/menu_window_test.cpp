// A front-end menu through the real GPU command processor and the OpenGL back end: over a
// background taken from a resource pack, driven by scripted pads, flipped every frame and
// erased twice, the menu leaves its screen as the background was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "runtime/clock/vblank_clock.h"
#include "tests/game/frontend/frontend_test.h"
#include "tests/game/frontend/frontend_window.h"
#include "tools/make_fnt/fnt_writer.h"

namespace {

class MenuWindow : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(start_front_end_window());
    setenv("ZEPT_FAST", "1", 1);
    vblank_clock_reset();
    std::memset(Controls, 0, sizeof(SControl) * 2);
    psx_test_redirect(at::SFX_PlayX.address, +[](s32, s32, s32) -> u32 { return 1; });
  }
  void TearDown() override {
    gl_shutdown();
    unsetenv("ZEPT_FAST");
    vblank_clock_reset();
    PREMgr_Delete();
    FrontEndTest::TearDown();
  }
  static void begin_frame() {
    Screen_ClearOT();
    Gfx2D_ResetDepth();
  }
  // The shell's background drawn and the menus' font current, both from a pack (with `more` files)
  // read through the file module.
  void show_background_and_font(std::vector<pre::File> more = {}) {
    std::string background;
    for (auto& [name, bytes] : pre::frontend_files())
      if (name == "main_h.bmp") background = bytes;
    more.insert(more.begin(), {{"back.bmp", background}, {"menu.fnt", fnt_build(fnt_test_font(60))}});
    use_data_files({{"Fixture.pre", pre::write_pack(more)}});
    PREMgr_Create();
    ASSERT_EQ(PREManager_spoolPRENow(psx_ptr<PREManager>(GPREManager), "Fixture.pre"), 1);
    const s32 size = FileIO_Open("back.bmp");
    void* bmp = Mem_NewX(u32(size), 1, 1);
    FileIO_Load(bmp);
    LoadBMPToScreen(bmp);
    Mess_LoadFont(const_cast<char*>("menu.fnt"), -1, -1, -1);
    Mess_SetFontScale(200);
  }
};

TEST_F(MenuWindow, AMenuDrivenByThePadsAndErasedTwiceLeavesTheBackground) {
  ASSERT_NO_FATAL_FAILURE(show_background_and_font());
  const std::vector<u16> before = frame_buffer();
  ASSERT_NE(before[240 * 640 + 320], 0);

  const char* texts[5] = {"START", "OPTIONS", "TWO PLAYERS", "CREDITS", "QUIT"};
  VerticalMenu* menu =
      VerticalMenu_VerticalMenu(static_cast<VerticalMenu*>(CClass_New(sizeof(VerticalMenu))), 100, 398, 15, texts, 5,
                                nullptr, nullptr, 0);
  Sprite* left = Sprite_New("levbut2.bmp", 1, 32, 128);
  Sprite* right = Sprite_New("levbut1.bmp", 1, 32, 128);
  VerticalMenu_setSprites(menu, left, right);
  PadBuffer* pad = PadBuffer_PadBuffer(static_cast<PadBuffer*>(CClass_New(sizeof(PadBuffer))), -1);
  // Down on pad 1 at frame 1 (refused: the menu is new), at frame 5, down on pad 2 at frame 12,
  // up at frame 19; each held 3 frames. The last change's highlight is drawn from frame 24 on.
  for (int f = 0; f < 30; ++f) {
    Controls[0].button[PAD_MENU_DOWN].held = (f >= 1 && f < 3) || (f >= 5 && f < 8);
    Controls[1].button[PAD_MENU_DOWN].held = f >= 12 && f < 15;
    Controls[0].button[PAD_MENU_UP].held = f >= 19 && f < 22;
    begin_frame();
    const u32 press = PadBuffer_getPress(pad);
    if (press == PRESS_UP) VerticalMenu_up(menu);
    if (press == PRESS_DOWN) VerticalMenu_down(menu);
    PadBuffer_update(pad);
    vcall<VTABLE_AT_FRONT_END, VSLOT_DRAW>(menu);
    Screen_FlipWithHook();
  }
  EXPECT_EQ(VerticalMenu_getSelected(menu), 1);
  EXPECT_NE(frame_buffer(), before);  // the menu is on the screen
  for (int f = 0; f < 2; ++f) {
    begin_frame();
    VerticalMenu_erase(menu);
    Screen_FlipWithHook();
  }
  vdelete<VTABLE_AT_FRONT_END>(menu);
  vdelete<VTABLE_AT_FRONT_END>(pad);
  vdelete<VTABLE_AT_FRONT_END>(left);
  vdelete<VTABLE_AT_FRONT_END>(right);
  const std::vector<u16> after = frame_buffer();
  int differ = 0;
  for (std::size_t i = 0; i < after.size(); ++i) differ += after[i] != before[i];
  EXPECT_EQ(differ, 0);
}

// The menus' highlight arrows, the disc's own pictures ("levbut2.bmp" on the left, "levbut1.bmp"
// on the right), lie level with the chosen line and point at it: the pixels they change (the menu
// drawn with them against the same menu drawn without) are centred on the line's centre on each
// side of it, and each arrow is taller at its outer end than at the end next to the text. The
// pictures were boxes of 24 x 40, which the menus place as arrows of 44 x 68 centred on the line,
// so that they sat up and to the left of their places.
TEST_F(MenuWindow, TheHighlightArrowsLieLevelWithTheChosenLineAndPointAtIt) {
  std::vector<pre::File> arrows;
  for (auto& [name, bytes] : pre::sprites_pack())
    if (name == "levbut1.bmp" || name == "levbut2.bmp") arrows.emplace_back(name, bytes);
  ASSERT_NO_FATAL_FAILURE(show_background_and_font(arrows));
  const std::vector<u16> back = frame_buffer();
  Sprite* left = Sprite_New("levbut2.bmp", 1, 32, 128);
  Sprite* right = Sprite_New("levbut1.bmp", 1, 32, 128);
  const char* texts[3] = {"START", "OPTIONS", "QUIT"};
  s32 line_x = 0, line_y = 0;
  // The screen after the menu's highlight has been drawn a while, with or without the arrows.
  const auto menu_screen = [&](bool arrows) {
    const RECT all{0, 0, 640, 480};
    LoadImage(&all, reinterpret_cast<const u32*>(back.data()));
    DrawSync(0);
    VerticalMenu* menu = VerticalMenu_VerticalMenu(static_cast<VerticalMenu*>(CClass_New(sizeof(VerticalMenu))), 100,
                                                   398, 15, texts, 3, nullptr, nullptr, 1);
    if (arrows) VerticalMenu_setSprites(menu, left, right);
    for (int f = 0; f < 30; ++f) {
      begin_frame();
      vcall<VTABLE_AT_FRONT_END, VSLOT_DRAW>(menu);
      Screen_FlipWithHook();
    }
    const std::vector<u16> screen = frame_buffer();
    line_x = menu->entries[1].x;
    line_y = menu->entries[1].y;
    vdelete<VTABLE_AT_FRONT_END>(menu);
    return screen;
  };
  const std::vector<u16> plain = menu_screen(false), with_arrows = menu_screen(true);
  vdelete<VTABLE_AT_FRONT_END>(left);
  vdelete<VTABLE_AT_FRONT_END>(right);
  for (const bool on_the_left : {true, false}) {
    SCOPED_TRACE(on_the_left ? "the left arrow" : "the right arrow");
    s32 top = 480, bottom = -1, first = 640, last = -1;
    std::vector<s32> column_height(640, 0);
    for (s32 y = 0; y < 480; ++y)
      for (s32 x = on_the_left ? 0 : line_x; x < (on_the_left ? line_x : 640); ++x) {
        if (plain[size_t(y * 640 + x)] == with_arrows[size_t(y * 640 + x)]) continue;
        top = std::min(top, y), bottom = std::max(bottom, y);
        first = std::min(first, x), last = std::max(last, x);
        ++column_height[size_t(x)];
      }
    ASSERT_GE(bottom, 0) << "nothing drawn";
    EXPECT_LE(std::abs(top + bottom - 2 * line_y), 4) << "from y " << top << " to " << bottom << ", the line at " << line_y;
    const s32 outer = column_height[size_t(on_the_left ? first : last)],
              inner = column_height[size_t(on_the_left ? last : first)];
    EXPECT_GT(outer, 2 * inner) << "outer end " << outer << " pixels tall, the end at the text " << inner;
  }
}

}  // namespace
