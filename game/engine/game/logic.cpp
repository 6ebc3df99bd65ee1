// One logic step (every second call, so a drawn frame always follows exactly one step) and the
// per-frame pad read.
#include <cstring>

#include "game/engine/flash/flash.h"
#include "game/engine/game/game.h"
#include "game/engine/game/game_hooks.h"
#include "game/engine/game/run_state.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/utils/utils.h"
#include "game/frontend/ingame/ingame.h"
#include "game/play/camera/camera.h"
#include "game/play/panel/panel.h"
#include "game/play/rails/rails.h"
#include "game/play/skater/skater.h"
#include "game/play/tips/tips.h"
#include "game/world/bits/bits.h"
#include "game/world/effects/effects.h"
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_bind.h"

namespace {

// In HORSE the player whose turn it is plays with player 1's record.
struct HorseSwap {
  bool swapped;
  HorseSwap() : swapped(GameMode == GAMEMODE_HORSE && HorseTurn == 1) {
    if (swapped) swap_controls();
  }
  ~HorseSwap() {
    if (swapped) swap_controls();
  }
  static void swap_controls() {
    SControl keep;
    std::memcpy(&keep, &Controls[0], sizeof keep);
    std::memcpy(&Controls[0], &Controls[1], sizeof keep);
    std::memcpy(&Controls[1], &keep, sizeof keep);
  }
};

void step_objects() {
  Flash_Update();
  Utils_ClearFrameFlag();
  at::Ob_ClearInputFlags(BaddyList);
  at::Ob_ClearInputFlags(PlatformList);
  at::Ob_AI(&SkaterList);
  if (GamePaused) return;
  at::Bit_MoveAll();
  at::Rail_UpdateSkaters();
  at::Ob_AI(&PowerUpList);
  at::TrickOb_Update();
  at::Ob_QuickAI(&PlatformList);
  at::Ob_QuickAI(&BackgroundList);
  at::Ob_MaybeUnSuspendOrCull();
  at::Ob_AI(&BaddyList);
  at::Bit_RemoveDeadBits();
  // After the run's end the views circle the skaters once they are all on the ground.
  if (GameMode != GAMEMODE_HORSE && RunOver && RunOverCountdown < 40 && all_skaters_grounded())
    for (CRindo* s = first_skater(); s; s = next_skater(s))
      if (s->camera) s->camera->orbit += RunOverOrbitStep;
}

}  // namespace

void Game_Logic() {
  if (LogicTick++ & 1) return;
  ++LogicSteps;
  zept_call(game_hook_font_reset);
  if (!GamePaused && !InMenu)
    step_objects();
  else if (RunOver)
    at::Ob_AI(&CameraList);
  at::Shatter_MaybeMakeGlassShatterSound();
  at::Panel_Nop2();
  {
    HorseSwap swap;
    Pad_Remap();
    at::Front_Update();
    Pad_Restore();
  }
  at::TrickTips_Update();
  zept_call(game_hook_mess_update);
  zept_call(game_hook_spool_continue);
  at::FileIO_Continue();
}
PSX_C(0x80024868, "Game_Logic(void)", Game_Logic);

void Game_UpdatePads() {
  {
    HorseSwap swap;
    Pad_Remap();
    Pad_Update();
    Pad_Restore();
  }
  if (PadDisabled1) Pad_ClearAllOne(0);
  if (PadDisabled2) Pad_ClearAllOne(1);
}
