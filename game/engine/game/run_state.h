// The skaters of a run as the top level walks them.
#pragma once

#include "game/engine/game/players.h"
#include "game/engine/object/object.h"

inline CRindo* first_skater() { return static_cast<CRindo*>(SkaterList); }
inline CRindo* next_skater(CRindo* s) { return static_cast<CRindo*>(next_body(s)); }

// Every skater's physics state is 0 (on the ground).
inline bool all_skaters_grounded() {
  for (CRindo* s = first_skater(); s; s = next_skater(s))
    if (s->physics_state != 0) return false;
  return true;
}
