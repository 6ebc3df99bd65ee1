// Frames passing as they pass on the console: each frame's vertical blanks through the game's
// blank handler (which counts the blank clock while the game runs), then the frame loop's time
// step, which turns the blanks into the frame scale and the game time.
#pragma once

#include "game/engine/game/game.h"
#include "game/engine/utils/utils.h"

inline void pass_game_frames(s32 frames, s32 blanks = 2) {
  for (s32 i = 0; i < frames; ++i) {
    for (s32 b = 0; b < blanks; ++b) MyVSync();
    Game_UpdateFrameRate();
  }
}
