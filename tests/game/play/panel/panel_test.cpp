// The heads-up display's test world (see panel_test.h).
#include "tests/game/play/panel/panel_test.h"

#include <algorithm>
#include <cstring>

#include "game/frontend/shell/shell.h"
#include "game/engine/display/display.h"
#include "game/engine/game/players.h"
#include "game/play/skater/skater_cheats.h"
#include "game/play/tips/tips.h"
#include "tests/game/engine/text/glyph_reader.h"

namespace panel_test {

namespace {

// Stands in for SFX_PlayX and logs the call instead of playing it. The time is what is left of
// skater 0's run, whichever skater caused the beep: with run_end_time 700 and GameTimeTicks 100
// the entry ends in "at 600".
void record_beep(s32 sound, s32 volume, s32 variation) {
  hook_log().push_back("beep " + std::to_string(sound) + " " + std::to_string(volume) + " " + std::to_string(variation) +
                        " at " + std::to_string(psx_ptr<CRindo>(kSkaters)->run_end_time - GameTimeTicks));
}

}  // namespace

std::vector<std::string>& hook_log() {
  static std::vector<std::string> log;
  return log;
}

void PanelTest::SetUp() {
  TextTest::SetUp();
  for (const char* module : {"game", "career", "panel"}) game_image_seed(module);
  UseFntFonts = 1;
  FontSlotIngame1 = load("ingame1.fnt", 2, 2, -1);
  FontSlotTime = load("time.fnt", 0, 0, 7);
  FontSlotScore = load("score.fnt", 0, 0, 7);
  Mess_SetCurrentFontSlot(FontSlotIngame1);
  std::memset(&CareerData, 0, sizeof CareerData);
  CareerData.score_display = 1;
  // Both records are zeroed even for a one-skater test, because skater() sets just a few fields
  // and relies on the rest being zero.
  psx_test_clear(kSkaters, 2 * kSkaterStride);
  SkaterList = nullptr;
  Skater1 = Skater2 = nullptr;
  std::memset(&VideoInfo[0], 0, sizeof(SVideoInfo) * 2);
  GameMode = 2;
  NumPlayers = 1;
  SplitLayout = 0;
  LevelIndex = 0;
  GamePaused = InMenu = 0;
  GameClock = 0;
  GameTime = GameTimeTicks = 0;
  Game_ResetFrameTimes();
  GCheatMaxStats = 0;
  GScorePanelSprite = GSpecialBarSprite = 0;
  PausedStatus = 0;
  IdleCountdown = 100;
  PanelLetterTimer = 0;
  PanelBeepThreshold = 600;
  PanelLastComboTotal = 0;
  hook_log().clear();
  VideoHighlightOn = 0;
  std::memset(&TrickTipsState, 0, sizeof TrickTipsState);
  psx_test_redirect(at::SFX_PlayX.address, &record_beep);
}

void PanelTest::TearDown() {
  bindings_install();
  TextTest::TearDown();
}

// Fills in the record in place without clearing it, so fields a test set earlier survive. Only
// skater 0 becomes the list head; skater 1 is reached through skater 0's next, so a test that
// makes skater 1 alone leaves SkaterList null.
CRindo* PanelTest::skater(s32 i, s32 slot) {
  CRindo* s = skater_at(i);
  s->roster_row = slot;
  s->panel.owner = s;
  s->special_meter = -1;
  if (i == 0) {
    Skater1 = s;
    SkaterList = s;
  } else {
    Skater2 = s;
    skater_at(0)->next = psx_addr(s);
  }
  s->panel.index = static_cast<u16>(i);
  return s;
}

// PrimPtr goes back to the start of the cleared memory, so the next frame's primitives overwrite
// the last one's. Pointers from prims_at are stale after this.
void PanelTest::new_frame() {
  std::memset(CurDispBuf->ot, 0, sizeof CurDispBuf->ot);
  psx_test_clear(text_test::kPrims, text_test::kPrimsEnd - text_test::kPrims);
  PrimPtr = text_test::kPrims;
}

std::vector<Shown> PanelTest::shown() {
  // Keyed by top edge, so the map itself gives the top to bottom order. Two texts drawn at the
  // same y merge into one Shown.
  std::map<s32, std::vector<std::pair<s32, const POLY_GT4*>>> rows;
  for (u32 p : packets_at(0)) {
    if (!text_test::is_glyph(p)) continue;
    const POLY_GT4& g = psx_ref<POLY_GT4>(p);
    rows[g.y0].push_back({g.x0, &g});
  }
  std::vector<Shown> out;
  for (auto& [y, glyphs] : rows) {
    // Link order need not be reading order, so the glyphs are sorted by left edge.
    std::sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Shown s;
    s.y = y;
    // A row exists only once a glyph was pushed into it, so front() is valid.
    s.x = glyphs.front().first;
    s.r = glyphs.front().second->r0, s.g = glyphs.front().second->g0, s.b = glyphs.front().second->b0;
    for (const auto& [x, g] : glyphs) s.text += text_test::glyph_char(*g);
    out.push_back(s);
  }
  return out;
}

std::string PanelTest::shown_text() {
  std::string all;
  for (const Shown& s : shown()) all += (all.empty() ? "" : " | ") + s.text;
  return all;
}

std::vector<u32> PanelTest::prims_at(u32 entry, u8 code) {
  std::vector<u32> out;
  for (u32 p : packets_at(entry))
    if (code_of(p) == code) out.push_back(p);
  return out;
}

}  // namespace panel_test
