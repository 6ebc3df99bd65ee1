// The credits: the text file's lines, the scroll one pixel a pass measured on the drawn glyphs,
// the presses that leave and the ones that do not, the end when the last line has gone, the
// music videos' fades, order and quad, and the skaters in roster order with a busy loader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/movie/movie.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/frontend/credits/credits.h"
#include "game/world/render/render.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/input/control_bindings.h"
#include "runtime/input/input.h"
#include "tests/game/frontend/frontend_test.h"
#include "tools/game_image/game_tables.h"
#include "tools/game_image/select_tables.h"
#include "tools/make_credits/credits_writer.h"
#include "tools/make_fnt/fnt_writer.h"

namespace {

// Drives the credits screen with rendering, sound and movie calls redirected to small hooks that
// write into one global record, then compares that record with expected counts, orders and
// positions. Whole runs go through Credits_Run, where the render hook counts passes and notes
// glyph heights while the frame hook injects presses. The movie and skater backgrounds are also
// stepped by hand: 0 sets up, 1 does a pass and 2 takes down, in that order. The record is renewed
// per test, so a test with several runs clears what it compares.
struct Record {
  std::vector<s32> sounds, streams;
  s32 starts = 0, stops = 0, passes = 0;
  std::vector<s32> top_glyph_y;  // per pass: the y of the highest text glyph (or 9999)
  // A pass of -1 never equals the pass count, so nothing is pressed unless a test sets these
  // fields.
  s32 press_pass = -1, press_pad = 0, press_button = 0;
  bool busy = false;
};
// Global because the redirects are captureless lambdas turned into plain function pointers, which
// cannot carry the fixture.
Record rec;

// Takes the place of Db_RenderNow, so a pass is counted when the screen would render. It follows
// the ordering table's links from the last entry to the 0xFFFFFF terminator and keeps the smallest
// glyph y.
void note_pass() {
  ++rec.passes;
  s32 top = 9999;
  const u32 last = u32(at::Db_GetOTLength()) - 1;
  // The count bounds the walk, so a list that loops fails a test instead of hanging it.
  u32 walked = 0;
  for (u32 at = CurDispBuf->ot[last] & 0xFFFFFF; at != 0xFFFFFF && ++walked < 100000;
       at = psx_ref<u32>(at | 0x80000000u) & 0xFFFFFF) {
    // A link holds only the low 24 bits of an address; the top bit restores it, so 0x0be3f8
    // becomes 0x800be3f8. The glyph test below ignores the code's two low bits and so accepts 0x3c
    // to 0x3f.
    const u32 packet = at | 0x80000000u;
    // The glyphs are Gouraud textured quads.
    if ((psx_ref<P_TAG>(packet).code & ~3) == 0x3c && psx_ref<POLY_GT4>(packet).y0 < top)
      top = psx_ref<POLY_GT4>(packet).y0;
  }
  rec.top_glyph_y.push_back(top);
}

class Credits : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    setenv("ZEPT_DETERMINISTIC", "1", 1);
    setenv("ZEPT_NOGAMEPAD", "1", 1);
    vblank_clock_reset();
    input_default_bindings();
    input_reset_for_tests();
    Pad_InitAtStart();
    rec = Record{};
    psx_test_redirect(at::SFX_PlayX.address, +[](s32 sound, s32, s32) -> u32 {
      rec.sounds.push_back(sound);
      return 0;
    });
    psx_test_redirect(at::GameFMV_SelectStream.address, +[](s32 n) -> u32 {
      rec.streams.push_back(n);
      return 0;
    });
    psx_test_redirect(at::GameFMV_StartFMV.address, +[](s32) { ++rec.starts; });
    psx_test_redirect(at::GameFMV_StopFMV.address, +[] { ++rec.stops; });
    psx_test_redirect(at::GameFMV_Update.address, +[](s32) {});
    psx_test_redirect(at::Db_RenderNow.address, &note_pass);
    // A press on either pad after the pass's pad update.
    psx_test_redirect(at::Game_FrameHook.address, +[] {
      // The count is of passes already rendered: with press_pass 5 the press comes after the fifth
      // render and before the sixth.
      if (rec.passes == rec.press_pass) Controls[rec.press_pad].button[rec.press_button].pressed = 1;
    });
    // Left set, this flag would cut the first video short and upset the fade counts.
    StreamFinished = 0;
  }
  void TearDown() override {
    unsetenv("ZEPT_NOGAMEPAD");
    unsetenv("ZEPT_DETERMINISTIC");
    input_reset_for_tests();
    vblank_clock_reset();
    FrontEndTest::TearDown();
  }
  void use_texts(const std::string& music, const std::string& credits = credits_text({"A"})) {
    std::vector<pre::File> files = {{"music.txt", music}, {"credits.txt", credits},
                                    {"credits.fnt", fnt_build(fnt_test_font(60))}};
    // A slot without a model name gets no file; the skater test expects such a slot to be passed
    // over.
    for (s32 slot = 0; slot < s32(CREDITS_SKATERS); ++slot)
      if (!synthetic_frontend_model(slot).empty())
        files.push_back({synthetic_frontend_model(slot) + ".PSX", psx_region::demo_skater_file({})});
    use_data_files(files);
  }
  // The spacing and first y the screen measures on its line 0.
  static std::pair<s32, s32> metrics(const char* line0) {
    Mess_LoadFont(const_cast<char*>("credits.fnt"), -1, -1, -1);
    // Text heights depend on the scale, so this has to be the 255 the credits draw with.
    Mess_SetFontScale(255);
    const std::pair<s32, s32> m{Mess_TextHeight(line0) + 8, Mess_TextHeightAboveBaseline(line0) + 256};
    Mess_UnloadFont();
    return m;
  }
  static std::vector<std::string> lines(const std::string& text) {
    // The zero fill lets each fixed-size row be read back as a terminated string.
    std::vector<char> table(CREDITS_LINES * CREDITS_LINE_BYTES, 0);
    const s32 n = credits_split_lines(reinterpret_cast<const u8*>(text.data()), u32(text.size()), table.data());
    std::vector<std::string> out;
    for (s32 i = 0; i < n; ++i) out.emplace_back(&table[size_t(i) * CREDITS_LINE_BYTES]);
    return out;
  }
};

