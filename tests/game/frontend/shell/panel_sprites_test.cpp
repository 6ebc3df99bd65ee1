// The panel sprites that the level start makes from the synthetic disc's pictures, on the screen
// as the GPU command processor and the OpenGL back end put them into the frame buffer: the score
// panels and special-bar frames drawn by the heads-up display in each view of a split-screen
// frame, and the pause menus' title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/game/rindo.h"
#include "game/play/career/career.h"
#include "game/play/panel/panel.h"
#include "game/play/replay/replay.h"
#include "game/play/skater/skater.h"
#include "game/play/skater/skater_cheats.h"
#include "tests/game/frontend/frontend_test.h"
#include "tests/game/frontend/frontend_window.h"

namespace {

void no_transform(CRindo*) {}

struct Pixel {
  s32 r, g, b;
  bool drawn() const { return r || g || b; }
};

class PanelSprites : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(start_front_end_window());
    use_data_files();
    // The panel sprites as the level start makes them.
    GScorePanelSprite = psx_addr(Sprite_New("scorep.bmp", 1, 256, 256));
    GSpecialBarSprite = psx_addr(Sprite_New("spec_bar.bmp", 1, 256, 256));
    ASSERT_NE(psx_ptr<Sprite>(GScorePanelSprite)->image, nullptr);
    ASSERT_NE(psx_ptr<Sprite>(GSpecialBarSprite)->image, nullptr);
    // The skaters' models stay out of the picture.
    psx_test_redirect(at::CRindo_BuildDisplayTransform.address, &no_transform);
    psx_test_redirect(at::CRindo_TempRestore.address, &no_transform);
    std::memset(&VideoInfo[0], 0, sizeof(SVideoInfo) * 2);
    GamePaused = InMenu = 0;
    GCheatMaxStats = 0;
    NumPlayers = 2;
  }
  void TearDown() override {
    gl_shutdown();
    FrontEndTest::TearDown();
  }
  // A bare skater on the skater list, behind the one made before, with its panel index.
  static CRindo* skater(u16 index) {
    auto* s = static_cast<CRindo*>(Mem_NewX(sizeof(CRindo), 1, 1));
    std::memset(s, 0, sizeof(CRindo));
    s->panel.owner = s;
    s->panel.index = index;
    s->special_meter = 0;  // no special bar over the frame
    if (index == 0) {
      SkaterList = s;
    } else {
      SkaterList->next = psx_addr(s);
    }
    return s;
  }
  // One frame of the level's display, drawn by the GPU.
  static void draw_frame() {
    Screen_ClearOT();
    Gfx2D_ResetDepth();
    PrimPtr = CurDispBuf->prim_start;
    at::Game_Display();
    Screen_FlipFullOT();
    DrawSync(0);
  }
  // The mean colour of the 4 x 4 pixels from (x, y): one whole cell of the dithering.
  static Pixel pixel(const std::vector<u16>& picture, s32 x, s32 y) {
    Pixel sum{0, 0, 0};
    for (s32 j = y; j < y + 4; ++j)
      for (s32 i = x; i < x + 4; ++i) {
        const u16 v = picture[size_t(j * 640 + i)];
        sum.r += v & 31, sum.g += (v >> 5) & 31, sum.b += (v >> 10) & 31;
      }
    return {sum.r / 16, sum.g / 16, sum.b / 16};
  }
};

