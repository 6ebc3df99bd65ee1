// One logic step (every second call, so a drawn frame always follows exactly one step) and the
// per-frame pad read.
#include <cstring>

#include "game/engine/flash/flash.h"
#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/game/run_state.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/spool/spool.h"
#include "game/engine/text/text.h"
#include "game/engine/utils/utils.h"
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_call.h"

// Higher floors, reached at their PS1 addresses.
PSX_FN_ABOVE(0x8001a6f8, Front_Update, void());
PSX_FN_ABOVE(0x80022440, Shatter_MaybeMakeGlassShatterSound, void());
PSX_FN_ABOVE(0x80027c54, Bit_RemoveDeadBits, void());
PSX_FN_ABOVE(0x8002aa6c, Bit_MoveAll, void());
PSX_FN_ABOVE(0x8004f374, TrickOb_Update, void());
PSX_FN_ABOVE(0x8004f8a0, Rail_UpdateSkaters, void());
PSX_FN_ABOVE(0x8006c4e8, Panel_Nop2, void());
PSX_FN_ABOVE(0x80072404, TrickTips_Update, void());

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
  above::Bit_MoveAll();
  above::Rail_UpdateSkaters();
  at::Ob_AI(&PowerUpList);
  above::TrickOb_Update();
  at::Ob_QuickAI(&PlatformList);
  at::Ob_QuickAI(&BackgroundList);
  at::Ob_MaybeUnSuspendOrCull();
  at::Ob_AI(&BaddyList);
  above::Bit_RemoveDeadBits();
  // After the run's end the views circle the skaters once they are all on the ground.
  if (GameMode != GAMEMODE_HORSE && RunOver && RunOverCountdown < 40 && all_skaters_grounded())
    for (CRindo* s = skater_list_head(); s; s = next_skater(s))
      if (s->camera) s->camera->orbit += RunOverOrbitStep;
}

}  // namespace

void Game_Logic() {
  if (LogicTick++ & 1) return;
  ++LogicSteps;
  Font_Reset();
  if (!GamePaused && !InMenu)
    step_objects();
  else if (RunOver)
    at::Ob_AI(&CameraList);
  above::Shatter_MaybeMakeGlassShatterSound();
  above::Panel_Nop2();
  {
    HorseSwap swap;
    Pad_Remap();
    above::Front_Update();
    Pad_Restore();
  }
  above::TrickTips_Update();
  Mess_Update();
  Spool_Continue();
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
