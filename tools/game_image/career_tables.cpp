// The career module's data: the table of default initials a new career's high scores take.
#include "game/play/career/career.h"
#include "tools/game_image/career_tables.h"
#include "tools/game_image/game_image.h"

namespace {

void seed_career() {
  for (s32 i = 0; i < kSyntheticInitialsCount; ++i) GInitialsTable[i] = synthetic_string(kSyntheticInitials[i]);
  GInitialsTable[kSyntheticInitialsCount] = 0;
}

}  // namespace

GAME_IMAGE_SEED("career", seed_career);
