// The values the synthetic executable's trigger tables hold (tools/game_image/trigger_tables.cpp),
// for the tests that read them back.
#pragma once

#include "runtime/core/types.h"

struct SyntheticGap {
  s16 id;
  s16 score;
  const char* name;
};
// The gap table, in table order (the executable ends it with id -1).
inline constexpr SyntheticGap kSyntheticGaps[] = {
    {1, 100, "Crate Gap"},
    {2, 250, "Wall Ride Gap"},
    {7, 50, "Kicker Gap"},
    {20001, 500, "Rail Gap"},
};
