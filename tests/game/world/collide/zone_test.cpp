// Zone grids, their walk, the cache of face boxes and the world query's order.
#include <map>
#include <random>
#include <set>

#include "tests/game/world/collide/collide_fixture.h"
#include "tests/runtime/bios/test_jumps.h"

namespace {

using namespace collide_test;
using psx_region::box_model;

// The cells the walk hands to the zoned test, by their list's address.
std::vector<u32> visited;
void record_cell(Item** cell, SLineInfo*) { visited.push_back(psx_addr(cell)); }

std::vector<std::vector<u32>> empty_cells(u32 n) { return std::vector<std::vector<u32>>(n); }

class ZoneTest : public CollideTest {
 protected:
  // An environment of one crate per item position.
  void crates(s32 env, s32 slot, const std::vector<Placed>& items, u16 half = 4) {
    region(slot, {box_model(0xC0 + u32(slot), half, half, half, -1)}, items);
    environment(env, slot);
  }
  std::pair<s32, s32> cell_of(s32 env, u32 address) {
    const SZone& z = M3dZone_Grids[env];
    for (s32 c = 0; c < z.columns; ++c)
      for (s32 r = 0; r < z.rows; ++r)
        if (z.cells[u32(c) * zone_max_cells + u32(r)] == address) return {c, r};
    return {-1, -1};
  }
  std::set<std::pair<s32, s32>> walk(s32 env, s32 x0, s32 z0, s32 x1, s32 z1) {
    visited.clear();
    jump_to(at::M3dColij_LineToItemZoned.address, &record_cell);
    SLineInfo li = line(x0, -1, z0, x1, 5, z1);
    at::M3dZone_LineToItemNotSCached(&li, 0);
    std::set<std::pair<s32, s32>> cells;
    for (u32 a : visited) EXPECT_TRUE(cells.insert(cell_of(env, a)).second) << "a cell tested twice";
    return cells;
  }
};

TEST_F(ZoneTest, SetUpTurnsIndicesIntoItemsAndRefusesBadGrids) {
  crates(0, 3, {{0, 10, 0, 10}, {0, 30, 0, 10}});
  zone(0, psx_region::zone_chunk(0, 0, 40 * unit, 20 * unit, 2, 1, {{0, 7}, {1, 0}}));
  const SZone& z = M3dZone_Grids[0];
  EXPECT_EQ(z.active, 1);
  EXPECT_EQ(z.cell_size, 20 * unit);
  const u32* cell0 = psx_ptr<u32>(z.cells[0]);
  EXPECT_EQ(cell0[0], psx_addr(item(3, 0)));
  EXPECT_EQ(cell0[1], 0u) << "item 7 of 2 dropped";
  const u32* cell1 = psx_ptr<u32>(z.cells[zone_max_cells]);
  EXPECT_EQ(cell1[0], psx_addr(item(3, 1)));
  EXPECT_EQ(cell1[1], psx_addr(item(3, 0)));
  EXPECT_EQ(cell1[2], 0u);

  // Too many, no columns, or no width: the slot has no grid.
  for (auto [columns, rows, max_x] : {std::tuple{21, 1, 40}, {0, 1, 40}, {2, 0, 40}, {2, 1, 0}}) {
    zone(0, psx_region::zone_chunk(0, 0, max_x * unit, 20 * unit, s16(columns), s16(rows),
                                   empty_cells(u32(std::max(columns, 0) * std::max(rows, 0)))));
    EXPECT_EQ(z.active, 0) << columns << " x " << rows;
    EXPECT_EQ(z.cells[0], 0u);
  }
  // A chunk whose counts run past its end.
  psx_region::Chunk bad = psx_region::zone_chunk(0, 0, 40 * unit, 20 * unit, 2, 1, {{0}, {1}});
  bad.data[bad.data.size() - 12] = 100;
  zone(0, bad);
  EXPECT_EQ(z.active, 0);
  // Slots other than 0 and 1 touch nothing (not the grid before the first either).
  std::vector<u8> before(psx_ptr<u8>(M3dZone_Grids_addr - 1632), psx_ptr<u8>(M3dZone_Grids_addr + 3 * 1632));
  at::M3dZone_SetZone(-1, psx_ptr<u32>(chunk_area + 8));
  at::M3dZone_SetZone(2, psx_ptr<u32>(chunk_area + 8));
  at::M3dZone_ClearZone(-1);
  at::M3dZone_ClearZone(5);
  EXPECT_EQ(std::memcmp(before.data(), psx_ptr<u8>(M3dZone_Grids_addr - 1632), before.size()), 0);
}

// A level item turned a quarter about y collides where it stands turned: it is tested in line
// space, not through the face boxes of its unturned model.
TEST_F(ZoneTest, ATurnedLevelItemCollidesWhereItStands) {
  // A wall 4 thick in x and 40 long in z; turned, 40 long in x and 4 thick in z.
  region(3, {box_model(0x3, 2, 10, 20, -1)}, {{0, 20, 0, 20, 0, 1024, 0}});
  environment(0, 3);
  zone(0, psx_region::zone_chunk(0, 0, 40 * unit, 40 * unit, 1, 1, {{0}}));
  SLineInfo across = line(20, -5, 0, 20, -5, 40);
  EXPECT_EQ(at::M3dZone_LineToItemNotSCached(&across, 0), 1);
  EXPECT_EQ(across.hit_item, item(3, 0));
  EXPECT_NEAR(across.nearest, 18, 1) << "the turned wall's side at z 18";
  SLineInfo unturned = line(0, -5, 10, 40, -5, 10);
  EXPECT_EQ(at::M3dZone_LineToItemNotSCached(&unturned, 0), 0) << "where the unturned wall would stand";
}

TEST_F(ZoneTest, AVerticalProbeTestsOneCellAlsoOnTheFarEdge) {
  crates(0, 3, {});
  zone(0, psx_region::zone_chunk(0, 0, 40 * unit, 40 * unit, 2, 2, empty_cells(4)));
  for (auto [x, z, c, r] : {std::tuple{5, 5, 0, 0}, {25, 5, 1, 0}, {40, 40, 1, 1}, {0, 40, 0, 1}}) {
    auto cells = walk(0, x, z, x, z);
    EXPECT_EQ(cells, (std::set<std::pair<s32, s32>>{{c, r}})) << x << ", " << z;
  }
  EXPECT_TRUE(walk(0, 41, 5, 41, 5).empty());
  EXPECT_TRUE(walk(0, -100, -100, -50, 200).empty()) << "outside the grid";
}

TEST_F(ZoneTest, ACellOutsideATallZoneIsNotTested) {
  // 2 columns of 20 over x, but 60 deep in z with one row: z 20..60 has no cell.
  crates(0, 3, {});
  zone(0, psx_region::zone_chunk(0, 0, 40 * unit, 60 * unit, 2, 1, empty_cells(2)));
  EXPECT_TRUE(walk(0, 5, 50, 5, 50).empty());
  EXPECT_EQ(walk(0, 5, 5, 5, 50), (std::set<std::pair<s32, s32>>{{0, 0}}));
}

// The cells a segment's ground projection passes through, by small steps.
std::set<std::pair<s32, s32>> reference_cells(double x0, double z0, double x1, double z1, double cell, s32 n) {
  std::set<std::pair<s32, s32>> out;
  const double len = std::hypot(x1 - x0, z1 - z0);
  const int steps = int(len * 64) + 2;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps, x = x0 + (x1 - x0) * t, z = z0 + (z1 - z0) * t;
    s32 c = s32(std::floor(x / cell)), r = s32(std::floor(z / cell));
    if (c == n && x == n * cell) c = n - 1;
    if (r == n && z == n * cell) r = n - 1;
    if (c >= 0 && c < n && r >= 0 && r < n) out.insert({c, r});
  }
  return out;
}

