// The one-player skater select on a scripted pad: the model spooler's order, the cursor at the
// start of a visit, the preview's arrival, moves and their wrap, accept during a slide, the
// equipment reset, a slot without a model, and a screen without room for its previews.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/engine/pack/pack.h"
#include "game/engine/spool/spool.h"
#include "game/world/render/render.h"
#include "gpu/gte/gte_state.h"
#include "tests/game/frontend/select/skater_select_fixture.h"

namespace {

class SkaterSelect : public SkaterSelectTest {
 protected:
  // Moves held at the given frames for two frames each, then accept at `accept_at`.
  static s32 moves_then_accept(std::vector<std::pair<s32, u32>> moves, s32 accept_at) {
    return run(&Shell_SkaterSelect, [moves, accept_at](s32 f) {
      for (const auto& [at, word] : moves) {
        if (f == at) hold(word);
        if (f == at + 2) hold(0);
      }
      if (f == accept_at) press(0, PAD_ACCEPT);
    });
  }

};
constexpr s32 kSlideSound = 148;

TEST_F(SkaterSelect, TheStaticInitialisersPlaceThePreviews) {
  EXPECT_EQ(GPreviewLeftX, 226450);
  EXPECT_EQ(GPreviewCentreX, 774459);
  EXPECT_EQ(GPreviewRightX, 1326997);
  EXPECT_EQ(GPreviewY, 149457);
  EXPECT_EQ(GPreviewCentreX2P1, -789376);
  EXPECT_EQ(GPreviewCentreX2P2, 1240448);
  EXPECT_EQ(GPreviewY2P, -176200);
}

TEST_F(SkaterSelect, TheSpoolerAsksForTheBaseSlotThenAlternatelyOneBeforeAndOneAfter) {
  const PreviewSpool s = preview_spool_1p();
  preview_spool_reset(s, 3);
  std::vector<s32> order;
  for (int i = 0; i < 100 && !GPreviewAllSpooled; ++i) {
    const s32 step = GPreviewSpoolStep;
    preview_spool_step(s);
    if (GPreviewSpoolStep != step) order.push_back(GPreviewSpoolSlot);
  }
  EXPECT_EQ(order, (std::vector<s32>{3, 2, 4, 1, 5, 0, 6, 10, 7, 9, 8}));
  for (s32 slot = 0; slot < ROSTER_ROWS; ++slot) {
    EXPECT_EQ(GPreviewLoaded[slot], 1) << slot;
    // The slot without a model asked for nothing.
    EXPECT_EQ(GPreviewRegions[slot] < 0, slot == kSyntheticNoPreviewSlot) << slot;
  }
  preview_spool_unload(s);
}

TEST_F(SkaterSelect, TheCursorStartsOnTheStoredSkaterAndFollowsTheHiddenSlot) {
  struct Case {
    u8 stored;
    bool thirty_tapes;
    s32 before, cursor;
  };
  for (const Case& c : {Case{4, false, 0, 4}, Case{4, true, 0, 10}, Case{4, true, 1, 4}, Case{10, false, 1, 0},
                        Case{10, true, 1, 10}, Case{200, true, 1, 0}, Case{11, true, 1, 0}}) {
    CareerData.skater[0] = c.stored;
    CareerData.records[6].tapes = c.thirty_tapes ? 30 : 29;
    GHiddenSlotBefore = c.before;
    EXPECT_EQ(skater_select_start_cursor(), c.cursor) << int(c.stored) << " " << c.thirty_tapes << " " << c.before;
    EXPECT_EQ(GHiddenSlotBefore, c.thirty_tapes ? 1 : 0);
  }
}

TEST_F(SkaterSelect, TheModelArrivesAtTheCentreWithoutSlidingAndAcceptTakesTheSlot) {
  CareerData.skater[0] = 4;
  CareerData.deck[0] = 5;
  std::vector<s32> xs;
  s32 loading_frames = 0;
  const s32 r = run(&Shell_SkaterSelect, [&](s32) {
    if (previews().empty()) {
      ++loading_frames;
      return;
    }
    xs.push_back(previews()[0]->pos[0]);
    if (xs.size() == 6) press(0, PAD_ACCEPT);
  });
  EXPECT_EQ(r, 4);
  EXPECT_GT(loading_frames, 0);
  ASSERT_EQ(xs.size(), 6u);
  for (s32 x : xs) EXPECT_EQ(x, GPreviewCentreX);
  EXPECT_EQ(sounds(), (std::vector<s32>{SOUND_ACCEPT}));
  // The same skater keeps the stored equipment; the screen leaves no preview behind.
  EXPECT_EQ(CareerData.deck[0], 5);
  EXPECT_TRUE(previews().empty());
  EXPECT_FALSE(preview_arena_present());
}

TEST_F(SkaterSelect, RightRightAcceptStoresTheSkaterAndResetsTheEquipment) {
  CareerData.skater[0] = 0;
  CareerData.deck[0] = 6, CareerData.wheels[0] = 9, CareerData.trucks[0] = TRUCKS_TIGHT;
  CareerData.level_cursor = 4;
  EXPECT_EQ(moves_then_accept({{40, kRight}, {90, kRight}}, 160), 2);
  EXPECT_EQ(CareerData.skater[0], 2);
  const u8 equipment[4] = {CareerData.deck[0], CareerData.wheels[0], CareerData.trucks[0], CareerData.level_cursor};
  const u8 expected[4] = {0, 0, TRUCKS_MEDIUM, 0};
  EXPECT_EQ(std::memcmp(equipment, expected, 4), 0);
  EXPECT_EQ(sounds(), (std::vector<s32>{kSlideSound, kSlideSound, SOUND_ACCEPT}));
}

TEST_F(SkaterSelect, MovesWrapAroundTheSlotsOffered) {
  struct Case {
    u8 stored;
    bool hidden;
    u32 move;
    s32 slot;
  };
  for (const Case& c : {Case{9, false, kRight, 0}, Case{0, false, kLeft, 9}, Case{0, true, kLeft, 10},
                        Case{10, true, kRight, 0}}) {
    CareerData.skater[0] = c.stored;
    CareerData.records[2].tapes = c.hidden ? 30 : 0;
    GHiddenSlotBefore = c.hidden ? 1 : 0;
    EXPECT_EQ(moves_then_accept({{20, c.move}}, 80), c.slot) << int(c.stored) << " " << c.hidden;
  }
}

TEST_F(SkaterSelect, AcceptDuringASlideTakesTheSkaterUnderTheCursor) {
  // The cursor changes when the old skater has left the window, a few frames into the slide.
  CareerData.skater[0] = 3;
  EXPECT_EQ(moves_then_accept({{60, kRight}}, 64), 3);
  EXPECT_EQ(moves_then_accept({{60, kRight}}, 100), 4);
}

TEST_F(SkaterSelect, ASlotWithoutAModelShowsAnEmptyWindow) {
  CareerData.skater[0] = u8(kSyntheticNoPreviewSlot);
  bool ever_skater = false;
  s32 shown_at = 0;
  const s32 r = run(&Shell_SkaterSelect, [&](s32 f) {
    ever_skater = ever_skater || !previews().empty();
    if (!shown_at && GPreviewShown) shown_at = f;
    if (f == 200) press(0, PAD_ACCEPT);
  });
  EXPECT_EQ(r, kSyntheticNoPreviewSlot);
  EXPECT_FALSE(ever_skater);
  EXPECT_GT(shown_at, 0);  // the window counts as shown: no "LOADING" over it
  EXPECT_LT(GPreviewRegions[kSyntheticNoPreviewSlot], 0);
}

TEST_F(SkaterSelect, WithoutRoomForThePreviewAreaTheScreenRunsWithoutModels) {
  // Every free rectangle of the texture area taken.
  for (int i = 0; i < 64; ++i) {
    s32 x, y;
    if (!Pack_Pack(-1, 64, 256, &x, &y, 16, 0, 0)) break;
  }
  bool ever_skater = false;
  CareerData.skater[0] = 1;
  const s32 r = run(&Shell_SkaterSelect, [&](s32 f) {
    ever_skater = ever_skater || !previews().empty();
    if (f == 120) press(0, PAD_ACCEPT);
  });
  EXPECT_EQ(r, 1);
  EXPECT_FALSE(ever_skater);
  EXPECT_EQ(GPreviewShown, 0);
}

// The screen rows of the preview's transformed part vertices in a frame, their deepest view
// depth, and the projection they were made with.
struct Rows {
  s32 top = 1 << 20, bottom = -(1 << 20), depth = 0;
  s32 h = 0;
};
Rows& rows() {
  static Rows r;
  return r;
}
void record_row(s32 y, s32 depth) {
  rows().top = std::min(rows().top, y);
  rows().bottom = std::max(rows().bottom, y);
  rows().depth = std::max(rows().depth, depth);
  rows().h = gte_state.h;
}
u32 recording_transform(const SVertex* v, s32 count, const CVector* offset, u32 word) {
  const u32 result = M3dAsm_TransformSuper(v, count, offset, word);
  for (s32 i = 0; i < count; ++i) {
    const u32 at = psx_addr(M3d_BigVertexBuffer) + 8u * u32(i);
    record_row(s16(psx_ref<u32>(at) >> 16), psx_ref<s16>(at + 4));
  }
  return result;
}
// The fast variant's packed screen words in the scratchpad: y in bits 16-29, the depth at +6.
u32 recording_fast_transform(const SVertex* v, s32 count, const CVector* offset, u32 word) {
  const u32 result = M3dAsm_TransformSuperFast(v, count, offset, word);
  for (s32 i = 0; i < count; ++i) {
    const u32 at = 0x1f800000u + 8u * u32(i);
    record_row(s32(psx_ref<u32>(at) >> 16 & 0x3fff), psx_ref<s16>(at + 6));
  }
  return result;
}

TEST_F(SkaterSelect, ThePreviewIsAsTallAsItsModelAtItsDepth) {
  // The synthetic skater stands 45 units tall (a 32-unit body, and its arm, hung 25 units up,
  // reaching 20 units higher); its parts' vertices are at the 16x precision of an animated
  // object's, so on screen it is 45 units at its depth, not a sixteenth of that.
  psx_test_redirect(at::M3dAsm_TransformSuper.address, &recording_transform);
  psx_test_redirect(at::M3dAsm_TransformSuperFast.address, &recording_fast_transform);
  CareerData.skater[0] = 1;
  Rows seen;
  run(&Shell_SkaterSelect, [&](s32) {
    if (!previews().empty() && rows().h) {
      seen = rows();
      press(0, PAD_ACCEPT);
    }
    rows() = {};
  });
  ASSERT_GT(seen.h, 0) << "the preview was drawn at close range";
  ASSERT_GT(seen.depth, 0);
  // Measured at the deepest vertex the model can only look taller; its nearest lie 8 units nearer.
  EXPECT_GE(seen.bottom - seen.top, 45 * seen.h / seen.depth);
  EXPECT_LE(seen.bottom - seen.top, 45 * seen.h / (seen.depth - 16));
}

// The career hint ("start" and the skater's first name in gold) in a frame.
bool hint_drawn(const std::vector<skater_select_test::Packet>& packets) {
  for (const auto& p : packets)
    if (p.textured_quad() && p.colour(250, 190, 60)) return true;
  return false;
}

TEST_F(SkaterSelect, TheCareerHintBlinksOnlyInACareerWithTapesAndNoneForTheSkater) {
  struct Case {
    s32 mode;
    u8 others_tapes, own_tapes;
    bool hint;
  };
  for (const Case& c : {Case{GAMEMODE_CAREER, 3, 0, true}, Case{GAMEMODE_FREE_SKATE, 3, 0, false},
                        Case{GAMEMODE_CAREER, 0, 0, false}, Case{GAMEMODE_CAREER, 3, 1, false}}) {
    GameMode = c.mode;
    CareerData.skater[0] = 1;
    CareerData.records[4].tapes = c.others_tapes;
    CareerData.records[1].tapes = c.own_tapes;
    // Whether the hint shows, frame by frame, from the preview's arrival on.
    std::vector<bool> shown;
    run(&Shell_SkaterSelect, [&](s32) {
      if (previews().empty()) return;
      shown.push_back(hint_drawn(packets()));
      if (shown.size() == 400) press(0, PAD_ACCEPT);
    });
    std::vector<s32> runs;  // lengths of the runs of frames with and without it, alternating
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (i == 0 || shown[i] != shown[i - 1]) runs.push_back(0);
      ++runs.back();
    }
    ASSERT_EQ(shown.size(), 400u);
    if (!c.hint) {
      EXPECT_EQ(runs, (std::vector<s32>{400})) << c.mode << " " << int(c.others_tapes) << " " << int(c.own_tapes);
      EXPECT_FALSE(shown[0]);
      continue;
    }
    // Shown first (its cycle begun a frame before the model arrived), then 22 frames off and 74
    // on, over and over.
    EXPECT_TRUE(shown[0]);
    ASSERT_GE(runs.size(), 6u);
    EXPECT_EQ(runs[0], 73);
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_EQ(runs[i], i % 2 ? 22 : 74) << i;
  }
}

