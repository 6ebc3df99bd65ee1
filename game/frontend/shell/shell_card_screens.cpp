// The shell's view of the memory-card screens (loading a career or a replay), the load-data entry
// of the options and the modal message box.
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"
#include "game/engine/text/text.h"
#include "game/frontend/card/card.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/shell/shell_frame.h"
#include "game/play/career/career.h"
#include "gpu/libgpu/libgpu.h"

namespace {

constexpr s32 TEXT_LOAD_COMPLETED = 50, TEXT_LOAD_FAILED = 52;
constexpr s32 CARD_ACTIVE = 18, CARD_CAREER_LOADED = 35, CARD_LEFT = 39;
constexpr u32 kCareerMagicSpoilt = 0xdeadbeef;

void clamp_level(s32& level) {
  if (level > 12) level = 12;
}

// The memory-card screens in load state; what Front_MemCardUpdate ended with.
s32 run_card_screen(s32 action) {
  const u32 font_scale = Mess_GetFontScale();
  const u32 magic = CareerData.magic;
  if (action == LOAD_ACTION_CAREER) {
    CareerData.magic = kCareerMagicSpoilt;
  }
  shell_set_screen("memory-card");
  Pack_DefragmentFully();
  Front_InitMemCardMenus(640, 15, CARD_LEFT);
  at::Front_SetLoadAction(action);
  // The screens load into player 1's replay buffer; the level's went with its heap, so the
  // shell gives them a block of a replay header's size in its place while they run.
  VideoInfo[0].buffer = psx_addr(at::Mem_NewX(IMAGE_DATA_AT, 0, 1));
  ReplayPlayers = 0;
  s32 r = 0;
  do {
    Shell_SetMusic();
    Shell_ContinueLoading();
    Pad_Update();
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    if (GLoadMenu) VerticalMenu_setSprites(psx_ptr<VerticalMenu>(GLoadMenu), sprite_at(GMenuArrowLeft), sprite_at(GMenuArrowRight));
    Front_MemCardHiResDisplay();
    at::Screen_FlipWithHook();
    r = Front_MemCardUpdate();
  } while (r == CARD_ACTIVE);
  // A career that was not loaded stays as it was.
  if (action == LOAD_ACTION_CAREER && r != CARD_CAREER_LOADED) CareerData.magic = magic;
  shell_clear_presses();
  front_sound(SOUND_ACCEPT);
  Mess_SetFontScale(font_scale);
  for (int i = 0; i < 2; ++i) {
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    Front_RestoreBackground();
    if (GLoadMenu) VerticalMenu_erase(psx_ptr<VerticalMenu>(GLoadMenu));
    at::Screen_FlipWithHook();
  }
  at::DrawSync(0);
  Front_DeleteMemCardItems();
  if (GLoadMenu) Front_DeleteMemCardMenus();
  at::Mem_Delete(psx_ptr<void>(VideoInfo[0].buffer));
  VideoInfo[0].buffer = 0;
  return r;
}

void show_message(s32 text, s32 frames) {
  const char* lines[1] = {front_text(text)};
  Shell_MessageBox(lines, 1, frames);
}

}  // namespace

s32 Shell_LoadCareerScreen() {
  const s32 r = run_card_screen(LOAD_ACTION_CAREER);
  // A loaded career brings its preferences; a load left or failed keeps the live ones, which
  // the options may have changed since they were last copied into the career block.
  if (r == CARD_CAREER_LOADED) Options_GetPreferences();
  clamp_level(GPrefSfxLevel);
  clamp_level(GPrefMusicLevel);
  for (s32 i = 0; i < 4; ++i) {
    PadButtonLayouts[0][i] = GPrefButtons1[i];
    PadButtonLayouts[1][i] = GPrefButtons2[i];
  }
  if (r == CARD_LEFT) return MENU_BACK;
  return r == CARD_CAREER_LOADED ? 19 : 0;
}

s32 Shell_LoadReplayScreen() {
  run_card_screen(LOAD_ACTION_REPLAY);
  if (ReplayPlayers == 1) return 1553;
  if (ReplayPlayers == 2) return 1554;
  return MENU_BACK;
}

s32 Shell_LoadDataMenu() {
  const s32 r = Shell_LoadCareerScreen();
  if (r == 19) {
    show_message(TEXT_LOAD_COMPLETED, 60);
    return 0;
  }
  if (r == 0) {
    show_message(TEXT_LOAD_FAILED, -1);
    return MENU_BACK;
  }
  return r;
}

s32 Shell_MessageBox(const char** lines, s32 count, s32 frames) {
  shell_set_screen("message");
  shell_clear_presses();
  auto* box = VerticalDialog_VerticalDialog(static_cast<VerticalDialog*>(at::CClass_New(sizeof(VerticalDialog))), 100,
                                            398, 15, lines, count, nullptr, nullptr, 0);
  auto* pad = PadBuffer_PadBuffer(static_cast<PadBuffer*>(at::CClass_New(sizeof(PadBuffer))), -1);
  for (;;) {
    Shell_ContinueLoading();
    Pad_Update();
    at::Game_FrameHook();
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    vcall<VTABLE_AT_FRONT_END, VSLOT_DRAW>(box);
    at::Screen_FlipWithHook();
    if (front_pressed(PAD_ACCEPT) || front_pressed(PAD_BACK)) {
      shell_clear_presses();
      front_sound(SOUND_ACCEPT);
      break;
    }
    if (frames != -1 && --frames < 0) break;
    if (GAttractFlag) break;
  }
  for (int i = 0; i < 2; ++i) {
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    VerticalMenu_erase(box);
    at::Screen_FlipWithHook();
  }
  vdelete<VTABLE_AT_FRONT_END>(box);
  vdelete<VTABLE_AT_FRONT_END>(pad);
  return MENU_BACK;
}
