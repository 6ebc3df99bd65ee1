// A skater as the player set-up makes one for a player: its constructor, roster row, the
// synthetic skater's model (region "SKATER1", loaded by the caller), the player's attributes
// and stats. For the tests and fuzz targets that put skaters on a level.
#pragma once

#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/object/object.h"
#include "game/play/skater/skater.h"

inline CRindo* make_player_skater(s32 player, s32 row) {
  CRindo* s = static_cast<CRindo*>(at::CItem_New(RINDO_SIZE));
  at::CRindo_CRindo(s);
  if (player == 0) Skater1 = s;
  else Skater2 = s;
  s->player = player;
  s->roster_row = row;
  at::CRindo_InitItem(s, "SKATER1");
  s->attributes = player == 0 ? Player1Attributes : Player2Attributes;
  at::CRindo_GetStats(s, player);
  return s;
}
