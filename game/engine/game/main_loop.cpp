// The game's main entry: the start-up, the logo movies and the front end's start; and the front
// end's launch of a level, whose runs the front end's LaunchGame plays.
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/movie/movie.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_call.h"
#include "runtime/bios/static_constructors.h"

// Higher floors, reached at their PS1 addresses.
PSX_FN_ABOVE(0x80010000, Career_Init, void());
PSX_FN_ABOVE(0x800105f4, Options_Init, void());
PSX_FN_ABOVE(0x8005bb70, Shell_Main, void());
PSX_FN_ABOVE(0x80026e98, LaunchGame, s32());

namespace {

constexpr s32 kLogoMovies[] = {-1, -2, -25};

// Player 1 skips a logo with START, or with both left spin buttons.
bool logo_skipped() {
  const SButton* b = Controls[0].button;
  return b[PAD_PAUSE].held || (b[PAD_SPIN_LEFT].held && b[PAD_TAP_SPIN_LEFT].held);
}

}  // namespace

void Game_FrontEndDisplay() {
  at::Init_Restart(0, GAME_HEAP0_SIZE);
  at::Db_Init();
  NumPlayers = 1;
  at::Init_Restart(PACK_INIT_640, GAME_HEAP0_SIZE);
  at::Screen_Init(1);
}

s32 Game_Main() {
  roster_use_game_models_for_missing_frontend_models();
  psx::builtin_main();
  above::Options_Init();
  above::Career_Init();
  at::Init_AtStartWrapper(0);
  at::Init_Restart(0, GAME_HEAP0_SIZE);
  at::Db_Init();
  for (s32 movie : kLogoMovies) {
    Pad_Update();
    if (!logo_skipped()) at::GameFMV_PlayMovie(movie);
  }
  Game_FrontEndDisplay();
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
  above::LaunchGame();
}
PSX_C(0x8006b434, "Shell_LaunchLevel(int, int)", Shell_LaunchLevel);
