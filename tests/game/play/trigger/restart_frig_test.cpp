// The competition restart behind the judges' screens: on level 8 the skaters go to
// "RE_START_FRIG" and the current restart point is kept; a level without that point leaves the
// skaters where they are (no fall-back to the file's first point).
#include <gtest/gtest.h>

#include "game/play/trigger/executor.h"
#include "tests/game/play/trigger/trigger_world.h"

namespace {

using trigger_test::units;

class RestartFrig : public trigger_test::TriggerWorld {};

TEST_F(RestartFrig, GoesToItsPointOnlyWhereTheLevelHasIt) {
  CRindo* skater = trigger_test::make_skater();
  LevelIndex = 8;
  load("node restart\npos 1 2 3\nname Re_Start\nnode restart\npos 4 5 6\nname RE_START_FRIG\n");
  CurrentRestart = 0;
  RestartCompFrig();
  EXPECT_EQ(item_position(skater), units(4, 5, 6));
  EXPECT_EQ(CurrentRestart, 0) << "the current point is kept";

  Trig_DeleteTrigFile();
  load("node restart\npos 1 2 3\nname Re_Start\n");
  item_position(skater) = units(9, 9, 9);
  CurrentRestart = 0;
  RestartCompFrig();
  EXPECT_EQ(item_position(skater), units(9, 9, 9));
  EXPECT_EQ(CurrentRestart, 0);

  // Other levels have no such restart.
  LevelIndex = 7;
  Trig_DeleteTrigFile();
  load("node restart\npos 4 5 6\nname RE_START_FRIG\n");
  RestartCompFrig();
  EXPECT_EQ(item_position(skater), units(9, 9, 9));
}

}  // namespace
