// The level select on the synthetic level table: which levels open by mode and career, what a
// locked level says, the grey palette of its picture, the carousel following any sequence of
// presses with its sliding texts, accept on open and locked levels, and the screen without room
// in video memory.
#include <cstring>
#include <string>

#include "game/frontend/cheats/cheats.h"
#include "gpu/libgpu/libgpu.h"
#include "tests/game/frontend/select/select_test.h"
#include "tools/game_image/game_tables.h"

namespace {

constexpr s32 kRoswell = 8;

class LevelSelect : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    std::memset(GLevelUnlockedEver, 0, sizeof GLevelUnlockedEver);
    GLevelsUnlocked = 0;
    GameMode = 1;
    GLevelSelectCount = level_select_count();
  }
  static std::vector<s32> open_levels() {
    std::vector<s32> open;
    for (s32 i = 0; i < GLevelSelectCount; ++i)
      if (GLevelUnlockedNow[i]) open.push_back(i);
    return open;
  }
  // Presses of a button, each held 4 blanks, `gap` blanks apart, starting 10 blanks from now.
  static std::vector<std::pair<u32, u32>> presses(const std::vector<u32>& buttons, u32 gap) {
    std::vector<std::pair<u32, u32>> s;
    u32 t = 10;
    for (u32 b : buttons) {
      s.push_back({t, b});
      s.push_back({t + 4, 0});
      t += gap;
    }
    return s;
  }
};

// Each level's map marker, 32 x 32 about its place on the map (record +40, +44), lies on the
// screen and clear of what the screen draws beside the map: the picture window, the row of tapes,
// the two arrows and the box of the career's tape count and the single session's scores. The
// last three levels' markers lay over that box, the last one over the first score's initials.
TEST_F(LevelSelect, TheMapMarkersStayClearOfTheBoxesAndThePicture) {
  struct Box {
    const char* what;
    s32 x, y, w, h;
  };
  const Box boxes[] = {{"the picture window", 137, 115, 442, 154}, {"the tapes", 266, 93, 180, 34},
                       {"the left arrow", 91, 158, 44, 68},        {"the right arrow", 583, 158, 44, 68},
                       {"the box of the tapes and scores", 375, 287, 240, 102}};
  for (s32 level = 0; level < GLevelSelectCount; ++level) {
    const s32 x = GLevelTable[level].select_position[0] - 16, y = GLevelTable[level].select_position[1] - 16;
    SCOPED_TRACE("level " + std::to_string(level) + ", marker at " + std::to_string(x) + "," + std::to_string(y));
    EXPECT_TRUE(x >= 0 && y >= 0 && x + 32 <= 640 && y + 32 <= 480);
    for (const Box& b : boxes)
      EXPECT_FALSE(x < b.x + b.w && b.x < x + 32 && y < b.y + b.h && b.y < y + 32) << "over " << b.what;
  }
}

