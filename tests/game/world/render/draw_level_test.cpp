// A generated level drawn as a frame draws it: the view set up, each list through M3d_Render,
// the table compacted and walked by the GPU command processor; the drawn triangles against the
// projection of the level's geometry.
#include "tests/game/world/render/draw_fixture.h"

namespace {

constexpr u32 kLit = kDrawObjects, kSuper = kDrawObjects + 0x800, kParts = kDrawObjects + 0x1000;

void quad_at(RegionBuilder& r, u32 checksum, s16 half, s16 y_near, s16 y_far, u32 colour, u16 flags = 0) {
  const s16 c[4][3] = {{static_cast<s16>(-half), y_far, half},
                       {half, y_far, half},
                       {static_cast<s16>(-half), y_near, static_cast<s16>(-half)},
                       {half, y_near, static_cast<s16>(-half)}};
  add_quad(r, checksum, c, colour, flags);
}

TEST_F(DrawTest, AGeneratedLevelIsDrawnWhereItsGeometryProjects) {
  // The environment: a floor sloping down through the water, a box of three levels of detail.
  RegionBuilder env(2, kDrawRegion);
  quad_at(env, 0x10, 400, 300, -100, 0x00606060);           // from y 300 near to -100 far
  const s16 box[4][3] = {{-50, -50, 0}, {50, -50, 0}, {-50, 50, 0}, {50, 50, 0}};
  const u32 colours[3] = {0x0000ff, 0x00ff00, 0xff0000};
  for (u32 i = 0; i < 3; ++i) {
    ModelSpec& m = add_quad(env, 0x20 + i, box, colours[i]);
    m.lod_distance = static_cast<s16>(500 * (1 << i));
    m.lod_next = i < 2 ? static_cast<s16>(2 + i) : -1;
  }
  env.add_item(0, 0, 0, 1000, ITEM_WATER_SPLIT);
  env.add_item(1, 300, -200, 1500);
  env.build();
  at::M3dInit_ParsePSX(2);
  WorldItemList = psx_addr(env.item(0));
  EnvRegion[0] = 2;

  // Objects: a lit platform and a three-part skater.
  RegionBuilder objects(3, kDrawRegion + 0x4000);
  ModelSpec& lit = add_quad(objects, 0x30, box, 0x808080, FACE_LIT);
  lit.normals = {{0, 0, -4096, 0}};
  const s16 part[4][3] = {{-160, -160, 0}, {160, -160, 0}, {-160, 160, 0}, {160, 160, 0}};
  RegionBuilder parts(4, kDrawRegion + 0x8000);
  for (u32 i = 0; i < 3; ++i) add_quad(parts, 0x40 + i, part, 0x00c0c0c0);
  objects.build();
  parts.build();
  at::M3dInit_ParsePSX(3);
  at::M3dInit_ParsePSX(4);

  psx_test_clear(kLit, 0x2000);
  CBody* platform = psx_ptr<CBody>(kLit);
  platform->flags = ITEM_LIT;
  platform->region = 3;
  platform->pos[0] = -300 << 12;
  platform->pos[1] = -200 << 12;
  platform->pos[2] = 1200 << 12;
  SLighting* light = psx_ptr<SLighting>(kLit + 0x200);
  light->light[2] = light->light[5] = light->light[8] = -4096;  // every row from -z
  light->colour[0] = light->colour[4] = light->colour[8] = 2048;  // half brightness
  platform->lighting = light;
  PlatformList = platform;

  CSuper* skater = psx_ptr<CSuper>(kSuper);
  skater->flags = ITEM_ANIMATED | ITEM_STATIC_PARTS;
  skater->region = 4;
  skater->pos[1] = -300 << 12;
  skater->pos[2] = 800 << 12;
  PartTransform* pt = psx_ptr<PartTransform>(kParts);
  for (u32 i = 0; i < 3; ++i) {
    pt[i] = {};
    pt[i].m[0][0] = pt[i].m[1][1] = pt[i].m[2][2] = 4096;
    pt[i].t[1] = static_cast<s16>(-static_cast<s32>(i) * 30 * 16);
  }
  skater->static_parts = pt;
  at::M3d_BuildTransform(skater);
  SkaterList = skater;

  // Water 150 units below the eye.
  WaterLevels[0] = WaterLevels[1] = 150 << 12;
  setup();
  at::M3d_Render(psx_ptr<Item>(WorldItemList));
  at::M3d_Render(platform);
  at::M3d_Render(skater);
  const auto before = walk();
  at::M3dAsm_CompactOT(ot(), DB_VIEW_ENTRIES);
  const auto t = walk();
  ASSERT_EQ(t.size(), before.size()) << "compaction keeps every packet";

  // The floor: only the part above the water (y <= 150), cut on it.
  double water_near_y, sx;
  project(0, 150, 200, &sx, &water_near_y);
  bool floor_seen = false, box_seen = false, lit_seen = false;
  u32 skater_points = 0;
  for (const GpuCall& c : t) {
    const GpuVertex& v = c.v[0];
    if (v.r == 0x60 && v.g == 0x60) {
      floor_seen = true;
      for (const GpuVertex& k : c.v) EXPECT_LE(k.y, water_near_y + 1) << "floor drawn below the water";
    }
    if (v.r == 0 && v.g == 0 && v.b == 0xff) box_seen = true;
    EXPECT_FALSE(v.r == 0xff && v.g == 0 && v.b == 0) << "1500 units: not the finest model";
    if (v.r > 0x30 && v.r < 0x50 && v.r == v.g) lit_seen = true;
    if (v.r == 0xc0) ++skater_points;
  }
  EXPECT_TRUE(floor_seen);
  EXPECT_TRUE(box_seen) << "1500 units: the coarsest of three";
  EXPECT_TRUE(lit_seen) << "the platform lit at half brightness";
  EXPECT_EQ(skater_points, 3u * 2) << "three parts, two triangles each";

  // Corners against the projection.
  auto seen = [&](double wx, double wy, double wz) {
    double px, py;
    project(wx, wy, wz, &px, &py);
    for (const GpuCall& c : t)
      for (const GpuVertex& k : c.v)
        if (std::fabs(k.x - px) <= 1 && std::fabs(k.y - py) <= 1) return true;
    return false;
  };
  EXPECT_TRUE(seen(300 - 50, -200 - 50, 1500)) << "the box's top left";
  EXPECT_TRUE(seen(-300 + 50, -200 + 50, 1200)) << "the platform's bottom right";
  for (s32 i = 0; i < 3; ++i) EXPECT_TRUE(seen(-10, -300 - 30 * i - 10, 800)) << "skater part " << i;
  EXPECT_TRUE(seen(-400, -100, 1400)) << "the floor's far corner";
}

}  // namespace
