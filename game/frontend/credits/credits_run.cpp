// The scrolling text of the music list and the game credits: the file split into lines, the
// lines drawn rising one pixel a step over the background, and the presses that leave.
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/frontend/credits/credits.h"
#include "game/frontend/shell/shell.h"
#include "game/frontend/widgets/screen_helpers.h"
#include "game/frontend/widgets/widgets.h"
#include "media/fileio/file_module.h"
#include "runtime/bios/static_constructors.h"
#include "runtime/clock/vsync.h"
#include "runtime/log/log.h"

namespace {

constexpr u32 kLineChars = CREDITS_LINE_BYTES - 1;
constexpr s32 kTextX = 256, kScreenW = 512, kScreenH = 240;
constexpr s32 kSpacingExtra = 8, kBottomBase = 256;
constexpr s32 kSkaterYScale = 330;
constexpr int kSelect = PAD_CAMERA;  // SELECT

const char* text_file(s32 kind) { return kind == CREDITS_MUSIC ? "music.txt" : "credits.txt"; }

// The second pad's SELECT is not tested here; Credits_Run checks it separately.
bool leave_pressed(const SControl& one, const SControl& two) {
  return one.button[PAD_ACCEPT].pressed || two.button[PAD_ACCEPT].pressed || one.button[kSelect].pressed;
}

}  // namespace

s32 credits_split_lines(const u8* text, u32 size, char* table) {
  s32 lines = 0;
  u32 length = 0;
  // Also closes empty lines, which keep their slot and so show as a blank row.
  auto end_line = [&] {
    table[u32(lines) * CREDITS_LINE_BYTES + length] = 0;
    ++lines;
    length = 0;
  };
  for (u32 i = 0; i < size && u32(lines) < CREDITS_LINES; ++i) {
    const u8 c = text[i];
    // The file module fills the block up to whole sectors with zeros: a zero ends the text too.
    if (c == '#' || c == 0) break;
    if (c == '\r') {
      end_line();
      ++i;  // the line feed
      continue;
    }
    // The split waits for the 30th character, so a line of exactly 29 followed by a carriage
    // return takes one slot, with no empty one after it.
    if (length == kLineChars) {
      end_line();
      // The split may have used the last slot; storing the character now would write past the
      // table.
      if (u32(lines) == CREDITS_LINES) break;
    }
    table[u32(lines) * CREDITS_LINE_BYTES + length++] = char(c);
  }
  // Keeps a last line that has no carriage return. After a full table length is 0 or the count is
  // at its limit, so nothing more is written.
  if (length > 0 && u32(lines) < CREDITS_LINES) end_line();
  return lines;
}

void Credits_Run(s32 kind, s32 flag) {
  if (kind != CREDITS_MUSIC && kind != CREDITS_GAME) {
    log_line("credits: no screen of kind %d", kind);
    return;
  }
  shell_set_screen("credits");
  if (flag)
    at::Screen_ClearScreen();
  else
    at::Front_ClearScreen();
  Pack_DefragmentFully();
  const s32 size = at::FileIO_Open(text_file(kind));
  u8* text = static_cast<u8*>(at::Mem_NewX(u32(size > 0 ? size : 1), 1, 1));
  at::FileIO_Load(text);
  at::FileIO_Sync();
  char* table = static_cast<char*>(at::Mem_NewX(CREDITS_LINES * CREDITS_LINE_BYTES, 1, 1));
  std::memset(table, 0, CREDITS_LINES * CREDITS_LINE_BYTES);
  const s32 count = credits_split_lines(text, u32(size > 0 ? size : 0), table);
  // The lines were copied into the table, so the file's block is no longer needed.
  at::Mem_Delete(text);

  Mess_LoadFont(const_cast<char*>("credits.fnt"), -1, -1, -1);
  Mess_SetTextJustify(0);
  Mess_SetFontScale(255);
  Mess_SetRGB(150, 100, 25, 0);
  // The first line's height sets the spacing of all rows. The font and its scale must be set
  // before this measurement.
  const s32 spacing = Mess_TextHeight(table) + kSpacingExtra;
  const s32 bottom = Mess_TextHeightAboveBaseline(table) + kBottomBase;
  // A step count below one would never scroll.
  const s32 steps = SCROLL_COUNT[kind] > 0 ? SCROLL_COUNT[kind] : 1;
  // first is the topmost line still in play, first_y its height on the screen and counter the
  // passes left until the next one-pixel step. Starting at bottom keeps all text hidden until the
  // first step.
  s32 first = 0, first_y = bottom, counter = steps;

  Pad_ClearTriggers(&Controls[0]);
  Pad_ClearTriggers(&Controls[1]);
  at::Db_Init();
  Credits_Background(kind, 0, flag);
  s32 toggle = 0;
  for (;;) {
    Shell_SetMusic();
    at::Db_Swap();
    at::Gfx2D_ResetDepth();
    // toggle moves the clip box between y 0 and y 256 on alternate passes, in step with the buffer
    // swap above.
    at::SetClippingBox(0, 256 * toggle, kScreenW, kScreenH);
    at::DrawColoredBox(0, 0, kScreenW, kScreenH, 0, 0, 0);
    // An empty text has count 0 and leaves here on the first pass, still reaching the clean-up
    // after the loop.
    if (first >= count) break;
    s32 y = first_y;
    for (s32 i = first; i < count && y < bottom; ++i, y += spacing)
      Mess_DrawText(kTextX, y, table + u32(i) * CREDITS_LINE_BYTES, 1, 0, 256, false);
    if (--counter == 0) {
      --first_y;
      counter = steps;
    }
    // Dropping the top line must not move the others. With a spacing of 20, first_y = -21 becomes
    // -1, which is where the second line already stood.
    if (first_y < -spacing) {
      ++first;
      first_y += spacing;
    }
    at::VSync(0);
    Credits_Background(kind, 1, flag);
    // With the wait above, a pass takes at least two vertical blanks, so every count in passes,
    // such as the 500 a skater stays, runs at half the display rate or slower.
    at::VSync(0);
    at::Db_RenderNow();
    Pad_Update();
    at::Game_FrameHook();
    bool leave = leave_pressed(Controls[0], Controls[1]);
    if (!leave) {
      toggle ^= 1;
      leave = Controls[1].button[kSelect].pressed != 0;
    }
    if (leave) {
      // Clears the press that left, so that the screen returned to does not act on it too.
      Pad_ClearTriggers(&Controls[0]);
      Pad_ClearTriggers(&Controls[1]);
      front_sound(SOUND_ACCEPT);
      break;
    }
  }
  // Both ways out of the loop come through here, so step 0 is matched by one step 2, with one step
  // 1 for each full pass between them.
  Credits_Background(kind, 2, flag);
  at::Mem_Delete(table);
  Mess_UnloadFont();
}

void Credits_Background(s32 kind, s32 step, s32 flag) {
  if (kind == CREDITS_MUSIC)
    Credits_MovieBackground(step);
  else if (kind == CREDITS_GAME)
    Credits_SkaterBackground(step, flag);
}

// Credits_CreateSkater reads this product, so it has to be computed before the first skater is
// made.
void Credits_StaticInit() { GCreditsSkaterY = GCreditsSkaterYBase * kSkaterYScale; }
PSX_STATIC_INIT(Credits_StaticInit);