TEST_F(LevelSelect, LevelsOpenByModeCareerAndMedals) {
  EXPECT_EQ(GLevelSelectCount, 9) << "the tenth record has no name";
  // Career with no tapes: only the first level.
  level_select_unlock(0);
  EXPECT_EQ(open_levels(), (std::vector<s32>{0}));
  // Five tapes open School and Mall; a gold at Skate Park opens the one-medal level.
  CareerData.records[0].tapes = 5;
  CareerData.records[0].levels[3] = 1 << MEDAL_GOLD;
  const SCareerRecord before = CareerData.records[0];
  level_select_unlock(0);
  EXPECT_EQ(open_levels(), (std::vector<s32>{0, 1, 2, 4}));
  EXPECT_EQ(level_select_medals(0), 1);
  EXPECT_EQ(std::memcmp(&before, &CareerData.records[0], sizeof before), 0) << "the medal totals stay as they are";
  // Two-player modes open the first five whatever the career: from a new career, with nothing
  // opened since the program started.
  for (s32 mode : {5, 6, 7, 8}) {
    Career_Init();
    std::memset(GLevelUnlockedEver, 0, sizeof GLevelUnlockedEver);
    GameMode = mode;
    level_select_unlock(0);
    EXPECT_EQ(open_levels(), (std::vector<s32>{0, 1, 2, 3, 4})) << mode;
  }
  // Other modes open what any roster skater opened, and it stays open after a new career.
  GameMode = 2;
  Career_Init();
  std::memset(GLevelUnlockedEver, 0, sizeof GLevelUnlockedEver);
  CareerData.records[7].tapes = 13;
  CareerData.records[9].levels[6] = 1 << MEDAL_BRONZE;
  CareerData.records[9].levels[8] = 1 << MEDAL_SILVER;
  level_select_unlock(0);
  EXPECT_EQ(open_levels(), (std::vector<s32>{0, 1, 2, 3, 4, 5, 7}));
  Career_Init();
  level_select_unlock(0);
  EXPECT_EQ(open_levels(), (std::vector<s32>{0, 1, 2, 3, 4, 5, 7}));
  GameMode = 1;
  level_select_unlock(0);
  EXPECT_EQ(open_levels(), (std::vector<s32>{0})) << "a career shows its own skater's levels only";
}

TEST_F(LevelSelect, ALockedLevelSaysWhatIsMissing) {
  GLevelTable[5].medals_needed = 1;  // 13 tapes and a medal
  struct Case {
    s32 mode, tapes, level;
    const char* line1;
    const char* line2;
  };
  for (const Case& c : {Case{1, 0, 1, "2 tapes", "needed to unlock"}, Case{1, 0, 4, "1 medal", "needed to unlock"},
                        Case{1, 0, 7, "2 medals", "needed to unlock"}, Case{1, 3, 3, "8 tapes", "needed to unlock"},
                        Case{1, 1, 5, "13 tapes, 1 medal", "needed to unlock"},
                        Case{2, 0, 1, "play career mode", "to unlock"},
                        Case{3, 0, 8, "play career mode", "to unlock"}}) {
    GameMode = c.mode;
    CareerData.records[2].tapes = u8(c.tapes);
    char line1[64];
    EXPECT_STREQ(level_select_lock_text(2, c.level, line1, sizeof line1), c.line2) << c.level;
    EXPECT_STREQ(line1, c.line1) << c.level;
  }
}

TEST_F(LevelSelect, GreyPaletteRowsAsStoredInVideoMemory) {
  struct Case {
    u16 colour, grey;
  };
  // ((r + g + b) * 550) / 3000 in all three components, bit 15 set.
  static constexpr Case kCases[] = {{0x0000, 0x8000}, {0x7fff, 0xc631}, {0x001f, 0x94a5}, {0x7800 | 0x280 | 10, 0xad6b},
                                    {0x0421, 0x8000}, {0x0842, 0x8421}, {0x8000, 0x8000}, {0x03e0, 0x94a5}};
  u16 row[256];
  for (u32 i = 0; i < 256; ++i) row[i] = kCases[i % 8].colour;
  const RECT rect{0, 480, 256, 1};
  LoadImage(&rect, reinterpret_cast<const u32*>(row));
  DrawSync(0);
  Shell_GreyPalette(0, 480);
  u16 back[256] = {};
  StoreImage(&rect, reinterpret_cast<u32*>(back));
  DrawSync(0);
  for (u32 i = 0; i < 256; ++i) ASSERT_EQ(back[i], kCases[i % 8].grey) << i;
}

