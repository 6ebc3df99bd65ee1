// Drawing item lists through M3d_Render: culling, hide masks, level of detail, the fast path,
// the whole-level mode, tints and sort offsets, drawn through the GPU command processor.
#include <cstdlib>

#include "tests/game/world/render/draw_fixture.h"
#include "tests/support/psx_jumps.h"

namespace {

constexpr s16 kQuad[4][3] = {{-10, -10, 0}, {10, -10, 0}, {-10, 10, 0}, {10, 10, 0}};
// Large enough that the view's whole units stay well within a pixel.
constexpr s16 kBig[4][3] = {{-100, -100, 0}, {100, -100, 0}, {-100, 100, 0}, {100, 100, 0}};

class ItemList : public DrawTest {
 protected:
  // A region of one quad model (and more models when asked), its items linked as the world
  // item list.
  RegionBuilder& level() { return region_; }
  Item* build() {
    region_.build();
    at::M3dInit_ParsePSX(2);
    WorldItemList = psx_addr(region_.item(0));
    return region_.item(0);
  }
  RegionBuilder region_{2, kDrawRegion};
};


TEST_F(ItemList, AQuadInFrontIsDrawnWhereTheProjectionPutsItAndCulledOnceBehind) {
  add_quad(level(), 0x100, kBig, 0x00204080);
  level().add_item(0, 0, 0, 700);
  level().add_item(0, 0, 0, -700);  // behind the camera
  Item* list = build();
  at::M3d_Render(list);
  EXPECT_FALSE(list->flags & ITEM_CULLED);
  EXPECT_TRUE(region_.item(1)->flags & ITEM_CULLED);
  const auto t = walk();
  ASSERT_EQ(t.size(), 2u) << "one quad, two triangles";
  const auto p = points(t);
  expect_near(p[0], -100, -100, 700, "top left");
  expect_near(p[1], 100, -100, 700, "top right");
  expect_near(p[2], -100, 100, 700, "bottom left");
  expect_near(p[5], 100, 100, 700, "bottom right");
  EXPECT_EQ(p[0].r, 0x80);
  EXPECT_EQ(p[0].g, 0x40);
  EXPECT_EQ(p[0].b, 0x20);
  EXPECT_EQ(used_entries(), (std::vector<u32>{175})) << "depth 700 goes to entry 175";
}

TEST_F(ItemList, HideMasksPerViewAndForTheBaddyList) {
  add_quad(level(), 0x100, kQuad, 0x808080);
  level().add_item(0, 0, 0, 100, ITEM_HIDDEN_VIEW1);
  level().add_item(0, 0, 0, 120, ITEM_HIDDEN_VIEW2);
  Item* list = build();
  struct Case {
    s32 view;
    bool baddies;
    bool first_culled, second_culled;
  } cases[] = {{0, false, true, false}, {1, false, false, true}, {1, true, true, false}};
  for (const Case& c : cases) {
    CurViewport = c.view;
    BaddyList = c.baddies ? reinterpret_cast<CBody*>(list) : nullptr;
    at::M3d_Render(list);
    EXPECT_EQ((list->flags & ITEM_CULLED) != 0, c.first_culled) << "view " << c.view << " baddies " << c.baddies;
    EXPECT_EQ((region_.item(1)->flags & ITEM_CULLED) != 0, c.second_culled) << "view " << c.view;
  }
}

TEST_F(ItemList, CullRangeFarPlaneAndTheBoxTest) {
  add_quad(level(), 0x100, kQuad, 0x808080);
  // A model whose sphere reaches into the view but whose box lies right of it.
  const s16 aside[4][3] = {{300, -10, 0}, {320, -10, 0}, {300, 10, 0}, {320, 10, 0}};
  add_quad(level(), 0x101, aside, 0x808080, 0, 320);
  level().add_item(0, 40000, 0, 100);            // past the 16-bit range
  level().add_item(0, 0, 0, 20000);              // past the far plane
  level().add_item(0, 0, 0, 20000, ITEM_NO_FOG);  // but not clipped by it
  level().add_item(1, -200, 0, 100);
  Item* list = build();
  at::M3d_Render(list);
  EXPECT_TRUE(region_.item(0)->flags & ITEM_CULLED) << "40000 units away on x";
  EXPECT_TRUE(region_.item(1)->flags & ITEM_CULLED) << "beyond the far plane";
  EXPECT_FALSE(region_.item(2)->flags & ITEM_CULLED) << "flag 0x2000 skips the far plane";
  EXPECT_TRUE(region_.item(3)->flags & ITEM_CULLED) << "sphere passes, box fails";
}

// A level item with flag 0x200 is culled at its own size: its +36 belongs to the next item (here
// flags, stamp and the low half of x: all 0), which would shrink its sphere to nothing.
TEST_F(ItemList, AScaledLevelItemIsCulledAtItsOwnSize) {
  const s16 deep[4][3] = {{-100, -100, -100}, {100, -100, -100}, {-100, 100, 100}, {100, 100, 100}};
  add_quad(level(), 0x100, deep, 0x808080);
  level().add_item(0, 0, 0, -40, ITEM_SCALED);  // its centre behind the near plane, its far side not
  level().add_item(0, 0, 0, 100);
  Item* list = build();
  ASSERT_EQ(static_cast<const CItem*>(list)->scale[1], 0);
  at::M3d_Render(list);
  EXPECT_FALSE(list->flags & ITEM_CULLED);
}

// Each plane tests the box corner farthest along its normal: an item whose centre lies left of
// the view and whose box reaches into it by its right side stays visible.
TEST_F(ItemList, TheBoxTestTakesTheCornerFarthestIntoTheView) {
  add_quad(level(), 0x100, kBig, 0x808080);
  level().add_item(0, -900, 0, 1000);   // its box from x -1000 to -800; the left edge near -838
  level().add_item(0, -1100, 0, 1000);  // its box wholly left of the view
  Item* list = build();
  at::M3d_Render(list);
  EXPECT_FALSE(region_.item(0)->flags & ITEM_CULLED);
  EXPECT_TRUE(region_.item(1)->flags & ITEM_CULLED);
}

TEST_F(ItemList, WholeLevelModeDrawsFarItemsThroughTheModelContext) {
  add_quad(level(), 0x100, kQuad, 0x808080);
  level().add_item(0, 0, 0, 40000, ITEM_WATER_SPLIT);
  Item* list = build();
  static std::vector<double> context;
  static int clears = 0;
  context.clear();
  clears = 0;
  window_r3d_enabled = [] { return true; };
  r3d_set_model_context = [](const double* m, const double* t, int fog, int) {
    context.assign(m, m + 9);
    context.insert(context.end(), t, t + 3);
    context.push_back(fog);
  };
  r3d_clear_model_context = [] { ++clears; };
  video_settings().draw_distance = DRAW_DISTANCE_FULL;
  at::M3d_Render(list);
  EXPECT_TRUE(list->flags & ITEM_CULLED) << "the cull pass still marks it";
  ASSERT_EQ(context.size(), 13u) << "drawn as a far item";
  EXPECT_NEAR(context[0], 6553.0 * 4096 / 16777216.0, 1e-9);
  EXPECT_EQ(context[11], 40000.0);
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(M3d_WaterSplit, 0) << "no water split for far items";
  r3d_set_model_context = nullptr;
  r3d_clear_model_context = nullptr;
  video_settings().draw_distance = 100;
}

TEST_F(ItemList, LevelOfDetailChainsAndTheirBounds) {
  ModelSpec& fine = add_quad(level(), 0x100, kQuad, 0x0000ff);
  fine.lod_distance = 200;
  fine.lod_next = 1;
  ModelSpec& coarse = add_quad(level(), 0x101, kQuad, 0x00ff00);
  coarse.lod_distance = 400;
  coarse.lod_next = 2;
  ModelSpec& last = add_quad(level(), 0x102, kQuad, 0xff0000);
  last.lod_distance = 400;
  // Thresholds: H 191 x D / 191 = D. (Nearer than H / 2 an unrotated model's projection
  // overflows and is not drawn.)
  level().add_item(0, 0, 0, 150);
  level().add_item(0, 0, 0, 300);
  level().add_item(0, 0, 0, 800);
  Item* list = build();
  at::M3d_Render(list);
  auto t = walk();
  ASSERT_EQ(t.size(), 4u) << "the item beyond every threshold is skipped";
  EXPECT_EQ(t[0].v[0].g, 0xff) << "300 units: the second model";
  EXPECT_EQ(t[2].v[0].r, 0xff) << "150 units: the first";

  // Under the whole-level mark the last model is drawn.
  window_r3d_enabled = [] { return true; };
  video_settings().draw_distance = DRAW_DISTANCE_FULL;
  setup();
  at::M3d_Render(list);
  t = walk();
  EXPECT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0].v[0].b, 0xff) << "800 units: the last model";
  video_settings().draw_distance = 100;
  window_r3d_enabled = nullptr;

  // A chain that loops ends after as many links as there are models; one past the table ends.
  region_.model(2)->lod_next = 0;
  setup();
  at::M3d_Render(list);
  EXPECT_EQ(walk().size(), 4u);
  region_.model(2)->lod_next = 77;
  setup();
  at::M3d_Render(list);
  EXPECT_EQ(walk().size(), 4u);
}

