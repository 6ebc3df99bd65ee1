// The title screen: its picture with the blinking "Press start" prompt, until accept, the idle
// time or a reset.
#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/pack/pack.h"
#include "game/engine/text/text.h"
#include "game/frontend/card/card.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/shell/shell_frame.h"
#include "gpu/libgpu/libgpu.h"

namespace {
// Prepares the title picture, then runs one frame loop until accept, an expired idle countdown or
// a raised reset flag ends it. A blink counter, stepped once per frame, decides whether the prompt
// is drawn or the saved strip of picture is put over it. File loading and the menu music advance
// inside the same loop, so both depend on it running every frame.
constexpr s32 TEXT_PRESS_START = 13;
constexpr s32 kPromptY = 293, kPromptH = 128;
constexpr s32 kBlinkShown = 128;
}  // namespace

// Counts down through a cycle of 128 frames: 127 to 32 show the prompt (96 frames), 31 to 0 hide
// it (32 frames), and 0 is turned into 128 at once. A start value above 128 adds a hidden delay
// before the first showing.
bool shell_title_prompt_step(s32& blink) {
  --blink;
  if (blink <= 31) {
    if (blink == 0) blink = kBlinkShown;
    return false;
  }
  return blink <= 127;
}

void Shell_TitleScreen() {
  shell_set_screen("title");
  Pack_DefragmentFully();
  Mess_LoadFont(const_cast<char*>("Start_1.fnt"), -1, -1, -1);
  Mess_SetFontScale(256);
  LoadBMPToScreen(shell_load_file("title_h.bmp"));
  shell_clear_presses();
  // The strip has to be captured while the picture is still bare, before the loop draws a prompt
  // over it.
  Sprite* under_prompt = Sprite_NewCapture(0, kPromptY, 640, kPromptH, 1, 32, 128);
  at::DrawSync(0);
  if (GBootCareerPending) {
    // Cleared before the load, so coming back to the title does not load the career again.
    GBootCareerPending = 0;
    GCareerPresent = Card_LoadNewestCareer();
  }
  Shell_StartFileSet(0);
  IdleCountdown = ATTRACT_IDLE_FRAMES;
  s32 blink = TITLE_BLINK_START;
  for (;;) {
    Shell_SetMusic();
    if (IdleCountdown == 0) break;
    --IdleCountdown;
    const bool shown = shell_title_prompt_step(blink);
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    Shell_ContinueLoading();
    Mess_SetRGB(128, 128, 128, 0);
    Mess_SetTextJustify(0);
    if (shown) {
      Mess_SetFontOffset(4);
      Mess_DrawText(320, 357, front_text(TEXT_PRESS_START), 1, 0, 256, false);
    } else if (blink <= 31 || blink == kBlinkShown) {
      Sprite_draw(under_prompt, 0, kPromptY, 0, -1, -1, -1);  // erases the prompt
    }
    Pad_Update();
    Shell_IdleTimeout();
    if (GAttractFlag) break;
    Mess_Update();
    Mess_Display();
    at::Screen_FlipWithHook();
    if (front_pressed(PAD_ACCEPT)) {
      // Consumes the press, so that the next screen does not take it as its own accept.
      front_unpress(PAD_ACCEPT);
      front_sound(SOUND_ACCEPT);
      break;
    }
  }
  vdelete<VTABLE_AT_FRONT_END>(under_prompt);
}