TEST_F(LevelSelect, TheCarouselFollowsAnySequenceOfPresses) {
  std::vector<LevelSelectView> views;
  on_flip() = [&views] {
    LevelSelectView v;
    if (level_select_view(&v)) views.push_back(v);
  };
  // A generated sequence of moves, then two presses close together (the second waits in the pad
  // buffer), then back.
  std::vector<u32> buttons;
  u32 seed = 12345;
  s32 cursor = 0;
  std::vector<s32> cursors;
  for (int i = 0; i < 14; ++i) {
    seed = seed * 1103515245u + 12345u;
    const bool left = (seed >> 16) & 1;
    buttons.push_back(left ? kLeft : kRight);
    cursor = (cursor + (left ? 8 : 1)) % 9;
    cursors.push_back(cursor);
  }
  auto s = presses(buttons, 80);
  const u32 end = s.back().first + 80;
  s.push_back({end, kLeft});
  s.push_back({end + 4, 0});
  s.push_back({end + 8, kLeft});
  s.push_back({end + 12, 0});
  s.push_back({end + 160, kTriangle});
  s.push_back({end + 164, 0});
  cursors.push_back((cursor + 8) % 9);
  cursors.push_back((cursor + 7) % 9);
  script(s);
  Pack_DefragmentFully();
  const u32 heap_before = heap_free();
  EXPECT_EQ(Shell_LevelSelect(0), -1);
  EXPECT_EQ(sounds().back(), SOUND_BACK);
  Shell_FreeFileSet();
  Pack_DefragmentFully();
  EXPECT_EQ(heap_free(), heap_before) << "every picture, file and list went back";

  // Settled frames: the slot at 135 shows the cursor, the other one its neighbour off-screen.
  std::vector<s32> seen;
  for (const LevelSelectView& v : views) {
    if (seen.empty() || seen.back() != v.cursor) seen.push_back(v.cursor);
    for (int i = 0; i < 2; ++i) {
      if (v.scrolling || v.slot_x[i] != LEVEL_SLOT_SHOWN_X) continue;
      const s32 other = v.slot_x[1 - i];
      ASSERT_EQ(v.slot_level[i], v.cursor);
      ASSERT_TRUE(other == LEVEL_SLOT_RIGHT_X || other == LEVEL_SLOT_LEFT_LIMIT) << other;
      ASSERT_EQ(v.slot_level[1 - i], (v.cursor + (other == LEVEL_SLOT_RIGHT_X ? 1 : 8)) % 9);
    }
    if (v.cursor == kRoswell && !v.scrolling) {
      EXPECT_STREQ(v.name, "unknown") << "a locked Roswell has no name";
      EXPECT_STREQ(v.place, "unknown");
    }
  }
  seen.erase(seen.begin());
  EXPECT_EQ(seen, cursors) << "every press was taken, one at a time";

  // The first move: the texts leave in six frames, the new ones stand off-screen on the seventh
  // and come in over seven; the pictures move 14 x 32 pixels.
  size_t k = 0;
  while (views[k].cursor == 0) ++k;  // the frame after the press
  const LevelSelectView& at_press = views[k];
  const s32 out_step = views[k + 1].name_x - at_press.name_x;
  EXPECT_LT(out_step, 0);
  for (size_t f = 1; f <= 6; ++f) {
    EXPECT_EQ(views[k + f].name, at_press.name);
    EXPECT_EQ(views[k + f].name_x, at_press.name_x + s32(f) * out_step) << f;
  }
  Mess_SetCurrentFont(const_cast<char*>("mainf.fnt"));
  EXPECT_STRNE(views[k + 7].name, at_press.name);
  EXPECT_EQ(views[k + 7].name_x, -Mess_TextWidth(views[k + 7].name));
  EXPECT_EQ(views[k + 7].place_x, 640);
  const s32 in_step = views[k + 8].name_x - views[k + 7].name_x;
  EXPECT_GT(in_step, 0);
  EXPECT_EQ(views[k + 14].name_x, views[k + 7].name_x + 7 * in_step);
  EXPECT_EQ(views[k + 15].name_x, views[k + 14].name_x) << "then the texts rest";
  const int incoming = at_press.slot_level[0] == at_press.cursor ? 0 : 1;
  EXPECT_EQ(views[k].slot_x[incoming] - views[k + 14].slot_x[incoming], at_press.cursor == 1 ? 448 : -448);
  EXPECT_EQ(views[k + 14].slot_x[incoming], LEVEL_SLOT_SHOWN_X);
}