TEST_F(ZoneTest, TheWalkVisitsTheCellsTheSegmentCrosses) {
  crates(0, 3, {});
  constexpr s32 n = 10, cell = 16;
  zone(0, psx_region::zone_chunk(0, 0, n * cell * unit, n * cell * unit, n, n, empty_cells(n * n)));
  std::mt19937 rng(42);
  std::uniform_int_distribution<s32> coord(-40, n * cell + 40);
  std::set<u32> octants;
  int compared = 0;
  for (int i = 0; i < 400; ++i) {
    const s32 x0 = coord(rng), z0 = coord(rng), x1 = coord(rng), z1 = coord(rng);
    if (x0 == x1 || z0 == z1) continue;
    // Corner ties aside: a segment that passes within a tenth of a unit of a grid corner.
    bool near_corner = false;
    for (s32 gx = 0; gx <= n && !near_corner; ++gx)
      for (s32 gz = 0; gz <= n && !near_corner; ++gz) {
        const double px = gx * cell - x0, pz = gz * cell - z0, dx = x1 - x0, dz = z1 - z0;
        const double t = std::clamp((px * dx + pz * dz) / (dx * dx + dz * dz), 0.0, 1.0);
        near_corner = std::hypot(px - t * dx, pz - t * dz) < 0.1;
      }
    if (near_corner) continue;
    octants.insert((x1 > x0) | (z1 > z0) << 1 | (std::abs(x1 - x0) > std::abs(z1 - z0)) << 2);
    const auto expected = reference_cells(x0, z0, x1, z1, cell, n);
    const auto cells = walk(0, x0, z0, x1, z1);
    if (expected.empty()) {
      // Past a corner of the grid, within both its ranges: the clipped ends fall on the corner's cell.
      EXPECT_LE(cells.size(), 1u) << x0 << "," << z0 << " -> " << x1 << "," << z1;
      continue;
    }
    EXPECT_EQ(cells, expected) << x0 << "," << z0 << " -> " << x1 << "," << z1;
    ++compared;
  }
  EXPECT_EQ(octants.size(), 8u);
  EXPECT_GT(compared, 200);
  // Along a column boundary (x = 32) both ways, and along a row's.
  EXPECT_EQ(walk(0, 32, 5, 32, 70), reference_cells(32, 5, 32, 70, cell, n));
  EXPECT_EQ(walk(0, 32, 70, 32, 5), reference_cells(32, 70, 32, 5, cell, n));
  EXPECT_EQ(walk(0, 70, 48, 5, 48), reference_cells(70, 48, 5, 48, cell, n));
}

