// The skaters of a run as the top level walks them.
#pragma once

#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/object/object.h"

// The head of the skater list. Each skater is pushed at the head as it is made, player 1's
// first: in a two-player game the head is player 2's skater.
inline CRindo* skater_list_head() { return static_cast<CRindo*>(SkaterList); }
inline CRindo* next_skater(CRindo* s) { return static_cast<CRindo*>(next_body(s)); }

// The player a skater plays for, 1 for player 1's skater (Skater1) and 2 for the other: the
// owner of its tags, its replay's events and its bit in the command points' bookkeeping, in
// play and in a replay's playback alike.
inline u8 player_number(const CBody* skater) { return skater == Skater1 ? 1 : 2; }

// Every skater's physics state is 0 (on the ground).
inline bool all_skaters_grounded() {
  for (CRindo* s = skater_list_head(); s; s = next_skater(s))
    if (s->physics_state != 0) return false;
  return true;
}
