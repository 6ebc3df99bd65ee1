// The board selects' columns and the level select's carousel through the real GPU command
// processor and the OpenGL back end: what each screen leaves in the frame buffer once its
// pictures have loaded, read back and written as a picture (the build's
// tests/artefacts/select) for a person to look at.
#include <cctype>
#include <string>
#include <utility>

#include "gpu/window/bmp_dump.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/host/host.h"
#include "tests/game/frontend/frontend_window.h"
#include "tests/game/frontend/select/select_test.h"
#include "tools/game_image/game_tables.h"
#include "tools/game_image/select_tables.h"
#include "tools/game_run/screen_reader.h"
#include "tools/make_pre/level_previews.h"

namespace {

class SelectWindow : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(start_front_end_window());
    Mess_UnloadAllFonts();
    Mess_LoadFont(const_cast<char*>("mainf.fnt"), -1, -1, -1);
    GameMode = GAMEMODE_FREE_SKATE;
    Shell_FreeFileSet();
    Shell_ResetFileSetState();
  }
  void TearDown() override {
    gl_shutdown();
    SelectTest::TearDown();
  }
  static void keep(const std::vector<u16>& pixels, const char* name) {
    const std::string dir = std::string(ZEPT_TOOLS_DIR) + "/../tests/artefacts/select";
    make_directories(dir.c_str());
    std::vector<u32> rgb(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
      const u32 p = pixels[i];
      rgb[i] = (p & 31) << 19 | (p >> 5 & 31) << 11 | (p >> 10 & 31) << 3;
    }
    EXPECT_EQ(bmp_write((dir + "/" + name).c_str(), rgb.data(), 640, 640, 480), 0);
  }
  // Pixels of a rectangle of the frame buffer that are not black, and those of one colour.
  struct Count {
    s32 lit, of_colour;
  };
  static Count count(const std::vector<u16>& s, s32 x, s32 y, s32 w, s32 h, u16 colour) {
    Count c{0, 0};
    for (s32 j = y; j < y + h; ++j)
      for (s32 i = x; i < x + w; ++i) {
        const u16 p = s[size_t(j * 640 + i)] & 0x7FFF;
        c.lit += p != 0;
        c.of_colour += p == colour;
      }
    return c;
  }
  static u16 colour(u8 r, u8 g, u8 b) { return u16(r >> 3 | (g >> 3) << 5 | (b >> 3) << 10); }
  // The Data folder with the skaters' preview models.
  void use_preview_models() {
    std::vector<pre::File> models;
    for (s32 slot = 0; slot < ROSTER_ROWS; ++slot)
      if (!synthetic_frontend_model(slot).empty())
        models.emplace_back(synthetic_frontend_model(slot) + ".PSX", synthetic_frontend_model_file(slot));
    use_data_files(models);
  }
  // The pixels of a band of the screen that differ between two frames.
  static s32 changed(const std::vector<u16>& a, const std::vector<u16>& b, s32 x, s32 y, s32 w, s32 h) {
    s32 n = 0;
    for (s32 j = y; j < y + h; ++j)
      for (s32 i = x; i < x + w; ++i) n += a[size_t(j * 640 + i)] != b[size_t(j * 640 + i)];
    return n;
  }
  // Runs a screen, taking the frame buffer as frame `at` began and accepting at `accept` (or
  // leaving through the reset flag).
  std::vector<u16> shot_of(const std::function<s32()>& run_screen, s32 at, s32 accept, bool reset = false) {
    std::vector<u16> shot;
    frames() = 0;
    on_flip() = [&] {
      if (frames() == at) shot = frame_buffer();
      if (frames() == accept && reset) GAttractFlag = 1;
      if (frames() == accept && !reset) script({{1, kCross}, {5, 0}});
      if (frames() > accept + 200) {
        ADD_FAILURE() << "the screen was still running";
        GAttractFlag = 1;
      }
    };
    run_screen();
    on_flip() = nullptr;
    GAttractFlag = 0;
    return shot;
  }
};

