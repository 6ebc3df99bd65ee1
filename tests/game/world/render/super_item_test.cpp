// Animated objects drawn part by part: close-range precision, shared vertices across parts,
// mirroring, ellipsoids, the object matrix, and the tinted second pass at the water.
#include <cstring>

#include "game/world/bits/bits.h"
#include "tests/game/world/render/draw_fixture.h"

namespace {

// The three addresses lie in one block. Clearing 0x1200 bytes from kObject also zeroes the part
// transforms at 0x1000 and the animation table at 0x1100, so a test fills those only after the
// clear.
constexpr u32 kObject = kDrawObjects, kParts = kDrawObjects + 0x1000, kAnim = kDrawObjects + 0x1100;
// Part models are at 16x precision: a quad of 20 units.
constexpr s16 kQuad[4][3] = {{-160, -160, 0}, {160, -160, 0}, {-160, 160, 0}, {160, 160, 0}};

struct EllipsoidCall {
  u32 colour;
  s32 a, b;
  u32 texture;
};
std::vector<EllipsoidCall> ellipsoids;
// Draws nothing, so when ellipsoids replace the parts walk() finds an empty list and this vector
// is the only trace of them.
void record_ellipsoid(SModel*, const MATRIX*, u32 colour, s32 a, s32 b, u32 texture) {
  ellipsoids.push_back({colour, a, b, texture});
}

// The state is copied during the call because M3d_Render puts flags, shadow count and tint word
// back before it returns; looking at the object afterwards would miss what the second pass saw.
struct PassSeen {
  u16 flags;
  u32 colour;
  u8 shadows;
  u32 tint_pass;
};
std::vector<PassSeen> passes;
void record_pass(Item* item) {
  passes.push_back({item->flags, item->colour, static_cast<CSuper*>(item)->shadow_count, M3d_WaterTintPass});
}

class SuperItems : public DrawTest {
 protected:
  // Both vectors are globals that outlive a test, so they are emptied here. The ellipsoid recorder
  // goes in for every test, while record_pass is put in only by the water split test, since it
  // replaces the drawing of the parts.
  void SetUp() override {
    DrawTest::SetUp();
    ellipsoids.clear();
    passes.clear();
    jump_to(at::M3dElips_RenderEllipsoid.address, &record_ellipsoid);
  }
  void TearDown() override {
    bindings_write_jumps();
    DrawTest::TearDown();
  }
  // Three parts side by side, 30 units apart, each a quad; the object at z units.
  CSuper* object(s32 z, u16 flags = 0) {
    for (u32 i = 0; i < 3; ++i) add_quad(region_, 0x300 + i, kQuad, 0x404040 + 0x200000 * i);
    region_.build();
    at::M3dInit_ParsePSX(4);
    psx_test_clear(kObject, 0x1200);
    CSuper* obj = psx_ptr<CSuper>(kObject);
    obj->flags = static_cast<u16>(ITEM_ANIMATED | ITEM_STATIC_PARTS | flags);
    obj->region = 4;
    // Positions have 12 fraction bits, so z = 500 is stored as 500 * 4096.
    obj->pos[2] = z << 12;
    PartTransform* parts = psx_ptr<PartTransform>(kParts);
    for (u32 i = 0; i < 3; ++i) {
      parts[i] = {};
      parts[i].m[0][0] = parts[i].m[1][1] = parts[i].m[2][2] = 4096;
      // Part offsets are in the models' 16x precision: parts 0, 1 and 2 get -480, 0 and 480, which
      // is -30, 0 and 30 units.
      parts[i].t[0] = static_cast<s16>((static_cast<s32>(i) - 1) * 30 * 16);
    }
    obj->static_parts = parts;
    at::M3d_BuildTransform(obj);
    return obj;
  }
  RegionBuilder region_{4, kDrawRegion};
};

TEST_F(SuperItems, PartsAtCloseAndNormalRangeLandWhereTheProjectionPutsThem) {
  // Normal range keeps whole view units: its positions are compared where a unit is well
  // under a pixel.
  for (s32 z : {999, 1000, 2500}) {
    // 999 and 1000 are the two sides of the limit: close precision is on below 1000 and off from
    // 1000 up.
    CSuper* obj = object(z);
    setup();
    at::M3d_Render(obj);
    EXPECT_EQ(M3d_ClosePrecision, z < 1000 ? 1 : 0) << z;
    const auto p = points(walk());
    // Three parts of two triangles with three corners each give 18 points.
    ASSERT_EQ(p.size(), 18u) << z;
    for (s32 part = 0; part < 3 && z != 1000; ++part) {
      double sx, sy;
      // The quad's first corner is -160 / 16 = -10 units from the part's centre, so the expected x
      // is -40, -10 and 20 units for the three parts, with y at -10.
      project((part - 1) * 30 - 10, -10, z, &sx, &sy);
      bool found = false;
      for (const DrawnPoint& d : p) found |= std::abs(d.x - sx) <= 1 && std::abs(d.y - sy) <= 1;
      EXPECT_TRUE(found) << "part " << part << " at " << z << ": " << sx << " " << sy;
    }
    region_ = RegionBuilder(4, kDrawRegion);
  }
}

TEST_F(SuperItems, AHiddenPartStillFeedsTheNextThroughTheSharedStack) {
  // Unlit objects take the fast path and lit ones the general path. Each has its own code for
  // shared vertices, so both are run.
  for (u16 lit : {u16{0}, ITEM_LIT}) {
    ModelSpec& a = add_quad(region_, 0x300, kQuad, 0x808080);
    for (SVertex& v : a.vertices) v.flags = VERTEX_PUSH;
    ModelSpec& b = add_quad(region_, 0x301, kQuad, 0x00ff00);
    // For a shared vertex the second component is no coordinate but the number, 0 to 3, of the
    // vertex that part 0 pushed.
    for (u32 i = 0; i < 4; ++i) b.vertices[i] = {0, static_cast<s16>(i), 0, VERTEX_SHARED};
    region_.build();
    at::M3dInit_ParsePSX(4);
    psx_test_clear(kObject, 0x1200);
    CSuper* obj = psx_ptr<CSuper>(kObject);
    obj->flags = static_cast<u16>(ITEM_ANIMATED | ITEM_STATIC_PARTS | lit);
    obj->region = 4;
    obj->pos[2] = 2000 << 12;
    // The value 1 hides part 0. Its faces must not appear, but its vertices still have to be
    // transformed, or part 1 would have no corners to share.
    obj->hidden_parts = 1;
    PartTransform* parts = psx_ptr<PartTransform>(kParts);
    for (u32 i = 0; i < 2; ++i) {
      parts[i] = {};
      parts[i].m[0][0] = parts[i].m[1][1] = parts[i].m[2][2] = 4096;
      // 1000 * 16 = 16000 still fits the 16-bit offset.
      parts[i].t[1] = static_cast<s16>(i * 1000 * 16);  // part 1 far away: its own vertices would show it there
    }
    obj->static_parts = parts;
    at::M3d_BuildTransform(obj);
    setup();
    at::M3d_Render(obj);
    EXPECT_EQ(M3d_FastPath, lit ? 0 : 1);
    const auto t = walk();
    ASSERT_EQ(t.size(), 2u) << "only the shown part's faces (lit " << lit << ")";
    // Only the unlit run demands the quad's full green; with lighting the drawn value is left
    // open.
    EXPECT_EQ(t[0].v[0].g, lit ? t[0].v[0].g : 0xff);
    expect_near(points(t)[0], -10, -10, 2000, "at the hidden part's pushed corners");
    region_ = RegionBuilder(4, kDrawRegion);
  }
}

// An animated object's parts come from its animation, which covers at most 256 parts (a region
// without animations has the rest transforms of that many): a region that claims more parts (a
// damaged file) has its first 256 drawn, at rest, and nothing read past the transforms.
TEST_F(SuperItems, AnAnimatedRegionOfMorePartsThanAnAnimationHoldsDrawsTheFirst256) {
  for (u32 i = 0; i < 300; ++i) add_quad(region_, 0x300 + i, kQuad, 0x404040);
  region_.build();
  at::M3dInit_ParsePSX(4);
  // The region itself keeps all 300 parts, so the limit of 256 has to be applied when the object
  // is drawn.
  ASSERT_EQ(SpoolRegions[4].part_count, 300u);
  psx_test_clear(kObject, 0x1200);
  CSuper* obj = psx_ptr<CSuper>(kObject);
  // Without ITEM_STATIC_PARTS the transforms do not come from static_parts but from the region.
  obj->flags = ITEM_ANIMATED;
  obj->region = 4;
  obj->pos[2] = 2000 << 12;
  at::M3d_BuildTransform(obj);
  setup();
  at::M3d_Render(obj);
  EXPECT_EQ(walk().size(), 2u * 256) << "two triangles for each part the animation holds";
}

TEST_F(SuperItems, MirroredObjectsKeepTheirFrontFacesAndTheirMatrix) {
  CSuper* obj = object(500);
  obj->display_flags = 0x2;
  // Taken after object() has built the matrix, so that any mirroring left behind in it by the draw
  // shows up in the comparison.
  const MATRIX before = obj->matrix;
  setup();
  at::M3d_Render(obj);
  // Mirroring reverses the winding of every face on screen. Unless the facing test is reversed
  // too, all six triangles would be dropped as back faces.
  EXPECT_EQ(walk().size(), 6u) << "each part drawn although mirrored";
  EXPECT_EQ(std::memcmp(&obj->matrix, &before, sizeof before), 0);
  EXPECT_EQ(Scratch_MirrorWinding, 1);
}

TEST_F(SuperItems, EllipsoidsOnlyWithBitSevenAndAnAnimationWithFrames) {
  CSuper* obj = object(500);
  // The top byte holds bit 7 and the kind, here 1; the low 24 bits are the colour.
  obj->ellipsoid = 0x81000000u | 0x123456;
  obj->ellipsoid_size[0] = 40;
  obj->ellipsoid_size[1] = 20;
  psx_test_clear(kAnim - 4, 32);
  // The frame count is the byte 4 before the table, and the frames are 8 bytes apart with the
  // texture word at +4. With the clock at 3 and two frames, 3 mod 2 = 1 picks the word at +12.
  psx_ref<u8>(kAnim - 4) = 2;
  psx_ref<u32>(kAnim + 4) = 0xaaaa;
  psx_ref<u32>(kAnim + 12) = 0xbbbb;
  Bit_Anims[0] = kAnim;
  M3d_ClockFrameCount = 3;
  setup();
  at::M3d_Render(obj);
  EXPECT_TRUE(walk().empty()) << "bit 7: no parts";
  ASSERT_EQ(ellipsoids.size(), 3u) << "one per part";
  EXPECT_EQ(ellipsoids[0].colour, 0x123456u);
  EXPECT_EQ(ellipsoids[0].a, 40);
  EXPECT_EQ(ellipsoids[0].texture, 0xbbbbu) << "frame 3 mod 2";

  ellipsoids.clear();
  obj->ellipsoid = 0x01000000u;
  psx_ref<u8>(kAnim - 4) = 0;  // no frames: no ellipsoid (and no division by zero)
  setup();
  at::M3d_Render(obj);
  EXPECT_TRUE(ellipsoids.empty());
  EXPECT_EQ(walk().size(), 6u) << "the parts are drawn";
  Bit_Anims[0] = 0;
  psx_ref<u8>(kAnim - 4) = 2;
  setup();
  at::M3d_Render(obj);
  EXPECT_TRUE(ellipsoids.empty()) << "no animation";
}

// Ellipsoid kind 1 takes the first effects animation, every later kind the second; with the water
// split a part shows its ellipsoid only while it stands more than 40 units above the water.
TEST_F(SuperItems, EllipsoidsTakeTheirAnimationByKindAndStayAboveTheWater) {
  CSuper* obj = object(500);
  obj->ellipsoid_size[0] = 40;
  for (u32 a = 0; a < 2; ++a) {
    psx_test_clear(kAnim + 64 * a - 4, 32);
    // One frame each, so the clock's value has no influence and the texture tells only which
    // animation was taken.
    psx_ref<u8>(kAnim + 64 * a - 4) = 1;
    psx_ref<u32>(kAnim + 64 * a + 4) = 0x1000 + a;
    Bit_Anims[a] = kAnim + 64 * a;
  }
  // Kind 3 would find no animation if the kind were used directly as an index; it has to fall back
  // to the second.
  Bit_Anims[2] = 0;
  for (const auto& [kind, texture] : {std::pair{1u, 0x1000u}, std::pair{2u, 0x1001u}, std::pair{3u, 0x1001u}}) {
    ellipsoids.clear();
    obj->ellipsoid = 0x80000000u | kind << 24;
    setup();
    at::M3d_Render(obj);
    ASSERT_EQ(ellipsoids.size(), 3u) << kind;
    EXPECT_EQ(ellipsoids[0].texture, texture) << kind;
  }
  obj->flags |= ITEM_WATER_SPLIT;
  obj->ellipsoid = 0x81000000u;
  // The parts stand at height 0 and y grows downward, so a level of 40 is exactly 40 units below
  // them and not enough, while 41 is. Three parts in two passes then give six calls.
  for (const auto& [water, shown] : {std::pair{40, 0u}, std::pair{41, 3u}}) {
    WaterLevels[0] = WaterLevels[1] = water << 12;
    ellipsoids.clear();
    setup();
    at::M3d_Render(obj);
    EXPECT_EQ(ellipsoids.size(), 2 * shown) << "water at " << water << ", both passes";
  }
  // The levels are globals and would otherwise split objects in later tests.
  WaterLevels[0] = WaterLevels[1] = NO_WATER;
}

TEST_F(SuperItems, TheObjectMatrixFromTheSkaterMatrixOrTheAnglesWithScale) {
  CSuper* obj = object(100);
  // This address is inside the block that object() clears, so the matrix must be written after
  // that call.
  MATRIX& skater = *psx_ptr<MATRIX>(kObject + 1932);
  skater = {};
  skater.m[0][0] = 4096;
  skater.m[0][1] = 100;
  skater.m[1][1] = 4096;
  skater.m[2][1] = -7;
  skater.m[2][2] = 4096;
  obj->display_flags = 0x1;
  // The 123 is a fraction of a unit, which the shift by 12 drops: the translation is 50.
  obj->pos[0] = (50 << 12) + 123;
  at::M3d_BuildTransform(obj);
  EXPECT_EQ(obj->matrix.m[0][1], -100);
  EXPECT_EQ(obj->matrix.m[1][1], -4096);
  EXPECT_EQ(obj->matrix.m[2][1], 7) << "the second column negated";
  EXPECT_EQ(obj->matrix.m[0][0], 4096);
  EXPECT_EQ(obj->matrix.t[0], 50);
  EXPECT_EQ(obj->matrix.t[2], 100);

  // The matrix now comes from the angles, all zero since the clear, so only the scale shows: 4096
  // * 8192 / 4096 = 8192 on the x axis.
  obj->display_flags = 0;
  obj->flags |= ITEM_SCALED;
  obj->scale[0] = 8192;
  obj->scale[1] = obj->scale[2] = 4096;
  at::M3d_BuildTransform(obj);
  EXPECT_EQ(obj->matrix.m[0][0], 8192);
  EXPECT_EQ(obj->matrix.m[1][1], 4096);
}

TEST_F(SuperItems, TheWaterSplitDrawsASecondTintedPassWithoutShadowsAndKeepsTheColour) {
  CSuper* obj = object(500, ITEM_WATER_SPLIT);
  obj->shadow_count = 2;
  obj->colour = 0x00808080;
  jump_to(at::RenderSuperItem.address, &record_pass);
  // The tint depends on the level. The second round starts with the first round's tint still in
  // the object's colour and must end with its own.
  for (s32 level : {0, 3}) {
    passes.clear();
    LevelIndex = level;
    setup();
    at::M3d_Render(obj);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].tint_pass, 0xffffu);
    EXPECT_EQ(passes[1].tint_pass, 0u);
    EXPECT_TRUE(passes[1].flags & ITEM_COLOUR_OVERRIDE);
    EXPECT_EQ(passes[1].shadows, 0);
    EXPECT_EQ(passes[1].colour, level == 0 ? 0x000a0d08u : 0x00222020u);
    EXPECT_EQ(obj->colour, passes[1].colour) << "the colour stays changed";
    EXPECT_EQ(obj->shadow_count, 2) << "shadows back";
    EXPECT_FALSE(obj->flags & ITEM_COLOUR_OVERRIDE);
    EXPECT_EQ(M3d_WaterTintPass, 0xffffu);
    EXPECT_EQ(Scratch_FaceFlagMask & 0xc, 0x8u) << "lit cleared, tint set";
  }
}

}  // namespace