using Lines = std::vector<std::string>;

TEST_F(Credits, TheTextsLines) {
  const std::string long35 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678";
  // The 35 letters split into 29 and 6, and the line break after them ends the second piece.
  EXPECT_EQ(lines(long35 + "\r\nX\r\n"), (Lines{long35.substr(0, 29), long35.substr(29), "X"}));
  EXPECT_EQ(lines(std::string(29, 'A') + "\r\nB\r\n"), (Lines{std::string(29, 'A'), "B"})) << "no empty line after 29";
  EXPECT_EQ(lines("A\r\n\r\nB\r\n#\r\nC\r\n"), (Lines{"A", "", "B"}));
  EXPECT_EQ(lines("AB#CD\r\nE\r\n"), (Lines{"AB"})) << "a '#' mid-line ends the text";
  EXPECT_EQ(lines("A\r\nB"), (Lines{"A", "B"})) << "the data's end ends the last line";
  // The explicit length of 10 keeps the four zero bytes, which a plain literal would lose.
  EXPECT_EQ(lines(std::string("A\r\nB\r\n\0\0\0\0", 10)), (Lines{"A", "B"})) << "the sector's zero fill is no text";
  EXPECT_EQ(lines("A\rXB\r\n"), (Lines{"A", "B"})) << "the byte after a carriage return is skipped";
  std::string many;
  // 450 lines overfill the table: L0 to L399 are kept and the last 50 dropped.
  for (int i = 0; i < 450; ++i) many += "L" + std::to_string(i) + "\r\n";
  const Lines l = lines(many);
  ASSERT_EQ(l.size(), CREDITS_LINES);
  EXPECT_EQ(l.back(), "L399");
}

