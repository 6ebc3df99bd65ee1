// The two-player skater select: the spool base between the stored skaters, the players' start
// slots, acceptance (the first player starts accepted, a slot the other has accepted is refused),
// back, the end the moment the second player accepts, the stored choices and the player-2
// global, and the shared preview area with one model installed once for both windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "game/engine/game/game.h"
#include "game/engine/pack/pack.h"
#include "game/engine/texture/texture.h"
#include "game/frontend/select/select_internal.h"
#include "game/world/render/render.h"
#include "runtime/debug/drawn_text.h"
#include "tests/game/frontend/select/skater_select_fixture.h"

namespace {

std::map<s32, s32>& parses() {
  static std::map<s32, s32> m;
  return m;
}
void counting_parse(s32 region) {
  ++parses()[region];
  M3dInit_ParsePSX(region);
}

class SkaterSelect2P : public SkaterSelectTest {
 protected:
  void SetUp() override {
    SkaterSelectTest::SetUp();
    NumPlayers = 2;
    parses().clear();
    psx_test_redirect(at::M3dInit_ParsePSX.address, &counting_parse);
  }
  // Both pads' words held from now on.
  static void hold_both(u32 word) {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%04x:%04x", vblank_count(), word, word);
    setenv("ZEPT_INPUT", text, 1);
    input_reset_for_tests();
  }
  static void stored(u8 one, u8 two) {
    CareerData.skater[0] = one;
    CareerData.skater[1] = two;
  }
};

TEST_F(SkaterSelect2P, TheSpoolBaseLiesMidwayAroundTheRing) {
  struct Case {
    s32 a, b, base;
  };
  for (const Case& c : {Case{2, 9, 0}, Case{3, 5, 4}, Case{0, 10, 10}, Case{9, 2, 0}, Case{4, 4, 4}, Case{1, 8, 10}})
    EXPECT_EQ(skater_select_2p_spool_base(c.a, c.b), c.base) << c.a << " " << c.b;
}

TEST_F(SkaterSelect2P, ThePlayersStartOnTheirStoredSkatersApart) {
  struct Case {
    u8 one, two;
    bool hidden;
    s32 before, first, second;
  };
  for (const Case& c : {Case{3, 7, false, 0, 3, 7}, Case{5, 5, false, 0, 5, 6}, Case{9, 9, false, 0, 9, 0},
                        Case{3, 7, true, 0, 10, 7}, Case{3, 10, true, 0, 3, 10}, Case{10, 10, false, 1, 0, 1},
                        Case{10, 10, true, 1, 10, 0}, Case{250, 1, false, 0, 0, 1}}) {
    stored(c.one, c.two);
    CareerData.records[0].tapes = c.hidden ? 31 : 0;
    GHiddenSlotBefore2P = c.before;
    s32 cursors[2];
    skater_select_2p_start_cursors(cursors);
    EXPECT_EQ(cursors[0], c.first) << int(c.one) << " " << int(c.two) << " " << c.hidden;
    EXPECT_EQ(cursors[1], c.second) << int(c.one) << " " << int(c.two) << " " << c.hidden;
  }
}

TEST_F(SkaterSelect2P, TheScreenEndsTheMomentTheSecondPlayerAccepts) {
  stored(2, 5);
  CareerData.deck[0] = CareerData.deck[1] = 4;
  Player2Skater = 0;
  s32 accepted_at = 0;
  const s32 r = run(&Shell_SkaterSelect2P, [&](s32 f) {
    // The second player accepts once its model is shown.
    if (!accepted_at && GPreviewShown2P[1]) {
      press(1, PAD_ACCEPT);
      accepted_at = f;
    }
  });
  EXPECT_EQ(r, 2);  // the first player's stored skater, accepted from the start
  EXPECT_EQ(skater_select_test::frame(), accepted_at);
  EXPECT_EQ(Player2Skater, 5);
  EXPECT_EQ(sounds(), (std::vector<s32>{SOUND_ACCEPT}));
  EXPECT_EQ(CareerData.deck[0], 4);
  EXPECT_EQ(CareerData.deck[1], 4);
  EXPECT_TRUE(previews().empty());
}

TEST_F(SkaterSelect2P, ASlotTheOtherHasAcceptedIsRefusedAndBackReleasesOrEnds) {
  stored(3, 4);
  std::vector<std::pair<s32, std::vector<s32>>> checkpoints;
  const s32 r = run(&Shell_SkaterSelect2P, [&](s32 f) {
    if (f == 10) press(0, PAD_BACK);        // releases the first player's acceptance
    if (f == 40) hold(kRight);              // the first player moves onto the second's slot
    if (f == 42) hold(0);
    if (f == 120) press(1, PAD_ACCEPT);     // the second accepts slot 4
    if (f == 130) press(0, PAD_ACCEPT);     // refused: slot 4 is taken
    if (f == 140) press(1, PAD_BACK);       // the second releases it
    if (f == 150) press(0, PAD_BACK);       // neither has accepted: the screen ends
  });
  EXPECT_EQ(r, -1);
  EXPECT_EQ(sounds(), (std::vector<s32>{SOUND_BACK, 148, SOUND_ACCEPT, SOUND_REFUSED, SOUND_BACK, SOUND_BACK}));
  EXPECT_EQ(GSkaterCursor2P[0], 4);
  EXPECT_EQ(Player2Skater, 4);  // written on every way out
  EXPECT_EQ(CareerData.skater[0], 3);  // nothing stored without both accepting
}

TEST_F(SkaterSelect2P, OneSlotInstallsItsModelOnceForBothWindows) {
  stored(3, 4);
  std::vector<CRindo*> both;
  std::map<s32, s32> parsed_when_both;
  const s32 r = run(&Shell_SkaterSelect2P, [&](s32 f) {
    if (f == 10) press(0, PAD_BACK);
    if (f == 100 && GPreviewShown2P[0] && GPreviewShown2P[1]) {
      // Two skaters, two models: each installed once.
      EXPECT_EQ(parses().size(), 2u);
      for (const auto& [region, n] : parses()) EXPECT_EQ(n, 1) << region;
      parses().clear();
      hold(kRight);
    }
    if (f == 102) hold(0);
    if (f == 200) {
      both = previews();
      parsed_when_both = parses();
      press(0, PAD_ACCEPT);
      press(1, PAD_ACCEPT);  // refused: the same slot as the first player
    }
    if (f == 210) press(0, PAD_BACK);
    if (f == 211) press(0, PAD_BACK);
  });
  EXPECT_EQ(r, -1);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0]->region, both[1]->region);
  EXPECT_EQ(both[0]->roster_row, 4);
  EXPECT_EQ(both[1]->roster_row, 4);
  // The change reinstalled the one model the two windows show, once.
  ASSERT_EQ(parsed_when_both.size(), 1u);
  EXPECT_EQ(parsed_when_both.begin()->first, both[0]->region);
  EXPECT_EQ(parsed_when_both.begin()->second, 1);
}

