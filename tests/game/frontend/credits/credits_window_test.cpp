// The credits through the real GPU command processor and the OpenGL back end: the letters of
// the synthetic disc's credits font read back from a frame the credits drew, row by row, and
// the game credits' letters over the skater turning behind them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/movie/movie.h"
#include "game/engine/pad/pad.h"
#include "game/engine/text/text.h"
#include "game/frontend/credits/credits.h"
#include "game/world/render/render.h"
#include "gpu/libgpu/libgpu.h"
#include "gpu/r3d/r3d.h"
#include "tests/game/engine/text/glyph_reader.h"
#include "tests/game/frontend/frontend_test.h"
#include "tests/game/frontend/frontend_window.h"
#include "tools/game_image/select_tables.h"
#include "tools/make_credits/credits_writer.h"
#include "tools/make_fnt/fnt_writer.h"
#include "tools/make_fnt/letter_shapes.h"

namespace {

// A glyph of the frame: its character and its quadrilateral in video memory.
struct DrawnGlyph {
  char c;
  s32 left, top, right, bottom;
};

struct Frame {
  std::vector<DrawnGlyph> glyphs;
  std::vector<u16> pixels;  // video memory's 512 x 512 of both display buffers
  bool taken = false;
};
Frame frame;

// Each pass: the glyphs linked for it; once all lie well inside the 240 rows of the screen, the
// pass drawn and read back (and the credits left after its pad update).
void render_and_read() {
  std::vector<DrawnGlyph> glyphs;
  const u32 last = u32(at::Db_GetOTLength()) - 1;
  const s16* ofs = CurDispBuf->draw.ofs;
  u32 walked = 0;
  bool inside = true;
  for (u32 at = CurDispBuf->ot[last] & 0xFFFFFF; at != 0xFFFFFF && ++walked < 100000;
       at = psx_ref<u32>(at | 0x80000000u) & 0xFFFFFF) {
    const u32 packet = at | 0x80000000u;
    if (!text_test::is_glyph(packet)) continue;
    const POLY_GT4& p = psx_ref<POLY_GT4>(packet);
    glyphs.push_back({text_test::glyph_char(p), ofs[0] + p.x0, ofs[1] + p.y0, ofs[0] + p.x1, ofs[1] + p.y2});
    inside = inside && p.y0 >= 20 && p.y2 <= 220;
  }
  Db_RenderNow();
  if (frame.taken || glyphs.empty() || !inside) return;
  DrawSync(0);
  frame.pixels.assign(512 * 512, 0);
  const RECT both{0, 0, 512, 512};
  StoreImage(&both, reinterpret_cast<u32*>(frame.pixels.data()));
  DrawSync(0);
  frame.glyphs = glyphs;
  frame.taken = true;
}

// The rows of a letter from top to bottom, each the set of its five columns that show (bit x for
// column x), with repeated rows given once and the blank rows above and below left out.
std::vector<u32> collapsed(const std::vector<u32>& rows) {
  std::vector<u32> out;
  for (u32 r : rows)
    if (out.empty() ? r != 0 : r != out.back()) out.push_back(r);
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

std::vector<u32> shape_rows(char c) {
  std::vector<u32> rows;
  for (u32 y = 0; y < LETTER_ROWS; ++y) {
    u32 r = 0;
    for (u32 x = 0; x < LETTER_COLUMNS; ++x) r |= u32(letter_set(c, x, y)) << x;
    rows.push_back(r);
  }
  return collapsed(rows);
}

// The rows a glyph shows on the picture: each column of its letter looked at on the pixel
// whose centre lies on that column's texels.
std::vector<u32> shown_rows(const std::vector<u16>& pixels, const DrawnGlyph& g) {
  const s32 texels = s32(4 * FNT_LETTER_WIDTH), across = s32(2 * LETTER_COLUMNS);
  const s32 left = (texels - across) / 2;
  std::vector<u32> rows;
  for (s32 y = g.top; y < g.bottom; ++y) {
    u32 r = 0;
    for (s32 x = 0; x < s32(LETTER_COLUMNS); ++x) {
      const s32 px = g.left + (left + 2 * x + 1) * (g.right - g.left) / texels;
      r |= u32((pixels[size_t(y * 512 + px)] & 0x7FFF) != 0) << x;
    }
    rows.push_back(r);
  }
  return collapsed(rows);
}

class CreditsWindow : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(start_front_end_window());
    use_scripted_pad();
    frame = Frame{};
    // No music videos: the letters on black.
    psx_test_redirect(at::GameFMV_SelectStream.address, +[](s32) -> u32 { return 0; });
    psx_test_redirect(at::GameFMV_StartFMV.address, +[](s32) {});
    psx_test_redirect(at::GameFMV_StopFMV.address, +[] {});
    psx_test_redirect(at::GameFMV_Update.address, +[](s32) {});
    psx_test_redirect(at::Db_RenderNow.address, &render_and_read);
    psx_test_redirect(at::Game_FrameHook.address, +[] {
      if (frame.taken) Controls[0].button[PAD_ACCEPT].pressed = 1;
    });
    StreamFinished = 0;
  }
  void TearDown() override {
    unsetenv("ZEPT_RENDER3D");
    gl_shutdown();
    FrontEndTest::TearDown();
  }
};

