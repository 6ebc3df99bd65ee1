// The world the heads-up display's tests run in: the text module's world with the synthetic
// game's three in-game fonts loaded into their slots, the career block's score display on, one
// or two skaters (bare records with their panels) on the skater list, a recorder on the beep, no
// highlight open, no trick tip shown, and a reader of the texts the panel drew: each glyph linked
// at entry 0 is matched with the glyph of the loaded font it was cut from.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/game/rindo.h"
#include "game/engine/sound/sound.h"
#include "game/play/career/career.h"
#include "game/play/panel/panel.h"
#include "game/play/replay/replay.h"
#include "tests/game/engine/game/pass_frames.h"
#include "tests/game/engine/text/text_test.h"
#include "tests/support/message_queue.h"
#include "tests/support/psx_redirect.h"

namespace panel_test {

inline constexpr u32 kSkaters = 0x801F8000, kSkaterStride = 0x1000;

// One text as the GPU would show it: its characters left to right (letters in capitals, as the
// fonts hold them), its left edge and top, and its colour.
struct Shown {
  std::string text;
  s32 x = 0, y = 0;
  u8 r = 0, g = 0, b = 0;
};

std::vector<std::string>& hook_log();

class PanelTest : public text_test::TextTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The skater `i` (0 or 1), on the skater list, in roster slot `slot` (slot 1 is goofy, so its
  // tricks take no "SWITCH " while the stance bit is clear).
  static CRindo* skater(s32 i, s32 slot = 1);
  static std::vector<std::string>& hooks() { return hook_log(); }
  static void hook_log_clear() { hook_log().clear(); }
  static CPanelData& panel(s32 i = 0) { return skater_at(i)->panel; }
  static CRindo* skater_at(s32 i) { return psx_ptr<CRindo>(kSkaters + kSkaterStride * static_cast<u32>(i)); }
  // Empties the ordering table and the primitive memory for the next frame.
  static void new_frame();
  // The texts drawn at entry 0 since the last new_frame, top to bottom.
  static std::vector<Shown> shown();
  static std::string shown_text();  // all of them, " | " between
  // The primitives of a code linked at an entry.
  static std::vector<u32> prims_at(u32 entry, u8 code);

  static std::vector<std::string> messages() { return queued_messages(); }
  // The best highlight the skater's replay keeps of its trick sequences (0: none).
  static s32 best_highlight(CRindo* s) { return video_info_of(s)->highlights[0].score; }
};

}  // namespace panel_test