// The video-memory rectangles of a slot's board and wheel textures (x and width in 16-bit
// words): x, y, w, h.
std::vector<std::array<s32, 4>> texture_places(s32 slot) {
  std::vector<std::array<s32, 4>> places;
  const u32 board = kSyntheticFrontEndTextures + 16u * u32(slot);
  for (u32 checksum : {board, board + 1, board + 2})
    if (const Texture* t = Spool_FindTextureEntry(checksum); t && (t->state & 15) == 1)
      places.push_back({t->x, t->y, checksum == board ? 32 : 8, checksum == board ? 32 : 16});
  return places;
}

TEST_F(SkaterSelect2P, WithTwoModelsTheFirstPlayersTexturesStayOutOfTheLeftHalf) {
  // After a change with two different skaters shown, the first player's model is installed
  // while the left half of the area is held back, so its textures go to the right half and the
  // second player's model, installed after, has at least the whole left half.
  stored(3, 5);
  std::vector<std::array<s32, 4>> first, second;
  s32 area_x = 0, area_y = 0;
  const s32 r = run(&Shell_SkaterSelect2P, [&](s32 f) {
    if (f == 10) press(0, PAD_BACK);
    if (f == 100) {
      ASSERT_TRUE(GPreviewShown2P[0] && GPreviewShown2P[1]);
      hold(kRight);  // the first player moves to slot 4
    }
    if (f == 102) hold(0);
    if (f == 200) {
      ASSERT_EQ(GSkaterCursor2P[0], 4);
      ASSERT_TRUE(GPreviewShown2P[0] && GPreviewShown2P[1]);
      first = texture_places(4);
      second = texture_places(5);
      area_x = GPreviewAreaX, area_y = GPreviewAreaY;
      press(0, PAD_BACK);
    }
  });
  EXPECT_EQ(r, -1);
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  // The area is 256 words by 256 rows; its left half 128 words.
  for (const auto& a : first) EXPECT_TRUE(a[0] >= area_x + 128 && a[0] + a[2] <= area_x + 256) << a[0];
  for (const auto& a : first)
    for (const auto& b : second) {
      EXPECT_TRUE(b[0] >= area_x && b[0] + b[2] <= area_x + 256 && b[1] >= area_y && b[1] + b[3] <= area_y + 256);
      EXPECT_TRUE(a[0] + a[2] <= b[0] || b[0] + b[2] <= a[0] || a[1] + a[3] <= b[1] || b[1] + b[3] <= a[1])
          << "the two players' textures overlap at " << a[0] << "," << a[1] << " and " << b[0] << "," << b[1];
    }
}