TEST_F(SkaterSelect, TheCareerBoxShowsTheSkatersTapesAndCompetitionMedals) {
  struct Case {
    s32 mode;
    u8 tapes;
    bool box;
  };
  constexpr s32 kMedalX = 583, kMedalY[3] = {333, 357, 381};
  for (const Case& c : {Case{GAMEMODE_CAREER, 7, true}, Case{GAMEMODE_CAREER, 11, true},
                        Case{GAMEMODE_CAREER, 0, false}, Case{GAMEMODE_FREE_SKATE, 7, false}}) {
    GameMode = c.mode;
    CareerData.skater[0] = 2;
    CareerData.records[2].tapes = c.tapes;
    CareerData.records[5].tapes = 1;  // a career under way
    // The competition rows (3 "Skate Park", 6 "Burnside", 8 "Roswell"): gold, none, bronze; a
    // gold on another row counts for nothing.
    CareerData.records[2].levels[3] = 1 << MEDAL_GOLD | 1 << MEDAL_SILVER;
    CareerData.records[2].levels[6] = 0;
    CareerData.records[2].levels[8] = 1 << MEDAL_BRONZE;
    CareerData.records[2].levels[4] = 1 << MEDAL_GOLD;
    // The box is drawn for a few frames once the personal data is up, then stays on the screen:
    // the packets of the last frame that draws it.
    std::vector<skater_select_test::Packet> frame;
    run(&Shell_SkaterSelect, [&](s32 f) {
      for (const auto& p : packets())
        if (p.textured_quad() && p.x == 395 && p.y == 313) frame = packets();
      if (f == 150) press(0, PAD_ACCEPT);
    });
    auto at = [&](s32 x, s32 y) -> const skater_select_test::Packet* {
      for (const auto& p : frame)
        if (p.textured_quad() && p.x == x && p.y == y) return &p;
      return nullptr;
    };
    const auto* box = at(395, 313);
    const auto* gold = at(kMedalX, kMedalY[0]);
    const auto* bronze = at(kMedalX, kMedalY[2]);
    EXPECT_EQ(box != nullptr, c.box) << c.mode << " " << int(c.tapes);
    EXPECT_EQ(gold != nullptr, c.box);
    EXPECT_EQ(at(kMedalX, kMedalY[1]), nullptr);
    EXPECT_EQ(bronze != nullptr, c.box);
    if (gold && bronze) {
      EXPECT_FALSE(gold->clut == bronze->clut && gold->u == bronze->u && gold->v == bronze->v);
    }
    // The tapes, two digits in grey from x 476 in the box: "07" two different glyphs, "11" one twice.
    std::vector<const skater_select_test::Packet*> digits;
    for (const auto& p : frame)
      if ((p.code & 0xFC) == 0x3C && p.colour(128, 128, 128) && p.x >= 470 && p.x < 520 && p.y >= 360 && p.y < 410)
        digits.push_back(&p);
    ASSERT_EQ(digits.size(), c.box ? 2u : 0u) << c.mode << " " << int(c.tapes);
    if (c.box) {
      EXPECT_EQ(digits[0]->u == digits[1]->u && digits[0]->v == digits[1]->v, c.tapes == 11);
    }
  }
}