// The threshold of a distance D is H x D / 191; a negative D is a fraction of the fog end in
// 1024ths: -((s16)(H x D / 191) x fog end >> 10). Each holds at its threshold and not one unit on.
TEST_F(ItemList, LevelOfDetailThresholdsOfBothSignsHoldToTheUnit) {
  ViewSingle.fov_factor = 1310;  // H 500
  ModelSpec& plus = add_quad(level(), 0x100, kQuad, 0x0000ff);
  plus.lod_distance = 115;  // 500 x 115 / 191 = 301
  ModelSpec& minus = add_quad(level(), 0x101, kQuad, 0x00ff00);
  minus.lod_distance = -38;  // -(-99 x 8048 >> 10) = 779
  level().add_item(0, 0, 0, 301);
  level().add_item(0, 0, 0, 302);
  level().add_item(1, 0, 0, 779);
  level().add_item(1, 0, 0, 780);
  Item* list = build();
  setup();
  ASSERT_EQ(ViewSingle.projection_distance, 500);
  ASSERT_EQ(M3d_FogEnd, 8048);
  at::M3d_Render(list);
  const auto t = walk();
  ASSERT_EQ(t.size(), 4u) << "one item of each chain at its threshold";
  EXPECT_EQ(t[0].v[0].g, 0xff) << "779 units";
  EXPECT_EQ(t[2].v[0].r, 0xff) << "301 units";
}

