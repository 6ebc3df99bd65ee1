// The score panels of a two-player game on the screen: the panel and special-bar frame sprites
// that the level start makes, drawn by the heads-up display in each view of a split-screen
// frame, as the GPU command processor and the OpenGL back end put them into the frame buffer.
#include <gtest/gtest.h>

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

// Side by side, the head of the skater list has its panel at slot 2 (score at 358, 45) in the
// right half, the other at slot 3 (25, 45) in the left half. Each panel sprite is drawn at
// (score x, score y - 20), its special-bar frame at (score x - 4, score y); in graffiti the
// first player's panel is tinted blue and the other's red.
TEST_F(PanelSprites, EachViewOfASplitScreenShowsItsPanelAndSpecialBarFrame) {
  CRindo* head = skater(0);
  CRindo* other = skater(1);
  for (const s32 mode : {GAMEMODE_GRAFFITI, GAMEMODE_TRICK_ATTACK}) {
    for (CRindo* first : {head, other}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << (first == head ? ", player 1 heads the list" : ", player 2 heads the list"));
      GameMode = mode;
      SplitLayout = 1;
      Skater1 = first;
      Skater2 = first == head ? other : head;
      const RECT screen{0, 0, 640, 480};
      ClearImage2(&screen, 0, 0, 0);
      DrawSync(0);
      draw_frame();
      ASSERT_EQ(SplitLayout, 1);
      const std::vector<u16> picture = frame_buffer();
      struct Place {
        s32 x, y;  // the score's
      };
      Pixel panels[2];
      const Place places[2] = {{358, 45}, {25, 45}};  // the head's panel, the other's
      for (s32 i = 0; i < 2; ++i) {
        const Place& p = places[i];
        panels[i] = pixel(picture, p.x + 80, p.y - 15);  // the panel, right of its frame
        EXPECT_TRUE(panels[i].drawn()) << "no score panel at " << p.x << ", " << p.y - 20;
        const Pixel frame = pixel(picture, p.x + 6, p.y + 3);
        EXPECT_TRUE(frame.drawn() && frame.g > frame.r && frame.g > frame.b)
            << "no special-bar frame at " << p.x - 4 << ", " << p.y << ": " << frame.r << " " << frame.g << " "
            << frame.b;
      }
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

}  // namespace