TEST_F(Credits, TheTextRisesOnePixelAPassAndEndsSilentlyWhenGone) {
  use_texts(credits_text({"TOP", "MIDDLE", "END"}));
  const auto [spacing, bottom] = metrics("TOP");
  Credits_Run(CREDITS_MUSIC, 1);
  EXPECT_TRUE(rec.sounds.empty()) << "no sound when the text has gone";
  // The first line needs its starting y in passes to reach 0, then one spacing for each of the
  // three lines, plus one pass. A start of 270 and a spacing of 20 would give 270 + 60 + 1 = 331.
  EXPECT_EQ(rec.passes, bottom + 3 * spacing + 1);
  ASSERT_GT(rec.top_glyph_y.size(), 20u);
  EXPECT_EQ(rec.top_glyph_y[0], 9999) << "the first line starts at the bottom edge, unseen";
  // Pass 0 holds the 9999 marker, so the first pair that can be compared is passes 1 and 2.
  for (size_t i = 2; i < 20; ++i) EXPECT_EQ(rec.top_glyph_y[i], rec.top_glyph_y[i - 1] - 1) << i;
  EXPECT_EQ(GCreditsMovieQuad, 0u);
}

TEST_F(Credits, AnEmptyFirstLineGivesTheEmptyTextsSpacing) {
  use_texts(credits_text({"", "B"}));
  const auto [spacing, bottom] = metrics("");
  Credits_Run(CREDITS_MUSIC, 1);
  EXPECT_EQ(rec.passes, bottom + 2 * spacing + 1);
}

TEST_F(Credits, AcceptOrSelectOnEitherPadLeavesBackAndStartDoNot) {
  use_texts(credits_text({"A", "B", "C"}));
  struct Case {
    s32 pad, button;
    bool leaves;
  };
  for (const Case& c : {Case{0, PAD_ACCEPT, true}, Case{1, PAD_ACCEPT, true}, Case{0, PAD_CAMERA, true},
                        Case{1, PAD_CAMERA, true}, Case{0, PAD_BACK, false}, Case{0, PAD_PAUSE, false}}) {
    rec.sounds.clear();
    // The frame hook compares against this count, so it must restart for the press to fall in each
    // run.
    rec.passes = 0;
    rec.press_pass = 5;
    rec.press_pad = c.pad;
    rec.press_button = c.button;
    Credits_Run(CREDITS_MUSIC, 1);
    // A press that leaves stops the count at exactly 5; after one that is ignored the text scrolls
    // on to its end.
    EXPECT_EQ(rec.passes > 5, !c.leaves) << c.pad << " " << c.button;
    EXPECT_EQ(rec.sounds, c.leaves ? std::vector<s32>{145} : std::vector<s32>{}) << c.pad << " " << c.button;
  }
}

TEST_F(Credits, TheMusicVideosFadeHoldAndFollowEachOther) {
  Db_Init();
  Credits_MovieBackground(0);
  auto* q = psx_ptr<POLY_FT4>(GCreditsMovieQuad);
  ASSERT_NE(q, nullptr);
  std::vector<s32> colours;
  // Gives each step a fresh display buffer and 2D depth. The quad is expected two entries above
  // the current depth, which the table's downward walk draws earlier, hence behind the text.
  auto pass = [&] {
    Db_Swap();
    Gfx2D_ResetDepth();
    const s32 depth = Gfx2DDepth;
    Credits_MovieBackground(1);
    colours.push_back(q->r0);
    EXPECT_EQ(Gfx2DDepth, depth) << "the quad takes no depth";
    EXPECT_EQ(linked_at(u32(depth + 2)).front(), psx_addr(q));
  };
  // One video lasts 628 passes: 64 rising from 0 to 126, 500 held at 126, and 64 falling from 128
  // to 2.
  for (int i = 0; i < 64 + 500 + 64; ++i) pass();
  for (int i = 0; i < 64; ++i) EXPECT_EQ(colours[size_t(i)], 2 * i);
  for (int i = 64; i < 564; ++i) EXPECT_EQ(colours[size_t(i)], 126);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(colours[size_t(564 + i)], 128 - 2 * i);
  EXPECT_EQ(rec.streams, std::vector<s32>{-3});
  EXPECT_EQ(rec.stops, 1);
  EXPECT_EQ(GCreditsMovieIndex, 1);
  // The quad's words.
  EXPECT_EQ(q->tag >> 24, 9u);
  EXPECT_EQ(q->code, 0x2C);
  EXPECT_EQ(q->tpage, 0x108);
  EXPECT_EQ((std::vector<s32>{q->u0, q->v0, q->u1, q->v1, q->u2, q->v2, q->u3, q->v3}),
            (std::vector<s32>{0, 0, 96, 0, 0, 64, 96, 64}));
  // The 96 x 64 picture is shown at double size. The limits on x and y below keep it inside 512 x
  // 240, as 320 + 192 = 512 and 112 + 128 = 240.
  EXPECT_EQ(q->x1 - q->x0, 192);
  EXPECT_EQ(q->y2 - q->y0, 128);
  EXPECT_EQ(q->x0, GCreditsMovieX);
  EXPECT_LT(GCreditsMovieX, 320);
  EXPECT_LT(GCreditsMovieY, 112);
  // Ten more videos make eleven, so the last stream is the first one again: the list holds ten and
  // wraps.
  for (int video = 1; video < 11; ++video)
    for (int i = 0; i < 628; ++i) pass();
  EXPECT_EQ(rec.streams, (std::vector<s32>{-3, -4, -6, -24, -23, -7, -5, -10, -8, -9, -3}));
  EXPECT_EQ(FmvPictureX, 512);
  EXPECT_EQ(FmvPictureEndX, 608);
  // A video that ends by itself starts the next fade in at once, with the same entry.
  StreamFinished = 1;
  pass();
  EXPECT_EQ(GCreditsMovieState, 0);
  EXPECT_EQ(GCreditsMovieLevel, 0);
  Credits_MovieBackground(2);
  EXPECT_EQ(GCreditsMovieQuad, 0u);
}