TEST_F(ItemList, FastPathTakesModelsOfAtMostAHundredVertices) {
  for (u32 n : {100u, 101u}) {
    RegionBuilder r(2 + n - 100, kDrawRegion + (n - 100) * 0x4000);
    ModelSpec& m = add_quad(r, n, kQuad, 0x808080);
    m.vertices.resize(n, SVertex{0, 0, 0, 0});
    r.add_item(0, 0, 0, 2000);
    r.build();
    at::M3dInit_ParsePSX(2 + n - 100);
    setup();
    at::M3d_Render(r.item(0));
    EXPECT_EQ(M3d_FastPath, n == 100 ? 1 : 0) << n << " vertices";
    const auto t = walk();
    ASSERT_EQ(t.size(), 2u) << n;
    expect_near(points(t)[0], -10, -10, 2000, "fast or not, the same place");
  }
}

TEST_F(ItemList, TintPackingSortOffsetsAndTheMovieScreen) {
  ModelSpec& m = add_quad(level(), 0x100, kQuad, 0x808080, 0x2000);  // face flag 0x2000: sort offset A
  m.flags = MODEL_MOVIE_SCREEN;
  Item item{};
  item.flags = ITEM_COLOUR_OVERRIDE;
  item.pos[2] = 100 << 12;
  item.colour = 0x00808080;
  item.sort_offset_a = 2;
  level().add_item(item);
  Item* list = build();
  M3d_SortOffsetA = 128;
  at::M3d_Render(list);
  EXPECT_EQ(Scratch_TintColour, 0x80100200u);
  EXPECT_EQ(Scratch_SortOffsetA, 128) << "the list value is back after the item";
  EXPECT_EQ(MovieScreenDrawn, 1);
  EXPECT_EQ(used_entries(), (std::vector<u32>{(100 + 64) / 4})) << "the item's offset 2 x 32 replaced the list's";
  list->sort_offset_a = 0;
  setup();
  at::M3d_Render(list);
  EXPECT_EQ(used_entries(), (std::vector<u32>{57})) << "depth 100 with the list's 128: entry 57";
}

TEST_F(ItemList, AnItemNamingAModelPastTheTableIsSkipped) {
  add_quad(level(), 0x100, kQuad, 0x808080);
  level().add_item(0, 0, 0, 100);
  level().add_item(0, 0, 0, 110);
  Item* list = build();
  region_.item(0)->model = 9;
  at::M3d_Render(list);
  EXPECT_TRUE(list->flags & ITEM_CULLED);
  EXPECT_EQ(walk().size(), 2u) << "the other item is drawn";
}

TEST_F(ItemList, ALitLevelItemUsesTheDefaultLighting) {
  ModelSpec& m = add_quad(level(), 0x100, kQuad, 0x808080, FACE_LIT);
  m.normals = {{0, 0, -4096, 0}};
  level().add_item(0, 0, 0, 100);
  level().add_item(0, 0, 0, 120);
  Item* list = build();
  // What follows the first item where an object's lighting pointer would be: garbage.
  psx_ref<u32>(psx_addr(list) + 60) = 0x02000000;  // the next item's sort offsets and region 2
  psx_test_clear(DefaultLighting_addr, sizeof(SLighting));
  DefaultLighting.light[2] = -4096;  // light from -z, red through the colour matrix
  DefaultLighting.colour[0] = DefaultLighting.colour[4] = DefaultLighting.colour[8] = 4096;
  at::M3d_Render(list);
  const auto t = walk();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_GT(t[0].v[0].r, 0x70) << "lit by the default record";
}

}  // namespace
