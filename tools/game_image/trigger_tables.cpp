// The trigger scripts' data: the list every item-trigger node's command point runs, and the
// gap table.
#include "game/engine/trigger/trigger.h"
#include "game/play/skater/skater.h"
#include "tools/game_image/game_image.h"
#include "tools/game_image/trigger_tables.h"

namespace {

void seed_trigger() {
  PulseLinksList[0] = 3;
  PulseLinksList[1] = COMMAND_LIST_END;
  SGap* row = &GapTable;
  for (const SyntheticGap& gap : kSyntheticGaps) *row++ = {gap.id, gap.score, synthetic_string(gap.name)};
  *row = {GAP_TABLE_END, 0, 0};
}

}  // namespace

GAME_IMAGE_SEED("trigger", seed_trigger);