TEST_F(ZoneTest, TheCacheReplacesRoundRobinAndTestsAnItemOnce) {
  // Eleven crates in a row, all in both cells of a 2 x 1 grid.
  std::vector<Placed> items;
  for (s32 i = 0; i < 11; ++i) items.push_back({0, 10 + 20 * i, 0, 0});
  crates(0, 3, items);
  std::vector<u32> all;
  for (u32 i = 0; i < 11; ++i) all.push_back(i);
  zone(0, psx_region::zone_chunk(0, -50 * unit, 240 * unit, 50 * unit, 2, 1, {all, all}));
  SLineInfo li = line(0, -4, 0, 240, -4, 0);
  EXPECT_EQ(at::M3dZone_LineToItemNotSCached(&li, 1), 1);
  EXPECT_EQ(li.hit_item, item(3, 0));
  EXPECT_NEAR(li.nearest, 6, 1);
  // Ten records in turn, the eleventh item in the first again; each item once (6 faces each).
  EXPECT_EQ(M3dColij_Cache[0].item, item(3, 10));
  for (u32 i = 1; i < cache_records; ++i) EXPECT_EQ(M3dColij_Cache[i].item, item(3, i)) << i;
  EXPECT_EQ(M3dColij_CacheNext, 1);
  EXPECT_EQ(M3dColij_FaceBoxesUsed, 66);
  EXPECT_EQ(M3dColij_Cache[0].first_box, 60);
  // The boxes: the first crate's top (y -8) in world space.
  const SFaceBox& top = M3dColij_FaceBoxes[M3dColij_Cache[1].first_box + 3];
  EXPECT_EQ(top.min.y, -8 * unit);
  EXPECT_EQ(top.max.y, -8 * unit);
  EXPECT_EQ(top.min.x, 26 * unit);
  EXPECT_EQ(top.max.x, 34 * unit);
}

TEST_F(ZoneTest, AnEnvironmentHitReplacesANearerPlatformHit) {
  crates(0, 3, {{0, 5, 0, 0}}, 4);  // faces at x 1 and 9
  zone(0, psx_region::zone_chunk(-50 * unit, -50 * unit, 50 * unit, 50 * unit, 1, 1, {{0}}));
  region(2, {box_model(0x77, 1, 4, 4, -1)}, {});
  platform(0, 2, 0, -3, 0, 0);  // its near face at x -4: 2 units along
  SLineInfo li = line(-6, -4, 0, 40, -4, 0);
  ASSERT_EQ(at::M3dZone_LineToItemNotSCached(&li, 1), 1);
  EXPECT_EQ(li.hit_item, item(3, 0)) << "the environment face 7 units along";
  EXPECT_NEAR(li.nearest, 7, 1);
  SLineInfo without = line(-6, -4, 0, 40, -4, 0);
  ASSERT_EQ(at::M3dZone_LineToItemNotSCached(&without, 0), 1);
  EXPECT_EQ(without.hit_item, item(3, 0));
}