TEST_F(LevelSelect, ALockedLevelsPictureIsGrey) {
  // Roswell, the left neighbour of the first level, is locked; its picture decodes grey.
  bool checked = false;
  on_flip() = [&checked] {
    LevelSelectView v;
    if (checked || !level_select_view(&v) || !GLevelPreviewImage[kRoswell] || !GLevelPreviewImage[0]) return;
    for (s32 level : {0, kRoswell}) {
      const SlicedImage* image = psx_ptr<SlicedImage>(GLevelPreviewImage[level]);
      u16 row[256];
      const RECT rect{s16((image->clut & 63) * 16), s16(image->clut >> 6), 256, 1};
      StoreImage(&rect, reinterpret_cast<u32*>(row));
      DrawSync(0);
      bool grey = true;
      for (u16 c : row) grey = grey && (c & 0x8000) && (c & 31) == ((c >> 5) & 31) && (c & 31) == ((c >> 10) & 31);
      EXPECT_EQ(grey, level == kRoswell) << level;
    }
    checked = true;
  };
  script({{200, kTriangle}, {204, 0}});
  EXPECT_EQ(Shell_LevelSelect(0), -1);
  EXPECT_TRUE(checked);
}

TEST_F(LevelSelect, AcceptTakesOpenLevelsAndRefusesLockedOnes) {
  struct Case {
    u8 stored;
    s32 tapes, unlocked_cheat;
    std::vector<s32> sounds;
    s32 result;
    u8 stored_after;
  };
  // An open level; a locked one (refused, then back); the cheat's open levels; a stored level
  // byte past the table (the cursor starts at the first level).
  for (const Case& c : {Case{1, 2, 0, {SOUND_ACCEPT}, 1, 1}, Case{1, 0, 0, {SOUND_REFUSED, SOUND_BACK}, -1, 1},
                        Case{2, 0, 1, {SOUND_REFUSED}, 2, 2}, Case{200, 0, 0, {SOUND_ACCEPT}, 0, 0}}) {
    sounds().clear();
    CareerData.level_cursor = c.stored;
    CareerData.records[0].tapes = u8(c.tapes);
    GLevelsUnlocked = c.unlocked_cheat;
    Shell_FreeFileSet();
    Shell_ResetFileSetState();
    script({{20, kCross}, {24, 0}, {60, kTriangle}, {64, 0}});
    EXPECT_EQ(Shell_LevelSelect(0), c.result) << int(c.stored);
    EXPECT_EQ(sounds(), c.sounds) << int(c.stored);
    EXPECT_EQ(CareerData.level_cursor, c.stored_after) << int(c.stored);
  }
}

TEST_F(LevelSelect, WithoutRoomInVideoMemoryTheLevelsShowBlackBoxes) {
  // Fill the texture area with 128 x 128 blocks and give back every other one: nothing of
  // 160 x 256 fits.
  std::vector<std::pair<s32, s32>> blocks;
  for (;;) {
    s32 x = 0, y = 0;
    if (!Pack_Pack(0, 128, 128, &x, &y, 16, 0, 0)) break;
    blocks.push_back({x, y});
  }
  ASSERT_FALSE(blocks.empty());
  for (const auto& [x, y] : blocks)
    if (((x / 128) + (y / 128)) % 2) Pack_Unpack(s16(x), s16(y));
  std::vector<LevelSelectView> views;
  on_flip() = [&views] {
    LevelSelectView v;
    if (level_select_view(&v)) views.push_back(v);
  };
  CareerData.records[0].tapes = 2;
  script({{20, kRight}, {24, 0}, {120, kCross}, {124, 0}});
  EXPECT_EQ(Shell_LevelSelect(0), 1);
  ASSERT_FALSE(views.empty());
  EXPECT_EQ(views.back().slot_image[0] | views.back().slot_image[1], 0u);
}

}  // namespace