// The credits draw their font at 255, so that each glyph is drawn a row shorter than its
// bitmap: the letters keep every row of their shapes (a letter of rows one texel high lost the
// row the scale leaves out, the bottom of the L of "PLAYING").
TEST_F(CreditsWindow, TheCreditsFontShowsEveryRowOfItsLetters) {
  const std::vector<std::string> lines = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "THANKS FOR PLAYING", "0123456789 '!:.,-%+"};
  use_data_files({{"music.txt", credits_text(lines)}, {"credits.fnt", fnt_game_font("CREDITS.FNT")}});
  Credits_Run(CREDITS_MUSIC, 1);
  ASSERT_TRUE(frame.taken) << "no pass showed the whole text";
  size_t letters = 0;
  for (const DrawnGlyph& g : frame.glyphs) {
    EXPECT_EQ(shown_rows(frame.pixels, g), shape_rows(g.c)) << "'" << g.c << "' at (" << g.left << "," << g.top << ")";
    ++letters;
  }
  size_t expected = 0;
  for (const std::string& line : lines)
    for (char c : line) expected += c != ' ';
  EXPECT_EQ(letters, expected);
}

// The game credits link their skater's faces at the entries of its depth, far below the 2D
// depths where the black box lies, and the letters at the text layer (entry 1), which the walk
// from the table's last entry down reaches after every face; the native 3D renderer draws the
// faces as the walk passes their entries. With either renderer the frame drawn with the skater
// keeps every pixel of the same frame drawn without it that is not black, and the skater shows
// under some letter.
TEST_F(CreditsWindow, TheGameCreditsLettersLieOverTheSkaterWithEitherRenderer) {
  std::vector<pre::File> files = {{"credits.txt", credits_text({"MMMMMMMM", "WWWWWWWW", "MMMMMMMM", "WWWWWWWW"})},
                                  {"credits.fnt", fnt_game_font("CREDITS.FNT")}};
  for (s32 slot = 0; slot < s32(CREDITS_SKATERS); ++slot)
    if (!synthetic_frontend_model(slot).empty())
      files.push_back({synthetic_frontend_model(slot) + ".PSX", synthetic_frontend_model_file(slot)});
  use_data_files(files);
  static bool hide_skater;
  hide_skater = false;
  psx_test_redirect(at::M3d_Render.address, +[](Item* list) {
    if (!hide_skater) M3d_Render(list);
  });
  for (const bool native : {true, false}) {
    SCOPED_TRACE(native ? "native 3D" : "the game's 3D");
    if (native)
      unsetenv("ZEPT_RENDER3D");
    else
      setenv("ZEPT_RENDER3D", "psx", 1);
    r3d_init(1);
    ASSERT_EQ(r3d_enabled(), native);
    const u32 native_faces = r3d_stats().faces;
    frame = Frame{};
    Credits_Run(CREDITS_GAME, 1);
    ASSERT_TRUE(frame.taken) << "no pass showed the whole text";
    EXPECT_EQ(r3d_stats().faces > native_faces, native) << "the skater's faces drawn by the other renderer";
    const Frame with = frame;
    frame = Frame{};
    hide_skater = true;
    Credits_Run(CREDITS_GAME, 1);
    hide_skater = false;
    ASSERT_TRUE(frame.taken) << "no pass showed the whole text without the skater";
    ASSERT_EQ(frame.glyphs.size(), with.glyphs.size()) << "the two runs took different passes";
    size_t lit = 0, covered = 0, wrong = 0;
    for (size_t i = 0; i < frame.pixels.size(); ++i)
      if ((frame.pixels[i] & 0x7FFF) != 0) {
        ++lit;
        if (with.pixels[i] != frame.pixels[i] && ++wrong <= 5)
          ADD_FAILURE() << "the letter's pixel at (" << i % 512 << "," << i / 512 << ") is covered";
      }
    for (const DrawnGlyph& g : frame.glyphs)
      for (s32 y = g.top; y < g.bottom; ++y)
        for (s32 x = g.left; x < g.right; ++x)
          covered += with.pixels[size_t(y * 512 + x)] != frame.pixels[size_t(y * 512 + x)];
    EXPECT_GT(lit, 0u);
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(covered, 0u) << "the skater lies under no letter";
  }
}

}  // namespace