TEST_F(ZoneTest, ThePoolRestartsAtFiveHundredAndEmptiesWhatItReuses) {
  // Models of 200 faces (one quad repeated): the third restarts the pool at 0 over the first's
  // boxes. And one of 500 faces, tested without the cache.
  psx_region::Model small = one_face(0x200, {{-5, -1, -2}, {5, -1, -2}, {5, -1, 2}, {-5, -1, 2}}, {0, -1, 0});
  psx_region::Model big = small;
  big.checksum = 0x500;
  small.faces.resize(200, small.faces[0]);
  big.faces.resize(500, big.faces[0]);
  region(3, {small, big}, {{0, 0, 0, 0}, {0, 30, 0, 0}, {0, 60, 0, 0}, {1, 90, 0, 0}});
  environment(0, 3);
  zone(0, psx_region::zone_chunk(-20 * unit, -20 * unit, 120 * unit, 20 * unit, 1, 1, {{0, 1, 2, 3}}));
  SLineInfo li = line(-20, -3, 0, 120, -3, 0);  // alongside the quads: every item tested, none hit
  EXPECT_EQ(at::M3dZone_LineToItemNotSCached(&li, 0), 0);
  EXPECT_EQ(M3dColij_Cache[0].item, nullptr) << "its boxes were taken by the third";
  EXPECT_EQ(M3dColij_Cache[1].item, item(3, 1));
  EXPECT_EQ(M3dColij_Cache[1].first_box, 200);
  EXPECT_EQ(M3dColij_Cache[2].item, item(3, 2));
  EXPECT_EQ(M3dColij_Cache[2].first_box, 0);
  EXPECT_EQ(M3dColij_FaceBoxesUsed, 200);
  EXPECT_EQ(M3dColij_Cache[3].item, nullptr) << "500 faces stay out of the cache";
  // The big one still answers: a probe straight down onto it.
  SLineInfo down = line(90, -30, 0, 90, 5, 0);
  ASSERT_EQ(at::M3dZone_LineToItemNotSCached(&down, 0), 1);
  EXPECT_EQ(down.hit_item, item(3, 3));
  EXPECT_EQ(down.nearest, 29);
  // Clearing the slot's grid empties its records.
  at::M3dZone_ClearZone(0);
  for (const SColCache& r : M3dColij_Cache) EXPECT_EQ(r.item, nullptr);
  EXPECT_EQ(M3dZone_Grids[0].active, 0);
}

TEST_F(ZoneTest, ATriggerFaceInTheCachedPathFiresOnce) {
  const auto trigger = one_face(0xBEEF, {{0, 0, -10}, {0, 0, 10}, {0, -20, 10}, {0, -20, -10}}, {-1, 0, 0}, 0x2);
  region(3, {box_model(0xF, 50, 2, 50, -1), trigger}, {{0, 0, 0, 0}, {1, 10, 0, 0}});
  region(4, {box_model(0xF, 50, 2, 50, -1)}, {{0, 500, 0, 0}});
  environment(0, 4);
  environment(1, 3);
  zone(1, psx_region::zone_chunk(-50 * unit, -50 * unit, 50 * unit, 50 * unit, 2, 2, {{0}, {0, 1}, {0}, {0, 1}}));
  EnvReplaceSlot = 1;
  SLineInfo li = line(0, -5, 0, 30, -5, 0);
  li.fire_triggers = 1;
  EXPECT_EQ(at::M3dZone_LineToItemNotSCached(&li, 1), 0);
  EXPECT_EQ(fired(), std::vector<u32>{0xBEEF});
  EXPECT_EQ(EnvReplaceSlot, 0);
  SLineInfo quiet = line(0, -5, 0, 30, -5, 0);
  at::M3dZone_LineToItemNotSCached(&quiet, 1);
  EXPECT_EQ(fired().size(), 1u);
}

}  // namespace