TEST_F(SelectWindow, TheBoardColumnsShowTheirPictures) {
  CareerData.deck[0] = 0, CareerData.trucks[0] = TRUCKS_MEDIUM, CareerData.wheels[0] = 0;
  const std::vector<u16> one = shot_of([] { return Shell_BoardSelect(0); }, 120, 130);
  ASSERT_EQ(one.size(), 640u * 480u);
  keep(one, "board_select.bmp");
  // Deck 0's picture (red 240, green 120) in the deck window, the trucks' grey in theirs.
  const Count deck = count(one, 144 + 31, 117 + 12, 60, 250, colour(240, 120, 0));
  EXPECT_GT(deck.of_colour, 60 * 250 / 2) << "lit " << deck.lit;
  const Count trucks = count(one, 289 + 13, 261 + 17, 124, 96, colour(160, 160, 160));
  EXPECT_GT(trucks.of_colour, 124 * 96 / 2) << "lit " << trucks.lit;

  // Two players: the same columns smaller on each half; player 2 on the right.
  CareerData.deck[1] = 0, CareerData.trucks[1] = TRUCKS_MEDIUM, CareerData.wheels[1] = 0;
  const std::vector<u16> two = shot_of([] { return Shell_BoardSelect2P(0); }, 140, 150, true);
  keep(two, "board_select_2p.bmp");
  for (s32 p = 0; p < 2; ++p) {
    const Count d = count(two, kSyntheticBoard2PLayout.deck_x[p] + 21, 119 + 9, 28, 120, colour(240, 120, 0));
    EXPECT_GT(d.of_colour, 28 * 120 / 2) << "player " << p << " lit " << d.lit;
  }
}

TEST_F(SelectWindow, AnAcceptedHalfShowsItsTexts) {
  // Player 1 accepts at 100; the shot at 120 has the two lines over the columns' place.
  const s32 x = kSyntheticBoard2PLayout.accepted_x[0];
  std::vector<u16> before, after;
  frames() = 0;
  on_flip() = [&] {
    if (frames() == 100) {
      before = frame_buffer();
      script({{1, kCross}, {5, 0}});
    }
    if (frames() == 120) {
      after = frame_buffer();
      GAttractFlag = 1;
    }
  };
  EXPECT_EQ(Shell_BoardSelect2P(0), 0);
  on_flip() = nullptr;
  GAttractFlag = 0;
  ASSERT_FALSE(after.empty());
  keep(after, "board_select_2p_chosen.bmp");
  s32 changed = 0;
  for (s32 j = 160; j < 210; ++j)
    for (s32 i = x - 40; i < x + 40; ++i) changed += before[size_t(j * 640 + i)] != after[size_t(j * 640 + i)];
  EXPECT_GT(changed, 100) << "\"board\" and \"chosen\" are drawn";
}

// The picture slot (drawn at (135, 112), clipped to 442 x 154 at (137, 115)) shows the cursor's
// level's picture over its whole width and height, with the level's name readable on it, and
// after a move the next level's picture as wholly: nothing is left beside it of the picture that
// slid out or of the black box of a level without a picture.
TEST_F(SelectWindow, TheCarouselShowsTheLevelsPicture) {
  CareerData.level_cursor = 0;
  CareerData.records[0].tapes = 2;  // the second level open, so that its picture keeps its colours
  std::vector<u16> first, moved;
  frames() = 0;
  on_flip() = [&] {
    if (frames() == 120) {
      first = frame_buffer();
      script({{1, kRight}, {5, 0}});
    }
    if (frames() == 170) {
      moved = frame_buffer();
      script({{1, kCross}, {5, 0}});
    }
    if (frames() > 400) {
      ADD_FAILURE() << "the screen was still running";
      GAttractFlag = 1;
    }
  };
  EXPECT_EQ(Shell_LevelSelect(0), 1);
  on_flip() = nullptr;
  GAttractFlag = 0;
  ASSERT_EQ(first.size(), 640u * 480u);
  ASSERT_EQ(moved.size(), 640u * 480u);
  keep(first, "level_select.bmp");
  keep(moved, "level_select_moved.bmp");
  constexpr s32 kWindowX = 137, kWindowY = 115, kWindowW = 442, kWindowH = 154, kPictureY = 112;
  const std::vector<ReaderFont> fonts = {reader_fnt_font("text", fnt_letter_font(49))};
  for (const auto& [shot, level] : {std::pair{&first, 0}, std::pair{&moved, 1}}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const psx_region::Bmp picture = pre::level_preview_picture(level);
    ASSERT_GE(picture.width, kWindowX + kWindowW - LEVEL_SLOT_SHOWN_X) << "the picture fills the window";
    ASSERT_GE(picture.height, kWindowY + kWindowH - kPictureY) << "the picture fills the window";
    s32 unlike = 0;
    ScreenPicture window{kWindowW, kWindowH, {}};
    for (s32 y = kWindowY; y < kWindowY + kWindowH; ++y)
      for (s32 x = kWindowX; x < kWindowX + kWindowW; ++x) {
        const u8 index = picture.pixels[size_t((y - kPictureY) * picture.width + x - LEVEL_SLOT_SHOWN_X)];
        const auto& [b, g, r] = picture.palette[index];
        const u16 shown = (*shot)[size_t(y * 640 + x)] & 0x7FFF;
        unlike += shown != colour(r, g, b);
        window.pixels.push_back(u32(shown & 31) << 19 | u32(shown >> 5 & 31) << 11 | u32(shown >> 10 & 31) << 3);
      }
    EXPECT_EQ(unlike, 0) << "pixels of the window that are not the picture's";
    std::string read;
    for (const TextRun& run : read_runs(find_glyphs(window, fonts), fonts)) read += "\"" + run.text + "\" ";
    std::string name = synthetic_level_name(level);
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(read.find("\"" + name + "\""), std::string::npos) << "read on the picture: " << read;
  }
}