TEST_F(Credits, TheSkatersFollowTheRosterAndWaitForTheLoader) {
  use_texts(credits_text({"A"}));
  // Static so that the captureless render hook can reach it; cleared because it outlives the test
  // body.
  static std::vector<s32> rendered;
  rendered.clear();
  psx_test_redirect(at::M3d_Render.address, +[](Item* list) {
    rendered.push_back(list ? static_cast<CRindo*>(static_cast<CBody*>(list))->roster_row : -1);
  });
  psx_test_redirect(at::M3d_RenderSetup.address, +[](SCamera*, SViewport*, u32*) {});
  psx_test_redirect(at::M3d_SetViewportDrawArea.address, +[] {});
  psx_test_redirect(at::FileIO_Continue.address, +[]() -> int {
    FileIO_LoadState = rec.busy ? 1 : 0;
    return 0;
  });
  Db_Init();
  Credits_SkaterBackground(0, 1);
  EXPECT_EQ(GCreditsSkaterShown, -1);
  EXPECT_EQ(psx_ptr<SViewport>(GCreditsViewport)->right, 512);
  std::vector<s32> shown;
  // Notes the skater shown after the first pass of each batch, the pass on which a change falls
  // due when batches add up to 500.
  auto passes = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Db_Swap();
      Credits_SkaterBackground(1, 1);
      if (i == 0) shown.push_back(GCreditsSkaterShown);
    }
  };
  passes(1);
  CRindo* first = psx_ptr<CRindo>(GCreditsSkater);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->roster_row, 0);
  EXPECT_EQ(first->pos[1], 945 * 330);
  EXPECT_EQ(first->pos[2], 0x30000);
  EXPECT_EQ(first->colour, 0x404040u);
  EXPECT_EQ(psx_addr(first->lighting), 0x800be3f8u);
  EXPECT_EQ(first->lighting->back[0], 1024);
  passes(499);
  // 500 passes at 10 units each; the angle is not wrapped at the 4096 of a full turn.
  EXPECT_EQ(GCreditsSkaterAngles[1], 5000);
  EXPECT_EQ(first->matrix.m[1][1], s16(-4096)) << "the middle column negated";
  shown.clear();
  for (int k = 1; k < 10; ++k) passes(500);
  // Slot 9 names no model and is passed over.
  EXPECT_EQ(shown, (std::vector<s32>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
  // A busy loader when the change is due postpones it by a whole round.
  rec.busy = true;
  // This pass is when skater 0's change is due. The loader is busy for it alone, yet skater 1
  // appears only after 499 further passes.
  passes(1);
  rec.busy = false;
  EXPECT_EQ(shown.back(), 0);
  passes(499);
  passes(1);
  EXPECT_EQ(shown.back(), 1);
  EXPECT_EQ(rendered.back(), 1);
  Credits_SkaterBackground(2, 1);
  EXPECT_EQ(GCreditsSkater, 0u);
  EXPECT_EQ(SkaterList, nullptr);
}

}  // namespace
