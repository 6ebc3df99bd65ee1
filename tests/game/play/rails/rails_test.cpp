// Rails: built from chains of rail nodes by a pulse, with their box and sound; the offers the
// rail manager makes to skaters crossing them, and the ones it does not make.
#include "game/play/trigger/executor.h"
#include "tests/game/play/rails/rails_fixture.h"

namespace rails_test {
namespace {

// A rail 0 -> 1 -> 2 along z at y -10, then off to x 500; a pulse of node 0 builds it. (The
// closest-points routine works in whole units, so its rails and the skaters' steps are long.)
constexpr const char* kRail = R"(
node rail
pos 0 -10 0
links 1
data 0 0 0 2
node rail
pos 0 -10 1000
links 2
node rail
pos 500 -10 1500
)";

class Rails : public RailWorld {
 protected:
  static void load_rail(const char* description) {
    load(description);
    Trig_SendPulseToNode(0);
  }
};

TEST_F(Rails, APulseBuildsARailWithItsBoxAndSound) {
  load_rail(kRail);
  ASSERT_NE(RailList, nullptr);
  const CRail& r = *RailList;
  EXPECT_EQ(r.vtable, CRail_vtable_addr);
  EXPECT_EQ(r.first_node, 0);
  EXPECT_EQ(r.sound, 2);
  EXPECT_EQ(r.box_min, units(0, -10, 0));
  EXPECT_EQ(r.box_max, units(500, -10, 1500));
  EXPECT_EQ(r.next, nullptr);

  // A second rail goes in front; a sound kind of -1 is 0; destruction unlinks.
  CRail* other = static_cast<CRail*>(at::CClass_New(sizeof(CRail)));
  load("node rail\npos 5 5 5\ndata 0 0 0 0xffff\n");
  CRail_CRail(other, 0);
  EXPECT_EQ(other->sound, 0);
  EXPECT_EQ(RailList, other);
  EXPECT_EQ(other->next->prev, other);
  Rail_DeleteAll();
  EXPECT_EQ(RailList, nullptr);
}

TEST_F(Rails, ASkaterCrossingARailIsOfferedItsNearestPoint) {
  load_rail(kRail);
  CRindo* s = skater(units(0, -60, 400), units(0, 40, 420));
  Rail_UpdateSkaters();
  EXPECT_EQ(s->rail_offered, 1);
  EXPECT_EQ(s->offered_rail, 0);
  EXPECT_EQ(s->rail_segment, 0);
  EXPECT_EQ(s->rail_sound, 2);
  // The closest points come from the whole-unit routine: near the crossing, not on it.
  EXPECT_LE(s->rail_distance, 6);
  EXPECT_EQ(s->rail_point.x, 0);
  EXPECT_EQ(s->rail_point.y, -10 * unit);
  EXPECT_NEAR(s->rail_point.z, 410 * unit, 10 * unit) << s->rail_point.z / unit;
  EXPECT_EQ(s->rail_direction.x, 0);
  EXPECT_NEAR(s->rail_direction.z, 4096, 2);

  // Moving against the rail's direction: the direction turns round.
  SkaterList = nullptr;
  CRindo* back = skater(units(0, -60, 420), units(0, 40, 400));
  Rail_UpdateSkaters();
  EXPECT_EQ(back->rail_offered, 1);
  EXPECT_NEAR(back->rail_direction.z, -4096, 2);
}

TEST_F(Rails, NoOfferWhereTheManagerMustNotMakeOne) {
  load_rail(kRail);
  struct Case {
    const char* what;
    CVector from, to;
    s32 state;
    int setup;  // 0 none, 1 grinding, 2 bailing, 3 paused, 4 rail left in cool-down, 5 no controller byte
  } cases[] = {
      {"far away", units(3000, -60, 400), units(3000, 40, 420), STATE_AIR, 0},
      {"standing on node 0", units(0, -10, 0), units(0, -10, 0), STATE_AIR, 0},
      {"rail above a grounded skater", units(0, 40, 400), units(0, 60, 500), STATE_GROUND, 0},
      {"grinding", units(0, -60, 400), units(0, 40, 420), STATE_AIR, 1},
      {"bailing", units(0, -60, 400), units(0, 40, 420), STATE_AIR, 2},
      {"paused", units(0, -60, 400), units(0, 40, 420), STATE_AIR, 3},
      {"left while cooling down", units(0, -60, 400), units(0, 40, 420), STATE_AIR, 4},
      {"controller byte 0", units(0, -60, 400), units(0, 40, 420), STATE_AIR, 5},
  };
  for (const Case& c : cases) {
    SkaterList = nullptr;
    CRindo* s = skater(c.from, c.to, c.state);
    if (c.setup == 1) s->grinding = 1;
    if (c.setup == 2) s->bailing = 1;
    if (c.setup == 3) s->pause_time2 = 5;
    if (c.setup == 4) s->rail_left = 0, s->rail_jump_cooldown = 3;
    if (c.setup == 5) psx_ref<u8>(psx_addr(s->control)) = 0, s->pause_time2 = 5;
    Rail_UpdateSkaters();
    EXPECT_EQ(s->rail_offered, 0) << c.what;
    if (c.setup == 5) {
      EXPECT_EQ(s->pause_time2, 0) << c.what;
    }
  }
}

TEST_F(Rails, ACircularRailBuildsAndOffersWithoutEndlessWalks) {
  load_rail(R"(
node rail
pos 0 -10 0
links 1
node rail
pos 0 -10 1000
links 2
node rail
pos 1000 -10 1000
links 0
)");
  ASSERT_NE(RailList, nullptr);
  EXPECT_EQ(RailList->box_max, units(1000, -10, 1000));
  CRindo* s = skater(units(500, -60, 500), units(500, 40, 520));
  Rail_UpdateSkaters();
  EXPECT_EQ(s->rail_offered, 1);
  EXPECT_EQ(s->rail_segment, 2);  // the closing segment back to the first node
}

TEST_F(Rails, TheNextNodeOfATypeElevenNode) {
  load(R"(
node rail-b
links 1 2
node marker
node rail
node rail-b
links 1
node rail-b
links 2
)");
  EXPECT_EQ(Rail_NextNode(Trig_GetLinksPointer(0)), 2);  // first link a marker: the second
  EXPECT_EQ(Rail_NextNode(Trig_GetLinksPointer(3)), 1);  // only one link: the first
  EXPECT_EQ(Rail_NextNode(Trig_GetLinksPointer(4)), 2);  // first link a rail node
  EXPECT_EQ(Rail_NextNode(Trig_GetLinksPointer(2)), -1);
}

}  // namespace
}  // namespace rails_test
