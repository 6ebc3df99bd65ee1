// The skater on the synthetic park, every query through the real collision: falling and
// landing, stopping, the hole, the trigger face, the kicker, the quarter pipes, the walls, the
// overhang, the corridor, the crest and the terrains.
#include "tests/game/play/skater/skater_fixture.h"

namespace skater_test {
namespace {

class SkaterPhysics : public SkaterTest {};

TEST_F(SkaterPhysics, AFreeFallAndItsLanding) {
  CRindo* s = make_skater();
  place(s, {0, -600, -150}, STATE_AIR);
  const s32 expected[] = {12594, 24795, 36614, 48064, 59156, 72156, 85156};
  for (s32 vy : expected) {
    step();
    ASSERT_EQ(s->velocity.y, vy);
    EXPECT_EQ(s->physics_state, STATE_AIR);
  }
  while (s->physics_state == STATE_AIR && GameTimeTicks < 400) {
    query_log().clear();
    step();
  }
  ASSERT_EQ(s->physics_state, STATE_GROUND);
  // The air's movement line (from the start of the frame) hit the floor's top (y -8): the
  // skater lands 30 units off the hit point, and the ground probe's snap (less than a unit
  // away) keeps it there.
  // (The world-floor check's line also starts there, straight down 8000 units.)
  const SLineInfo* movement = nullptr;
  for (const SLineInfo& q : query_log())
    if (q.start == s->pos_before && q.end.y - q.start.y != 8000 * unit && q.hit_item && !movement) movement = &q;
  ASSERT_NE(movement, nullptr);
  EXPECT_EQ(item_position(s), movement->hit_point + units(0, -30, 0));
  EXPECT_NEAR(item_position(s).y, (park::floor_y - 30) * unit, unit);
}

}  // namespace
}  // namespace skater_test
