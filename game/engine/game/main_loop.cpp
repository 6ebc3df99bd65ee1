// The game's main entry and the road from the front end into a level and back.
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/movie/movie.h"
#include "game/engine/pack/pack.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/trigger/trigger.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_call.h"
#include "runtime/bios/libc_replacements.h"
#include "runtime/bios/static_constructors.h"
#include "runtime/log/log.h"

// Higher floors, reached at their PS1 addresses.
PSX_FN_ABOVE(0x80010000, Career_Init, void());
PSX_FN_ABOVE(0x800105f4, Options_Init, void());
PSX_FN_ABOVE(0x800162bc, Horse_Reset, void());
PSX_FN_ABOVE(0x800171e8, Front_LoadPreferences, void(u8*));
PSX_FN_ABOVE(0x8001ccf8, Front_LoadLevelAssets, void(SSaveGame*));
PSX_FN_ABOVE(0x8005bb70, Shell_Main, void());
PSX_FN_ABOVE(0x8005cba0, LoadScreen_Show, void());

namespace {

constexpr s32 kHeap0Size = 16;
constexpr s32 kLogoMovies[] = {-1, -2, -25};

// The front end's 640x480 display, after start-up and after every level.
void front_end_display() {
  at::Init_Restart(0, kHeap0Size);
  at::Db_Init();
  NumPlayers = 1;
  at::Init_Restart(PACK_INIT_640, kHeap0Size);
  at::Screen_Init(1);
}

// Player 1 skips a logo with START, or with both left spin buttons.
bool logo_skipped() {
  const SButton* b = Controls[0].button;
  return b[PAD_PAUSE].held || (b[PAD_SPIN_LEFT].held && b[PAD_TAP_SPIN_LEFT].held);
}

}  // namespace

s32 Game_Main() {
  roster_use_game_models_for_missing_frontend_models();
  psx::builtin_main();
  above::Options_Init();
  above::Career_Init();
  at::Init_AtStartWrapper(0);
  at::Init_Restart(0, kHeap0Size);
  at::Db_Init();
  for (s32 movie : kLogoMovies) {
    Pad_Update();
    if (!logo_skipped()) at::GameFMV_PlayMovie(movie);
  }
  front_end_display();
  at::Shell_Start();
  return 0;
}
PSX_C(0x80026d44, "Game_Main", Game_Main);

void Shell_Start() {
  above::Front_CreateMenus();
  at::ResetMainDemoTimer();
  at::SFX_LoadMainBank("shell.vab");
  above::Shell_Main();
}
PSX_C(0x8006b3f8, "Shell_Start(void)", Shell_Start);

void Shell_LaunchLevel(s32 level, s32 skater) {
  LevelIndex = level;
  Player1Skater = skater;
  // At most nine characters of the level's name survive: the byte after them is cleared.
  char* name = LaunchGameState.level_name;
  const char* source = image_string(current_level().file_name);
  const std::size_t room = sizeof(SSaveGame) - offsetof(SSaveGame, level_name);
  const std::size_t length = strnlen(source, room);
  std::memcpy(name, source, length < room ? length + 1 : room);
  LaunchGameState.restart_name[0] = 0;
  at::LaunchGame();
}
PSX_C(0x8006b434, "Shell_LaunchLevel(int, int)", Shell_LaunchLevel);

s32 LaunchGame() {
  Pack_Init();
  at::Init_Restart(0, kHeap0Size);
  SSaveGame launch;
  std::memcpy(&launch, &LaunchGameState, sizeof launch);
  at::Init_Once();
  std::memcpy(&LaunchGameState, &launch, sizeof launch);
  above::Front_LoadPreferences(LaunchGameState.preferences);
  above::LoadScreen_Show();
  above::Front_LoadLevelAssets(&LaunchGameState);
  if (LoadCancelled) {
    ReturnScreen = IdleCountdown == 0 ? 4 : 1;
    LoadCancelled = 0;
    return 0;
  }
  if (GameMode == GAMEMODE_HORSE) above::Horse_Reset();
  for (;;) {
    for (SControl& c : Controls) {
      c.button[PAD_OLLIE].held = 1;
      c.button[PAD_OLLIE].pressed = 0;
    }
    AltSingleView = 0;
    SplitLayout = NumPlayers == 2 && GameMode != GAMEMODE_HORSE ? 1 : 0;
    at::PlayAway();
    PadDisabled1 = 0;
    PadDisabled2 = 0;
    HorseStartMenu = 0;
    if (EndCode != ENDCODE_TWEAKJUMP) break;
    psx::printf("ENDCODE_TWEAKJUMP\n");
    at::Init_Cleanup(1);
    trig_hook_parse_trg_file();
    at::Game_CreatePlayers();
    trig_hook_execute_restart();
  }
  psx::printf("not .... ENDCODE_TWEAKJUMP\n");
  front_end_display();
  return 0;
}
PSX_C(0x80026e98, "LaunchGame(void)", LaunchGame);
