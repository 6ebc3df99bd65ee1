// A fresh start for tests that reset the game heap: every object list's head (and the active
// skater) forgotten, so that no list still points into blocks the reset took back.
#pragma once

#include "game/engine/object/object.h"
#include "game/play/rails/rails.h"

inline void forget_object_lists() {
  for (CBody** list : {&SkaterList, &BaddyList, &PlatformList, &SuspendedList, &PowerUpList, &BackgroundList,
                       &CameraList, &ActiveSkater})
    *list = nullptr;
  // A rail or trick object pushed on a forgotten one would write into whatever holds its block now.
  RailList = nullptr;
  TrickObList = nullptr;
}
