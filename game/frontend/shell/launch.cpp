// The launch of a level from the front end: the game state of the launch kept across the memory
// reset, the level start behind the loading screen, and the runs of the level until one ends
// with a code other than a restart in place (its objects and players made anew on the level
// kept loaded); then the front end's display again.
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/pack/pack.h"
#include "game/engine/pad/pad.h"
#include "game/frontend/shell/shell.h"
#include "game/play/career/career.h"
#include "game/play/trigger/executor.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bios/libc_replacements.h"

s32 LaunchGame() {
  Pack_Init();
  at::Init_Restart(0, GAME_HEAP0_SIZE);
  SSaveGame launch;
  std::memcpy(&launch, &LaunchGameState, sizeof launch);
  at::Init_Once();
  std::memcpy(&LaunchGameState, &launch, sizeof launch);
  at::Front_LoadPreferences(LaunchGameState.preferences);
  at::LoadScreen_Show();
  at::Front_LoadLevelAssets(&LaunchGameState);
  if (LoadCancelled) {
    ReturnScreen = IdleCountdown == 0 ? 4 : 1;
    LoadCancelled = 0;
    return 0;
  }
  if (GameMode == GAMEMODE_HORSE) at::Horse_Reset();
  // The background colour the level's start scripts chose: the end of each run sets the display
  // up anew (its sky black), and a restart in place runs no start script again.
  const s32 level_sky = SkyColour;
  for (;;) {
    for (SControl& c : Controls) {
      c.button[PAD_OLLIE].held = 1;
      c.button[PAD_OLLIE].pressed = 0;
    }
    AltSingleView = 0;
    SplitLayout = two_views_shown() ? 1 : 0;
    at::PlayAway();
    PadDisabled1 = 0;
    PadDisabled2 = 0;
    HorseStartMenu = 0;
    if (EndCode != ENDCODE_TWEAKJUMP) break;
    psx::printf("ENDCODE_TWEAKJUMP\n");
    at::Init_Cleanup(1);
    SkyColour = level_sky;
    at::Db_UpdateSky();
    Trig_ParseTRGFile();
    at::Game_CreatePlayers();
    Trig_ExecuteRestart();
  }
  psx::printf("not .... ENDCODE_TWEAKJUMP\n");
  Game_FrontEndDisplay();
  return 0;
}
PSX_C(0x80026e98, "LaunchGame(void)", LaunchGame);
