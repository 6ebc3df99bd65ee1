// What the option screens share: the rows' colours and text, the held-button repeat, and the
// background saved under the rows that the screen hook puts back before every flip.
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/text/text.h"
#include "game/frontend/options/options.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/shell/shell_frame.h"
#include "gpu/libgpu/libgpu.h"

namespace {

// Draws rows of text over a picture and keeps that picture intact from frame to frame.
// options_begin_screen loads the picture, copies this rectangle of the frame buffer into
// saved_screen_pixels and installs the restore hook; options_end_background undoes that, so the
// two calls pair up. In between, a screen calls options_next_frame, leaves if it returns false,
// and otherwise draws its OptionsTexts.
constexpr RECT kSavedScreenRect{110, 40, 520, 380};
constexpr s32 kRepeatAfter = 18, kRepeatEvery = 4;

// The frame-buffer pixels under the rows, while a screen runs.
std::vector<u16> saved_screen_pixels;

}  // namespace

bool Shell_ButtonRepeat(SButton* button) {
  if (button->pressed) {
    // The press is consumed, so a second query in the same frame does not report it again.
    button->pressed = 0;
    return true;
  }
  // With 18 and 4, the first repeat comes at frame 20, then at 24, 28 and so on.
  return button->held && button->frames_held > kRepeatAfter && button->frames_held % kRepeatEvery == 0;
}

u32 options_row_colour(s32 selected, s32 dimmed) { return selected ? ROW_SELECTED : dimmed ? ROW_DIMMED : ROW_NORMAL; }

void Shell_SetRowColour(s32 selected, s32 dimmed) {
  const u32 c = options_row_colour(selected, dimmed);
  // Red is the low byte: ROW_SELECTED 0x2484b6 gives red 0xb6, green 0x84, blue 0x24.
  Mess_SetRGB(u8(c), u8(c >> 8), u8(c >> 16), 0);
}

void OptionsTexts::add(s32 x, s32 y, s32 justify, u32 colour, const char* text) {
  // A full table or an empty text is dropped silently, and the count stays as it was.
  if (count >= OPTIONS_TEXTS || !text || !text[0]) return;
  OptionsText& t = texts[count++];
  t.x = x;
  t.y = y;
  t.justify = justify;
  t.colour = colour;
  // Text past 63 characters is cut, so find cannot match the longer original.
  std::snprintf(t.text, sizeof t.text, "%s", text);
}

const OptionsText* OptionsTexts::find(const char* text) const {
  for (s32 i = 0; i < count; ++i)
    if (std::strcmp(texts[i].text, text) == 0) return &texts[i];
  return nullptr;
}

void options_draw_texts(const OptionsTexts& texts) {
  const u32 scale = Mess_GetFontScale();
  Mess_SetFontScale(scale * 3 / 4);
  for (s32 i = 0; i < texts.count; ++i) {
    const OptionsText& t = texts.texts[i];
    Mess_SetRGB(u8(t.colour), u8(t.colour >> 8), u8(t.colour >> 16), 0);
    Shell_DrawRowText(t.x, t.y, t.justify, t.text);
  }
  // The font scale is shared state; without this, each call would shrink it by another quarter.
  Mess_SetFontScale(scale);
}

void Shell_DrawRowText(s32 x, s32 y, s32 justification, const char* text) {
  Mess_SetTextJustify(u8(justification));
  Mess_DrawText(x, y, text, 0, 0, 256, false);
}

void Shell_RestoreScreenImage() {
  if (saved_screen_pixels.empty()) return;
  at::LoadImage(&kSavedScreenRect, reinterpret_cast<const u32*>(saved_screen_pixels.data()));
}

void options_save_background() {
  saved_screen_pixels.assign(size_t(kSavedScreenRect.w) * size_t(kSavedScreenRect.h), 0);
  at::StoreImage(&kSavedScreenRect, reinterpret_cast<u32*>(saved_screen_pixels.data()));
  ScreenRestoreHook = &Shell_RestoreScreenImage;
}

void options_end_background() {
  ScreenRestoreHook = nullptr;
  Shell_RestoreScreenImage();
  // The upload reads from the vector, so it has to finish before the memory is released.
  at::DrawSync(0);
  // Swapping with an empty vector releases the storage, which clear() would keep.
  std::vector<u16>().swap(saved_screen_pixels);
  shell_clear_presses();
}

void options_begin_screen() {
  Shell_SetupScreen(11);
  Shell_CompactFiles();
  // Taking the file passes its block to the loader, which frees it.
  LoadBMPToScreen(Shell_TakeFile("options.bmp"));
  at::DrawSync(0);
  // Saved only after the picture is in the frame buffer; earlier, the hook would put back the
  // previous screen's pixels.
  options_save_background();
  shell_clear_presses();
  IdleCountdown = ATTRACT_IDLE_FRAMES;
}

bool options_next_frame() {
  Shell_SetMusic();
  Shell_ContinueLoading();
  Pad_Update();
  Shell_IdleTimeout();
  if (GAttractFlag) return false;
  at::Game_FrameHook();
  at::Screen_ClearOT();
  at::Gfx2D_ResetDepth();
  return true;
}