// Each two-view layout places the head of the skater list's panel at slot 2 x layout, the
// other's at the next slot (the score's place): side by side (358, 45) in the right half and
// (25, 45) in the left; above and below (25, 145) and (25, 45); in opposite quarters (112, 150)
// and (276, 45), in the empty quarters, over the grey rectangles behind them and the display's
// black bars there. Each panel sprite is drawn at (score x, score y - 20), its special-bar frame
// at (score x - 4, score y) and the special meter over the frame at (score x - 1, score y + 10);
// in graffiti the first player's panel is tinted blue and the other's red.
TEST_F(PanelSprites, EachViewOfASplitScreenShowsItsPanelAndSpecialBarFrame) {
  struct Place {
    s32 x, y;  // the score's
  };
  struct Layout {
    s32 layout;
    Place places[2];  // the head's panel, the other's
  };
  const Layout layouts[] = {{1, {{358, 45}, {25, 45}}}, {2, {{25, 145}, {25, 45}}}, {3, {{112, 150}, {276, 45}}}};
  CRindo* head = skater(0);
  CRindo* other = skater(1);
  for (const Layout& layout : layouts)
    for (const s32 mode : {GAMEMODE_GRAFFITI, GAMEMODE_TRICK_ATTACK}) {
      for (CRindo* first : {head, other}) {
        SCOPED_TRACE(testing::Message() << "layout " << layout.layout << ", mode " << mode
                                        << (first == head ? ", player 1 heads the list" : ", player 2 heads the list"));
        GameMode = mode;
        SplitLayout = layout.layout;
        Skater1 = first;
        Skater2 = first == head ? other : head;
        // A special meter of 2,000 (a bar 80 pixels wide) on the other's panel alone.
        head->special_meter = 0;
        other->special_meter = 2000;
        const RECT screen{0, 0, 640, 480};
        ClearImage2(&screen, 0, 0, 0);
        DrawSync(0);
        draw_frame();
        ASSERT_EQ(SplitLayout, layout.layout);
        const std::vector<u16> picture = frame_buffer();
        Pixel panels[2];
        for (s32 i = 0; i < 2; ++i) {
          const Place& p = layout.places[i];
          panels[i] = pixel(picture, p.x + 80, p.y - 15);  // the panel, right of its frame
          EXPECT_TRUE(panels[i].drawn() && panels[i].r + panels[i].b > 8)
              << "no score panel at " << p.x << ", " << p.y - 20 << ": " << panels[i].r << " " << panels[i].g << " "
              << panels[i].b;
          const Pixel frame = pixel(picture, p.x + 6, p.y + 3);
          EXPECT_TRUE(frame.drawn() && frame.g > frame.r && frame.g > frame.b)
              << "no special-bar frame at " << p.x - 4 << ", " << p.y << ": " << frame.r << " " << frame.g << " "
              << frame.b;
        }
        // The meter's green (150 of 255 on its left, 150 with blue 50 on its right), over the frame.
        const Place& m = layout.places[1];
        const Pixel meter = pixel(picture, m.x + 20, m.y + 10);
        const Pixel none = pixel(picture, layout.places[0].x + 20, layout.places[0].y + 10);
        EXPECT_GT(meter.g, none.g) << "no special meter at " << m.x - 1 << ", " << m.y + 10 << ": " << meter.r
                                   << " " << meter.g << " " << meter.b;
        if (mode != GAMEMODE_GRAFFITI) {
          EXPECT_EQ((std::vector<s32>{panels[0].r, panels[0].g, panels[0].b}),
                    (std::vector<s32>{panels[1].r, panels[1].g, panels[1].b}))
              << "one colour for both panels";
          continue;
        }
        // Player 1's blue tint takes red away, the other's red tint blue.
        const Pixel& blue = first == head ? panels[0] : panels[1];
        const Pixel& red = first == head ? panels[1] : panels[0];
        EXPECT_LT(blue.r, red.r);
        EXPECT_GT(blue.b, red.b);
      }
    }
}

// The pause menus' title ("paused.bmp", made by the level start in columns of 64), drawn where
// the pause menus draw it, at (128, 20), lies centred across the 512 pixels of the screen and
// spells its word: six letters, six runs of columns holding the lettering's white. The picture
// was a plain grey box of 64 x 24, which stood left of the middle and read as nothing.
TEST_F(PanelSprites, ThePauseMenusTitleIsCentredAndSpellsItsWord) {
  Sprite* paused = Sprite_New("paused.bmp", 1, 64, 256);
  ASSERT_NE(paused->image, nullptr);
  const RECT screen{0, 0, 640, 480};
  ClearImage2(&screen, 0, 0, 0);
  DrawSync(0);
  Screen_ClearOT();
  Gfx2D_ResetDepth();
  PrimPtr = CurDispBuf->prim_start;
  Sprite_draw(paused, 128, 20, 1, -1, -1, -1);
  Screen_FlipFullOT();
  DrawSync(0);
  const std::vector<u16> picture = frame_buffer();
  vdelete<VTABLE_AT_FRONT_END>(paused);
  s32 left = 640, right = -1;
  std::vector<bool> lettered(640, false);
  for (s32 y = 0; y < 240; ++y)
    for (s32 x = 0; x < 640; ++x) {
      const u16 v = picture[size_t(y * 640 + x)];
      const s32 r = v & 31, g = (v >> 5) & 31, b = (v >> 10) & 31;
      if (!(r || g || b)) continue;
      left = std::min(left, x), right = std::max(right, x);
      if (r > 24 && g > 24 && b > 24) lettered[size_t(x)] = true;
    }
  ASSERT_GE(right, 0) << "nothing drawn";
  EXPECT_LE(std::abs(left + right + 1 - 512), 2) << "drawn from x " << left << " to " << right;
  s32 runs = 0;
  for (s32 x = 0; x < 640; ++x) runs += lettered[size_t(x)] && (x == 0 || !lettered[size_t(x - 1)]);
  EXPECT_EQ(runs, 6) << "runs of lettered columns";
}

}  // namespace