TEST_F(SkaterSelect, WhileThePreviewSetIsCurrentPicturesLandInThePreviewArea) {
  ASSERT_TRUE(Shell_AllocPreviewArena(1));
  const s32 ax = GPreviewAreaX, ay = GPreviewAreaY;
  Shell_SwitchVRAMArena(ARENA_PREVIEW);
  s32 x, y;
  ASSERT_TRUE(Pack_Pack(0, 48, 40, &x, &y, 16, 0, 0));
  EXPECT_TRUE(x >= ax && x + 48 <= ax + 128 && y >= ay && y + 40 <= ay + 256) << x << "," << y;
  Shell_SwitchVRAMArena(ARENA_FRONT_END);
  ASSERT_TRUE(Pack_Pack(0, 48, 40, &x, &y, 16, 0, 0));
  EXPECT_FALSE(x + 48 > ax && x < ax + 128 && y + 40 > ay && y < ay + 256) << x << "," << y;
  // A reset gives the preview set the whole area again.
  Shell_ResetPreviewArena();
  const TSPack* free = psx_ptr<TSPack>(PackFreeList);
  EXPECT_EQ(free->x, ax);
  EXPECT_EQ(free->w, 128);
  EXPECT_EQ(free->h, 256);
  EXPECT_EQ(free->next, 0u);
  Shell_FreePreviewArena();
  EXPECT_EQ(GArenaInUse, ARENA_FRONT_END);
}

}  // namespace