TEST_F(SkaterSelect2P, TheBackgroundIsThePicturesOwnSizeAndNoneWithoutIt) {
  // A picture larger than the usual 640 x 240 one (656 x 240: 158,518 bytes): its top row comes
  // last in the file, and shows as the screen's first two rows.
  psx_region::Bmp b;
  b.width = 656;
  b.height = 240;
  b.palette = {{0, 0, 0}, {40, 100, 200}, {200, 40, 100}};
  b.palette.resize(256, {90, 90, 90});
  b.pixels.assign(656u * 240u, 1);
  std::fill(b.pixels.begin(), b.pixels.begin() + 656, u8(2));
  const auto colour15 = [](const std::array<u8, 3>& bgr) {
    return u16(bgr[2] >> 3 | (bgr[1] >> 3) << 5 | (bgr[0] >> 3) << 10);
  };
  for (const bool present : {false, true}) {
    // An empty file cannot be loaded: the screen finds nothing to take.
    write_file(data_dir_ + "/select2p.bmp", present ? psx_region::write_bmp8(b) : std::string());
    data_folder_forget();
    data_index_build();
    std::vector<u16> top, next, low;
    const s32 r = run(&Shell_SkaterSelect2P, [&](s32 f) {
      if (f == 2) press(0, PAD_BACK);  // neither has accepted now: the screen ends
      if (f != 1) return;
      for (s32 x : {0, 320, 639}) {
        top.push_back(vram(x, 0));
        next.push_back(vram(x, 1));
        low.push_back(vram(x, 470));
      }
      press(0, PAD_BACK);  // the first player's acceptance taken back
    });
    EXPECT_EQ(r, -1) << present;
    const u16 first = present ? colour15(b.palette[2]) : 0, rest = present ? colour15(b.palette[1]) : 0;
    EXPECT_EQ(top, std::vector<u16>(3, first)) << present;
    EXPECT_EQ(next, std::vector<u16>(3, first)) << present;
    EXPECT_EQ(low, std::vector<u16>(3, rest)) << present;
  }
}