// The one-player skater select draws the skater's name in the banner across the top and the six
// lines of personal data below the bars, beside the preview window that clips the turning
// model.
TEST_F(SelectWindow, TheSkaterSelectShowsTheNameAndThePersonalDataBesideThePreview) {
  static void (*const counting_flip)() = [] {
    ++frames();
    if (on_flip()) on_flip()();
    Screen_Flip();
  };
  psx_test_redirect(at::Screen_Flip.address, counting_flip);
  use_preview_models();
  CareerData.skater[0] = 0;
  {
    std::vector<u16> background, shot;
    frames() = 0;
    on_flip() = [&] {
      if (frames() == 1) background = frame_buffer();  // before the first frame is drawn
      if (frames() == 60) {
        shot = frame_buffer();
        Controls[0].button[PAD_ACCEPT].pressed = 1;
      }
      if (frames() > 260) {
        ADD_FAILURE() << "the screen was still running";
        GAttractFlag = 1;
      }
    };
    EXPECT_EQ(Shell_SkaterSelect(), 0);
    on_flip() = nullptr;
    GAttractFlag = 0;
    ASSERT_EQ(shot.size(), 640u * 480u);
    keep(shot, "skater_select.bmp");
    EXPECT_GT(changed(background, shot, 0, 54, 478, 33), 100) << "the name banner";
    const s32 bio_y[6] = {299, 320, 341, 362, 383, 404};
    for (s32 i = 0; i < 6; ++i)
      EXPECT_GT(changed(background, shot, 203, bio_y[i] - 8, 188, 16), 40) << "personal data line " << i;
    EXPECT_GT(changed(background, shot, 400, 92, 183, 222), 40) << "the model in the preview window";
  }
}

// The two-player skater select draws a player's personal data below the bars while that
// player's model turns in its clipped window: player 1, released from its first acceptance,
// moves to the next skater, whose six lines are drawn over the erased ones once its model is
// back in the window.
TEST_F(SelectWindow, TheTwoPlayerSkaterSelectShowsThePersonalDataBesideAShownPreview) {
  static void (*const counting_flip)() = [] {
    ++frames();
    if (on_flip()) on_flip()();
    Screen_FlipFullOT();
  };
  psx_test_redirect(at::Screen_FlipFullOT.address, counting_flip);
  use_preview_models();
  NumPlayers = 2;
  CareerData.skater[0] = 0;
  CareerData.skater[1] = 5;
  std::vector<u16> background, shot;
  bool shown_while_drawn = false;
  frames() = 0;
  on_flip() = [&] {
    if (frames() == 1) background = frame_buffer();  // before the first frame is drawn
    if (frames() == 10) Controls[0].button[PAD_BACK].pressed = 1;
    if (frames() == 60) script({{0, kRight}, {6, 0}});
    if (frames() > 60 && frames() < 240 && GPreviewShown2P[0]) shown_while_drawn = true;
    if (frames() == 240) {
      shot = frame_buffer();
      GAttractFlag = 1;
    }
  };
  EXPECT_EQ(Shell_SkaterSelect2P(), 0);
  on_flip() = nullptr;
  GAttractFlag = 0;
  ASSERT_EQ(shot.size(), 640u * 480u);
  keep(shot, "skater_select_2p.bmp");
  EXPECT_EQ(GSkaterCursor2P[0], 1) << "player 1 moved to the next skater";
  EXPECT_TRUE(shown_while_drawn);
  // Inside the erases' width, so that only the new lines count.
  const s32 bio_y[6] = {330, 345, 360, 375, 390, 405};
  for (s32 i = 0; i < 6; ++i)
    EXPECT_GT(changed(background, shot, 203, bio_y[i] - 6, 88, 12), 30) << "personal data line " << i;
  // Nothing of the two skaters' last three lines beyond their erase (90 wide): no letter of the
  // first skater's stays there under the second's.
  for (s32 i = 3; i < 6; ++i)
    EXPECT_EQ(changed(background, shot, 203 + 90, bio_y[i] - 6, 60, 12), 0) << "personal data line " << i;
}

}  // namespace
