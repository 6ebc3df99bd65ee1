// The shell's data in the executable: the menus' texts, the game-state template, the rectangle
// the screen clear covers, the loading screen's strip positions and its pad buffer as the
// file's static initialiser builds it.
#include <cstring>
#include <initializer_list>

#include "game/engine/game/game.h"
#include "game/frontend/shell/shell.h"
#include "tools/game_image/game_image.h"

namespace {

// Seeds the shell's menus, saved-game template and screen layout. Menu texts go through one helper
// that stores a string address per entry, so the order of each list is the order of its table. The
// template is built separately, from a cleared record, and the loading screen's own initialiser
// runs last.
template <std::size_t N>
void texts(u32 (&table)[N], std::initializer_list<const char*> names) {
  std::size_t i = 0;
  // The table's size does not limit the loop, so a list may hold at most N names; a shorter one
  // leaves the remaining words untouched.
  for (const char* n : names) table[i++] = synthetic_string(n);
}

void seed_template() {
  SSaveGame& t = GSaveGameTemplate;
  // Whatever is not set below, the tails of both name fields included, is therefore zero.
  std::memset(&t, 0, sizeof t);
  std::strcpy(t.level_name, "skul_t");
  std::strcpy(t.restart_name, "Re_Start_School");
  t.flag = 1;
  t.word104 = 3;
  t.word108 = 5;
  const u32 words[4] = {1, 8192, 48, 180};
  std::memcpy(t.preferences, words, sizeof words);
  const u8 bytes[8] = {1, 4, 8, 2, 1, 4, 8, 2};
  // The four words above take 4 x 4 = 16 bytes, so these eight follow directly at offset 16.
  std::memcpy(t.preferences + 16, bytes, sizeof bytes);
}

void seed_shell() {
  texts(GMainMenuTexts, {"CAREER MODE", "2 PLAYERS", "SINGLE SESSION", "FREE SKATE", "OPTIONS", "VIEW VIDEOS"});
  texts(GCareerMenuTexts, {"CONTINUE GAME", "NEW GAME", "LOAD GAME"});
  texts(GTwoPlayerMenuTexts, {"GRAFFITI", "TRICK ATTACK", "HORSE"});
  texts(GOptionsMenuTexts, {"PLAYER 1 CONTROLS", "PLAYER 2 CONTROLS", "SOUND LEVELS", "TRICK TIPS", "SCORE DISPLAY",
                            "LOAD DATA", "BACK TO MAIN"});
  texts(GViewVideosMenuTexts, {"LOAD REPLAY", "CINEMATICS", "411VM", "MUSIC CREDITS", "GAME CREDITS"});
  texts(GSoundLevelsMenuTexts, {"SFX LEVEL", "MUSIC LEVEL", "BACK TO OPTIONS"});
  texts(GCinematicsMenuTexts, {"INTRO", "GAVO DASK", "EZZO TOLVARIND", "HALVO MEKVIN", "TROSK OMBREL", "RUVO DELLAN",
                               "MORE CINEMATICS"});
  texts(GMoreCinematicsMenuTexts, {"PREVIOUS CINEMATICS", "SORVIK DREEHOLM", "POLWYN HASTIGAR", "IVIK MORWATCH",
                                   "ULVO BRENDLE", "NORDAL QUINTAR", "BAILS"});
  seed_template();
  // The last two values are width and height, so the clear covers columns 0 to 511 and rows 0 to
  // 510.
  GClearScreenRect = RECT{0, 0, 512, 511};
  const s32 xs[3] = {40, 39, 44}, ys[3] = {184, 172, 184};
  std::memcpy(GLoadScreenBackX, xs, sizeof xs);
  std::memcpy(GLoadScreenBackY, ys, sizeof ys);
  LoadScreen_StaticInit();
}

}  // namespace

GAME_IMAGE_SEED("shell", seed_shell);
