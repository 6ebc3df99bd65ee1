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

// ---- an animated level over three frames -----------------------------------------------------

#include "game/world/bits/bits.h"
#include "gpu/geom/geom.h"
#include "tools/make_psx_region/psx_region.h"

namespace {

constexpr u32 kWaterTexture = kDrawObjects + 0x1800, kShadowTexture = kDrawObjects + 0x1840,
              kGlowTexture = kDrawObjects + 0x1880, kGlowAnim = kDrawObjects + 0x18c0;
constexpr u32 kShadowRecords = kDrawObjects + 0x1900, kShadowColours = kDrawObjects + 0x1910;

TEST_F(DrawTest, AnAnimatedLevelWobblesItsWaterPulsesItsColoursAndShadesItsObjectsFrameByFrame) {
  at::InitGeom();
  // The environment: water (model 0) whose corners wobble, and a quad (model 1) whose corners
  // take the colour table's entries 0-3, entry 1 pulsing; both far (z 1500) and without fog.
  RegionBuilder env(2, kDrawRegion);
  const Texture* water = make_texture(kWaterTexture, 0x444, 0, 0, 0x7c33, 0x0018);
  const s16 sheet[4][3] = {{-400, 100, 1500}, {0, 100, 1500}, {-400, 300, 1500}, {0, 300, 1500}};
  const s16 table_quad[4][3] = {{100, -300, 1600}, {400, -300, 1600}, {100, 0, 1600}, {400, 0, 1600}};
  ModelSpec& w = add_quad(env, 0x10, sheet, 0x808080);
  const u16 coords[4] = {0x1010, 0x1030, 0x3010, 0x3030};
  w.faces = {textured_face_bytes(FACE_TEXTURED, {0, 1, 2, 3}, 0x808080, water, coords)};
  add_quad(env, 0x11, table_quad, 0x03020100, FACE_KEEP_CODE);
  env.add_item(0, 0, 0, 0, ITEM_NO_FOG);
  env.add_item(1, 0, 0, 0, ITEM_NO_FOG);
  SpoolRegion* er = env.build();
  at::M3dInit_ParsePSX(2);
  psx_region::WibbleEntry wobble{0, 64, 0, 1024, {{{{0x10, 0x10, 0x21, 0}, {0x30, 0x10, 0x21, 0},
                                                     {0x10, 0x30, 0, 0x31}, {0x30, 0x30, 0, 0}}}}};
  er->wibble_list = env.append_chunk(psx_region::wibble_chunk({wobble}).data);
  er->vertex_colours = env.append_chunk(psx_region::vertex_colours_chunk({0x202020, 0, 0x404040, 0x606060}).data);
  er->pulse_list =
      env.append_chunk(psx_region::pulse_chunk({{1, {{0, 0, 0, 4}, {200, 100, 40, 4}}}}).data);
  WorldItemList = psx_addr(env.item(0));
  EnvRegion[0] = 2;

  // The sky: one quad of the object region, on the background list.
  RegionBuilder objects(3, kDrawRegion + 0x4000);
  const s16 sky[4][3] = {{-2000, -1500, 8000}, {2000, -1500, 8000}, {-2000, 0, 8000}, {2000, 0, 8000}};
  add_quad(objects, 0x20, sky, 0x00ff8000);
  objects.add_item(0, 0, 0, 0);
  objects.build();
  at::M3dInit_ParsePSX(3);

  // An animated object of one part 800 units ahead, above the ground at y 60, with a shadow
  // straight down and a glow.
  RegionBuilder parts(4, kDrawRegion + 0x8000);
  const s16 part[4][3] = {{-160, -320, 0}, {160, -320, 0}, {-160, 0, 0}, {160, 0, 0}};
  ModelSpec& pm = add_quad(parts, 0x30, part, 0x00c0c0c0);
  pm.box[2][0] = 160, pm.box[2][1] = -160;
  parts.build();
  at::M3dInit_ParsePSX(4);
  CSuper* obj = psx_ptr<CSuper>(kDrawObjects);
  psx_test_clear(kDrawObjects, 0x800);
  obj->flags = ITEM_ANIMATED | ITEM_STATIC_PARTS;
  obj->region = 4;
  obj->pos[1] = 20 << 12;
  obj->pos[2] = 800 << 12;
  PartTransform* pt = psx_ptr<PartTransform>(kDrawObjects + 0x600);
  *pt = {};
  pt->m[0][0] = pt->m[1][1] = pt->m[2][2] = 4096;
  obj->static_parts = pt;
  obj->ground_point = {0, 60 << 12, 800 << 12};
  obj->ground_normal[1] = -4096;
  obj->shadow_count = 1;
  psx_test_clear(kShadowRecords, 0x20);
  psx_ref<s16>(kShadowRecords + 2) = -4096;
  psx_ref<u32>(kShadowColours) = 0x00505050;
  obj->shadow_records = psx_ptr<void>(kShadowRecords);
  obj->shadow_colours = psx_ptr<void>(kShadowColours);
  obj->ellipsoid = 0x01000000u | 0x00306090;
  obj->ellipsoid_size[0] = 4096;
  at::M3d_BuildTransform(obj);
  BaddyList = obj;
  Bit_ShadowTexture = psx_addr(make_texture(kShadowTexture, BIT_SHADOW_TEXTURE, 0, 0, 0x7c34, 0x0019));
  Texture* glow = make_texture(kGlowTexture, 0x555, 0, 0, 0x7c35, 0x001a);
  glow->u1 = glow->u3 = glow->v2 = glow->v3 = 16;
  psx_test_clear(kGlowAnim - 4, 16);
  psx_ref<u8>(kGlowAnim - 4) = 1;
  psx_ref<u32>(kGlowAnim + 4) = psx_addr(glow);
  Bit_Anims[0] = kGlowAnim;

  // Three frames of one view each, the game clock one tick on per frame.
  const u32 pulsed[3] = {(100 | 50 << 8 | 20 << 16), (200 | 100 << 8 | 40 << 16), (100 | 50 << 8 | 20 << 16)};
  M3d_LastGameClock = 100;
  for (s32 frame = 0; frame < 3; ++frame) {
    GameClock = 102 + 2 * frame;
    setup();
    at::M3d_Render(psx_ptr<Item>(WorldItemList));
    at::M3d_Render(BaddyList);
    at::M3d_RenderBackground(objects.item(0));
    at::M3d_SetViewportDrawArea();
    at::M3dAsm_CompactOT(ot(), DB_VIEW_ENTRIES);
    rec().calls.clear();
    DrawOTag(&ot()[DB_VIEW_ENTRIES - 1]);

    // The water's corners: u + du + the wobble (phase = T x 1024 >> 10 = T), du = 64 T >> 4.
    const s32 t = GameClock, du = 64 * t >> 4;
    const s32 u_wobble = M3d_WibbleTable[2][(t + 4) & 63], v_wobble = M3d_WibbleTable[3][(t + 4) & 63];
    const u16 want[4] = {static_cast<u16>(0x10 << 8 | (((0x10 * 256 + du + u_wobble) >> 8) & 0xff)),
                         static_cast<u16>(0x10 << 8 | (((0x30 * 256 + du + u_wobble) >> 8) & 0xff)),
                         static_cast<u16>(((0x30 * 256 + v_wobble) >> 8) << 8 | (((0x10 * 256 + du) >> 8) & 0xff)),
                         static_cast<u16>(0x30 << 8 | (((0x30 * 256 + du) >> 8) & 0xff))};
    const u8* face = env.face(0, 0);
    EXPECT_EQ(psx_ref<u16>(psx_addr(face) + 16), want[0]) << "frame " << frame;
    EXPECT_EQ(psx_ref<u16>(psx_addr(face) + 20), want[1]) << "frame " << frame;
    EXPECT_EQ(psx_ref<u16>(psx_addr(face) + 24), want[2]) << "frame " << frame;
    EXPECT_EQ(psx_ref<u16>(psx_addr(face) + 26), want[3]) << "frame " << frame;
    // Entry 1 pulses from black to (200, 100, 40) and back over 4 + 4 ticks, 2 a frame.
    EXPECT_EQ(psx_ref<u32>(er->vertex_colours + 4), pulsed[frame]) << "frame " << frame;

    // What the GPU drew, in order: the sky, the far world, then the object's part, its glow and
    // its shadow.
    std::vector<GpuCall> t3;
    for (const GpuCall& c : rec().calls)
      if (c.kind == GpuCall::Triangle) t3.push_back(c);
    ASSERT_EQ(t3.size(), 2u * 6) << "frame " << frame;
    EXPECT_EQ(t3[0].v[0].g, 0x80) << "the sky first";
    EXPECT_EQ(t3[0].state.clip.right, 511) << "inside the view's draw area";
    bool water_seen = false, pulse_seen = false;
    for (u32 i = 2; i < 6; ++i) {
      water_seen |= t3[i].state.textured && !t3[i].state.semi;
      for (const GpuVertex& v : t3[i].v) pulse_seen |= static_cast<u32>(v.r | v.g << 8 | v.b << 16) == pulsed[frame];
    }
    EXPECT_TRUE(water_seen) << "then the world";
    EXPECT_TRUE(pulse_seen) << "with the pulsed colour at a corner";
    u32 subtractive = 0, additive = 0;
    for (u32 i = 6; i < t3.size(); ++i) {
      if (t3[i].state.semi && t3[i].state.abr == 2) ++subtractive;
      if (t3[i].state.semi && t3[i].state.abr == 1) ++additive;
    }
    EXPECT_EQ(subtractive, 2u) << "the shadow";
    EXPECT_EQ(additive, 2u) << "the glow";
  }
  Bit_ShadowTexture = 0;
  Bit_Anims[0] = 0;
}

// A region file's item is a 36-byte record, never a super item: one marked animated (a damaged
// file) is drawn as the level item it is, where the same item unmarked is drawn, and nothing is
// read of the super item's fields beyond it.
TEST_F(DrawTest, ALevelItemMarkedAnimatedIsDrawnAsALevelItem) {
  std::vector<std::vector<DrawnPoint>> drawn;
  for (u16 flags : {u16{0}, ITEM_ANIMATED, u16(ITEM_ANIMATED | ITEM_STATIC_PARTS)}) {
    RegionBuilder env(2, kDrawRegion);
    quad_at(env, 0x10, 100, 50, -50, 0x00606060);
    env.add_item(0, -150, 0, 1000);
    env.add_item(0, 150, 0, 1200, flags);
    for (s32 i = 0; i < 12; ++i) env.add_item(0, 0, 0, -5000);  // behind the eye: bytes after the item
    env.build();
    at::M3dInit_ParsePSX(2);
    WorldItemList = psx_addr(env.item(0));
    EnvRegion[0] = 2;
    setup();
    at::M3d_Render(psx_ptr<Item>(WorldItemList));
    drawn.push_back(points(walk()));
    ASSERT_FALSE(drawn.back().empty());
  }
  for (size_t i = 1; i < drawn.size(); ++i) {
    ASSERT_EQ(drawn[i].size(), drawn[0].size()) << "flags case " << i;
    for (size_t k = 0; k < drawn[0].size(); ++k) {
      EXPECT_EQ(drawn[i][k].x, drawn[0][k].x) << "flags case " << i << ", point " << k;
      EXPECT_EQ(drawn[i][k].y, drawn[0][k].y) << "flags case " << i << ", point " << k;
    }
  }
}

}  // namespace