TEST_F(SkaterSelect2P, ASlotWithoutAModelOrAScreenWithoutRoomShowsNoSkater) {
  // The second player on the slot without a model: its window counts as shown, with no skater.
  stored(3, u8(kSyntheticNoPreviewSlot));
  std::vector<CRindo*> shown;
  bool both_shown = false;
  EXPECT_EQ(run(&Shell_SkaterSelect2P, [&](s32 f) {
              if (f == 10) press(0, PAD_BACK);  // the first player chooses again: its model shows
              if (f == 100) {
                both_shown = GPreviewShown2P[0] && GPreviewShown2P[1];
                shown = previews();
                press(0, PAD_ACCEPT);
                press(1, PAD_ACCEPT);
              }
            }),
            3);
  EXPECT_TRUE(both_shown);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->roster_row, 3);
  EXPECT_EQ(Player2Skater, kSyntheticNoPreviewSlot);

  // Every free rectangle of the texture area taken: no preview area, no models, and the screen
  // runs to its end.
  for (int i = 0; i < 64; ++i) {
    s32 x, y;
    if (!Pack_Pack(-1, 64, 256, &x, &y, 16, 0, 0)) break;
  }
  stored(3, 5);
  bool ever_skater = false, ever_shown = false;
  EXPECT_EQ(run(&Shell_SkaterSelect2P, [&](s32 f) {
              ever_skater = ever_skater || !previews().empty();
              ever_shown = ever_shown || GPreviewShown2P[0] || GPreviewShown2P[1];
              if (f == 100) press(1, PAD_ACCEPT);  // ignored: nothing shown to accept
              if (f == 110) press(0, PAD_BACK);    // the first player's acceptance taken back
              if (f == 120) press(0, PAD_BACK);    // neither has accepted: the screen ends
            }),
            -1);
  EXPECT_FALSE(ever_skater);
  EXPECT_FALSE(ever_shown);
}

// The personal data's six lines of every skater, on either half: each line inside the erase that
// puts back what lies under it (the erases' widths are the layout's: 150 for the first two
// lines, 165 for the third, 90 for the last three, from the data's x) and on the screen, so that
// no letter of a skater's lines stays after a change of skater, and player 2's lines, whose
// third erase reaches the screen's right edge, stay on it. Both players turn through the
// roster, every line drawn is looked at where the font code drew its glyphs.
TEST_F(SkaterSelect2P, EveryPersonalDataLineStaysInsideItsEraseAndOnTheScreen) {
  constexpr s32 kDataX[2] = {203, 476}, kBase[6] = {330, 345, 360, 375, 390, 405};
  constexpr s32 kEraseW[6] = {150, 150, 165, 90, 90, 90};
  stored(0, 1);
  drawn_text_forget();
  drawn_text_recording = true;
  std::set<std::pair<s32, std::string>> seen;  // (player, line)
  std::set<std::string> outside;
  const auto look = [&] {
    for (const DrawnText& t : drawn_text_last_frame(psx_addr(CurDispBuf))) {
      if (std::string(t.style.font) != "stats2.fnt" || t.glyphs.empty()) continue;
      const s32 middle = (t.glyphs.front().top + t.glyphs.front().bottom) / 2;
      if (middle < kBase[0] - 8) continue;  // "skater", "chosen" and "LOADING" in the preview window
      const s32 p = t.glyphs.front().left >= kDataX[1] ? 1 : 0;
      s32 line = 0;
      for (s32 i = 1; i < 6; ++i)
        if (std::abs(kBase[i] - middle) < std::abs(kBase[line] - middle)) line = i;
      seen.insert({p, t.text});
      for (const DrawnGlyph& g : t.glyphs)
        if (g.left < kDataX[p] || g.right > std::min(kDataX[p] + kEraseW[line], 640))
          outside.insert("player " + std::to_string(p + 1) + " \"" + t.text + "\" to x " +
                         std::to_string(t.glyphs.back().right));
    }
  };
  run(&Shell_SkaterSelect2P, [&](s32 f) {
    look();
    if (f == 10) press(0, PAD_BACK);  // player 1 chooses too
    if (f >= 40 && f % 80 == 0 && f < 40 + 80 * ROSTER_ROWS) hold_both(kRight);
    if (f % 80 == 2) hold_both(0);
    if (f == 40 + 80 * ROSTER_ROWS + 40) GAttractFlag = 1;
  }, 1200);
  GAttractFlag = 0;
  drawn_text_recording = false;
  drawn_text_forget();
  EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
  // Each player has seen every skater's lines.
  for (s32 p = 0; p < 2; ++p)
    for (s32 slot = 0; slot < ROSTER_ROWS - 1; ++slot)
      for (s32 i = 0; i < 6; ++i)
        EXPECT_TRUE(seen.count({p, select_screen::bio_line(slot, i)})) << "player " << p + 1 << " slot " << slot << " line " << i;
}

}  // namespace
