// The item-list path: platforms of any rotation and scale, faces by their edges and planes,
// trigger faces and their command points, and the work buffers.
#include "gpu/gte/gte.h"
#include "runtime/core/mips_arith.h"
#include "tests/game/world/collide/collide_fixture.h"

namespace {

using namespace collide_test;
using psx_region::box_model;

class LineItems : public CollideTest {
 protected:
  s32 query(SLineInfo& li, s32 platforms = 1) { return at::M3dZone_LineToItemNotSCached(&li, platforms); }
};

TEST_F(LineItems, AProbeDownOntoABoxTop) {
  region(2, {box_model(0x111, 20, 5, 20, -1)}, {});
  CBody* p = platform(0, 2, 0, 100, 0, 50);
  SLineInfo li = line(105, -30, 52, 105, 10, 52);
  ASSERT_EQ(query(li), 1);
  EXPECT_EQ(li.hit_item, p);
  EXPECT_EQ(li.nearest, 20);  // the top lies at y = -10
  EXPECT_EQ(li.hit_point.x, 105 * unit);
  EXPECT_EQ(li.hit_point.y, -10 * unit);
  EXPECT_EQ(li.hit_normal[1], -4096);
  EXPECT_EQ(li.word132, mips_mul(li.length + 2, -4096));
  // The same line upwards from below the box's bottom meets the bottom; from inside nothing.
  SLineInfo up = line(105, 10, 52, 105, -30, 52);
  ASSERT_EQ(query(up), 1);
  EXPECT_EQ(up.nearest, 10);
  EXPECT_EQ(up.hit_normal[1], 4096);
  SLineInfo inside = line(105, -5, 52, 105, -8, 52);
  EXPECT_EQ(query(inside), 0);
  EXPECT_EQ(inside.hit_item, nullptr);
  // Without platforms the list is not tested.
  SLineInfo again = line(105, -30, 52, 105, 10, 52);
  EXPECT_EQ(query(again, 0), 0);
}

// A face the line would cross before its start is not met, even one unit before it, though part
// of the face lies ahead (a slope across the line); one crossed at the start is met at 0.
TEST_F(LineItems, AFaceCrossedBeforeTheStartIsNotMet) {
  region(2, {one_face(0x5, {{-10, -10, -10}, {10, -10, -10}, {10, 10, 10}, {-10, 10, 10}}, {0, -1, 1})}, {});
  platform(0, 2, 0, 100, 0, 50);  // the slope y = z crosses x 100, z 50 at y 0
  for (const auto& [start, hit, nearest] : {std::tuple{-1, 1, 1}, std::tuple{0, 1, 0}, std::tuple{1, 0, 0}}) {
    SLineInfo li = line(100, start, 50, 100, 10, 50);
    EXPECT_EQ(query(li), hit) << start;
    if (hit) {
      EXPECT_EQ(li.nearest, nearest) << start;
    }
  }
}

TEST_F(LineItems, BackFacesAndFilteredFacesAreIgnored) {
  // A floor quad facing up, and one facing down at another place.
  region(2,
         {one_face(0x1, {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, -1, 0}),
          one_face(0x2, {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 1, 0}, 0x40)},
         {});
  platform(0, 2, 0, 0, 0, 0);
  platform(1, 2, 1, 100, 0, 0);
  SLineInfo down = line(0, -10, 0, 0, 10, 0);
  EXPECT_EQ(query(down), 1);
  SLineInfo up = line(0, 10, 0, 0, -10, 0);
  EXPECT_EQ(query(up), 0) << "a face seen from behind";
  // The second face carries the in-air bit (0x400000): ignored unless exactly one of the two
  // words asks for it... by the physics it counts, by the in-air word alone it does not.
  SLineInfo under = line(100, 10, 0, 100, -10, 0);
  EXPECT_EQ(query(under), 1);
  M3dColij_InAirQuery = 1;
  SLineInfo in_air = line(100, 10, 0, 100, -10, 0);
  EXPECT_EQ(query(in_air), 0);
  M3dColij_SightQuery = 1;
  SLineInfo both = line(100, 10, 0, 100, -10, 0);
  EXPECT_EQ(query(both), 1);
  // A camera query counts only faces with bit 20.
  M3dColij_InAirQuery = M3dColij_SightQuery = 0;
  M3dColij_CameraQuery = 1;
  SLineInfo camera = line(0, -10, 0, 0, 10, 0);
  EXPECT_EQ(query(camera), 0);
}

TEST_F(LineItems, RotatedAndScaledPlatforms) {
  // A thin wall across x, 40 wide in z; turned a quarter about y it stands across z.
  region(2, {box_model(0x3, 2, 10, 20, -1)}, {});
  platform(0, 2, 0, 50, 0, 0, {0, 1024, 0});
  SLineInfo along_x = line(0, -5, 0, 100, -5, 0);
  EXPECT_EQ(query(along_x), 1);
  EXPECT_NEAR(along_x.nearest, 30, 1);  // x 50 - 20
  EXPECT_NEAR(along_x.hit_normal[0], -4096, 2);
  SLineInfo past = line(0, -5, 10, 100, -5, 10);
  EXPECT_EQ(query(past), 0) << "the turned wall is 4 thick in z";
  // Scaled by 2 in z (before turning: 80 across x now), the line at z 10 still misses, one at
  // x 50 along z from far away hits at z -4.
  PlatformList->flags |= ITEM_SCALED;
  PlatformList->scale[0] = 4096, PlatformList->scale[1] = 4096, PlatformList->scale[2] = 8192;
  SLineInfo along_x2 = line(0, -5, 0, 100, -5, 0);
  EXPECT_EQ(query(along_x2), 1);
  EXPECT_NEAR(along_x2.nearest, 10, 1);
  SLineInfo along_z = line(50, -5, -100, 50, -5, 100);
  EXPECT_EQ(query(along_z), 1);
  EXPECT_NEAR(along_z.nearest, 98, 1);
}

// A level item is 36 bytes: its flag 0x200 has no scales behind it (the bytes there are the next
// item's), so a rotated level item is tested at its own size, with the pre-pass and without.
TEST_F(LineItems, ARotatedLevelItemIsNotScaledByTheNextItemsBytes) {
  region(2, {box_model(0x3, 2, 10, 20, -1)}, {{0, 50, 0, 0, 0, 1024, 0}, {0, 320, 0, 0}});
  Item* wall = item(2, 0);
  wall->flags |= ITEM_SCALED;
  ASSERT_EQ(static_cast<const CItem*>(wall)->scale[0], 0) << "the next item's flags";
  SLineInfo direct = line(0, -5, 0, 100, -5, 0);
  at::M3dColij_LineToThisItem(wall, &direct);
  EXPECT_EQ(direct.hit_item, wall);
  EXPECT_NEAR(direct.nearest, 30, 1);  // x 50 - 20
  // Through the list pre-pass too (as a platform list would hold it).
  PlatformList = reinterpret_cast<CBody*>(wall);
  wall->next = 0;
  SLineInfo listed = line(0, -5, 0, 100, -5, 0);
  EXPECT_EQ(query(listed), 1);
  EXPECT_NEAR(listed.nearest, 30, 1);
}

// The pre-pass of a turned platform keeps every item that the line meets, whichever of its axes
// run backwards: each line of the table meets the wall through the pre-pass exactly when it
// meets it alone. (The first six run backwards on some axes only: turning the corners of their
// box instead of their ends would stamp the wall.)
TEST_F(LineItems, ThePrePassOfATurnedPlatformKeepsWhatTheLineMeets) {
  region(2, {box_model(0x3, 2, 10, 20, -1)}, {});
  CBody* wall = platform(0, 2, 0, 50, 0, 0, {0, 512, 0});  // turned an eighth about y
  const s32 lines[][6] = {{54, -9, 17, 78, -7, -31}, {54, -3, 23, 76, -7, -20}, {40, -2, 14, 49, -6, 3},
                          {54, -8, -25, 16, -1, 13}, {31, -5, 35, 76, -2, 6},  {48, -2, -18, 21, -4, 40},
                          {30, -5, -30, 70, -5, 30}, {70, -5, 30, 30, -5, -30}, {62, -5, 30, 58, -5, -30}};
  int met = 0;
  for (const auto& l : lines) {
    SLineInfo alone = line(l[0], l[1], l[2], l[3], l[4], l[5]);
    at::M3dColij_LineToThisItem(wall, &alone);
    SLineInfo listed = line(l[0], l[1], l[2], l[3], l[4], l[5]);
    at::M3dColij_LineToItem(PlatformList, &listed);
    EXPECT_EQ(listed.hit_item, alone.hit_item) << l[0] << "," << l[2] << " -> " << l[3] << "," << l[5];
    met += alone.hit_item != nullptr;
  }
  EXPECT_GE(met, 5);
}

TEST_F(LineItems, ALineOfNoLengthOrInAFacesPlaneMeetsNothing) {
  region(2, {one_face(0x1, {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, -1, 0})}, {});
  CBody* p = platform(0, 2, 0, 0, 0, 0, {0, 0, 0});
  SLineInfo dot = line(0, 0, 0, 0, 0, 0);
  at::M3dColij_LineToThisItem(p, &dot);
  EXPECT_EQ(dot.hit_item, nullptr);
  SLineInfo flat = line(-5, 0, 0, 5, 0, 0);
  EXPECT_EQ(query(flat), 0);
}

TEST_F(LineItems, ModelsPastTheBigVertexBufferUseTheirOwn) {
  // 450 vertices (the faces reach the first 256 of them): the buffer's neighbour stays as it was.
  psx_region::Model m = one_face(0x9, {{190, 0, 0}, {210, 0, 0}, {210, 0, 4}, {190, 0, 4}}, {0, -1, 0});
  m.vertices.resize(450, psx_region::Vertex{100, 0, 2, 0});
  region(2, {m}, {});
  CBody* p = platform(0, 2, 0, 0, 0, 0);
  std::memset(psx_ptr<void>(0x800c6780), 0x5a, 64);
  SLineInfo li = line(200, -10, 2, 200, 10, 2);
  ASSERT_EQ(query(li), 1);
  EXPECT_EQ(li.hit_item, p);
  EXPECT_EQ(li.nearest, 10);
  for (u32 i = 0; i < 64; ++i) ASSERT_EQ(psx_ref<u8>(0x800c6780 + i), 0x5a) << i;
}

class CommandPoints : public LineItems {
 protected:
  void SetUp() override {
    LineItems::SetUp();
    // Slot 4: an environment with a trigger wall across x = 10 and a floor; slot 5 the other
    // environment; slot 2 a platform's region with the same trigger wall.
    const auto trigger = one_face(0xC0FFEE, {{10, 0, -10}, {10, 0, 10}, {10, -20, 10}, {10, -20, -10}}, {-1, 0, 0}, 0x2);
    region(4, {box_model(0xF1002, 50, 2, 50, -1), trigger}, {{0, 0, 0, 0}, {1, 0, 0, 0}});
    region(5, {box_model(0xF1005, 50, 2, 50, -1)}, {{0, 500, 0, 0}});
    region(2, {trigger}, {});
    environment(0, 4);
    environment(1, 5);
  }
};

TEST_F(CommandPoints, ACrossedTriggerFaceFiresItsModelsCommandPoint) {
  EnvReplaceSlot = 0;
  SLineInfo li = line(0, -5, 0, 20, -5, 0);
  li.fire_triggers = 1;
  at::M3dColij_LineToThisItem(item(4, 1), &li);
  EXPECT_EQ(fired(), std::vector<u32>{0xC0FFEE});
  EXPECT_EQ(EnvReplaceSlot, 1);
  EXPECT_EQ(li.hit_item, nullptr) << "a trigger face is not a hit";
  // Not fired: nothing changes.
  fired().clear();
  EnvReplaceSlot = 0;
  SLineInfo quiet = line(0, -5, 0, 20, -5, 0);
  at::M3dColij_LineToThisItem(item(4, 1), &quiet);
  EXPECT_TRUE(fired().empty());
  EXPECT_EQ(EnvReplaceSlot, 0);
  EXPECT_EQ(M3dColij_TriggerModel, -1);
  // A platform's trigger face lies in no environment slot: no command point, no replace slot.
  platform(0, 2, 0, 0, 0, 0);
  SLineInfo by_platform = line(0, -5, 0, 20, -5, 0);
  by_platform.fire_triggers = 1;
  at::M3dColij_LineToItem(reinterpret_cast<Item*>(PlatformList), &by_platform);
  EXPECT_TRUE(fired().empty());
  EXPECT_EQ(EnvReplaceSlot, 0);
}

// A command list that runs a query of its own.
s32 inner_hits = 0;
u32 nested_query(s32, s32, s32) {
  SLineInfo inner{};
  inner.start = {500 * unit, -20 * unit, 0};
  inner.end = {500 * unit, 20 * unit, 0};
  at::M3dColij_InitLineInfo(&inner);
  M3dColij_CameraQuery = 0;
  at::M3dColij_LineToThisItem(psx_ptr<Item>(SpoolRegions[5].data + 12), &inner);
  inner_hits += inner.hit_item != nullptr;
  return 0;
}

TEST_F(CommandPoints, ANestedQueryLeavesTheOuterAnswer) {
  psx_test_redirect(at::SFX_PlayX.address, &nested_query);  // what the command point's list plays
  inner_hits = 0;
  // A box on the line in front of the trigger wall.
  region(3, {box_model(0xB0B, 5, 10, 5, -1)}, {});
  const CBody* box = platform(0, 3, 0, 30, 0, 0);
  SLineInfo li = line(0, -5, 0, 40, -5, 0);
  li.fire_triggers = 1;
  at::M3dColij_LineToItem(reinterpret_cast<Item*>(PlatformList), &li);
  ASSERT_EQ(li.hit_item, box);
  const GteState before = gte_state;
  at::M3dColij_LineToThisItem(item(4, 1), &li);  // crosses the trigger: the inner query runs
  EXPECT_EQ(inner_hits, 1);
  EXPECT_EQ(std::memcmp(&gte_state, &before, sizeof before), 0) << "the GTE as the outer query left it";
  ASSERT_EQ(at::M3dColij_GetLineInfo(&li), 1);
  EXPECT_EQ(li.hit_normal[0], -4096) << "the outer face's normal";
  EXPECT_EQ(li.nearest, 24);  // 25 along a frame whose entry is 4095
}

}  // namespace
