// The background list and the view's draw area: sky models centred on the camera at the far
// entry, drawn before the world; the items that are skipped; the renderer by angles; the fog
// word; and the draw-area packet that the GPU takes first.
#include "tests/game/world/render/draw_fixture.h"

namespace {

constexpr s16 kSky[4][3] = {{-300, -200, 1000}, {300, -200, 1000}, {-300, 200, 1000}, {300, 200, 1000}};
constexpr s16 kWall[4][3] = {{-50, -50, 0}, {50, -50, 0}, {-50, 50, 0}, {50, 50, 0}};
constexpr u32 kSkyColour = 0x00c08040, kWallColour = 0x00306090;

struct Seen {
  bool rotated;
  SModel* model;
  s16 fog_start, mirror;
  u32 face_mask, colours;
  MATRIX rotation;
};
std::vector<Seen> seen;
void record(bool rotated, SModel* model) {
  Seen s{rotated, model, Scratch_FogStart, Scratch_MirrorWinding, Scratch_FaceFlagMask, M3d_RegionColours, {}};
  m3d_gte::store_matrix(m3d_gte::RT, s.rotation.m);
  seen.push_back(s);
}
void record_rotated(SModel* m) { record(true, m); }
void record_plain(SModel* m) { record(false, m); }

class Backgrounds : public DrawTest {
 protected:
  void TearDown() override {
    bindings_write_jumps();
    DrawTest::TearDown();
  }
  // Region 3: the sky (model 0) as items of the given angles and flags, linked in order.
  Item* sky(const std::vector<std::pair<s16, u16>>& items) {
    add_quad(sky_, 0x60, kSky, kSkyColour);
    for (auto [angle, flags] : items) {
      Item it{};
      it.flags = flags;
      it.angles[1] = angle;
      sky_.add_item(it);
    }
    sky_.build();
    at::M3dInit_ParsePSX(3);
    return sky_.item(0);
  }
  // The world: a wall 500 units ahead.
  void wall() {
    add_quad(world_, 0x70, kWall, kWallColour);
    world_.add_item(0, 0, 0, 500);
    world_.build();
    at::M3dInit_ParsePSX(2);
    WorldItemList = psx_addr(world_.item(0));
    EnvRegion[0] = 2;
  }
  RegionBuilder sky_{3, kDrawRegion};
  RegionBuilder world_{2, kDrawRegion + 0x4000};
};

TEST_F(Backgrounds, SkyFacesGoToTheFarEntryCentredOnTheCameraAndAreDrawnBeforeTheWorld) {
  Item* list = sky({{0, 0}});
  wall();
  camera().position[0] = 120;  // the sky moves with the camera
  camera().position[1] = -40;
  setup();
  at::M3d_Render(psx_ptr<Item>(WorldItemList));
  at::M3d_RenderBackground(list);
  EXPECT_FALSE(packets_at(4095).empty()) << "depth 0x7fff: the far entry";
  const auto t = walk();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].v[0].r, 0x40) << "the sky first";
  EXPECT_EQ(t[1].v[0].r, 0x40);
  EXPECT_EQ(t[2].v[0].r, 0x90) << "then the world";
  const auto p = points(t);
  // The sky's corners where they project from the camera's own position.
  expect_near(p[0], 120 - 300, -40 - 200, 1000, "sky top left");
  bool found = false;
  for (const DrawnPoint& d : points({t[0], t[1]})) {
    double sx, sy;
    project(120 + 300, -40 + 200, 1000, &sx, &sy);
    found |= std::abs(d.x - sx) <= 1 && std::abs(d.y - sy) <= 1;
  }
  EXPECT_TRUE(found) << "sky bottom right";
  EXPECT_EQ(Scratch_FogStart, static_cast<s16>(video_fog_start16(M3d_FogStart, M3d_FogEnd))) << "fog back after the list";
}

TEST_F(Backgrounds, HiddenCulledAndInactiveItemsAreSkippedAndAnglesChooseTheRenderer) {
  jump_to(at::RenderBackgroundModel.address, &record_rotated);
  jump_to(at::RenderBackgroundModelNonRotated.address, &record_plain);
  seen.clear();
  Item* list = sky({{0, ITEM_CULLED}, {0, ITEM_HIDDEN_VIEW1}, {256, 0}, {0, ITEM_HIDDEN_VIEW2}});
  SpoolRegions[3].vertex_colours = 0x80123450;
  // A fifth item, of a region that is not active.
  RegionBuilder other(4, kDrawRegion + 0x8000);
  add_quad(other, 0x61, kSky, kSkyColour);
  other.add_item(0, 0, 0, 0);
  other.build();
  at::M3dInit_ParsePSX(4);
  SpoolRegions[4].processed = 0;
  sky_.item(3)->next = psx_addr(other.item(0));

  camera().view.m[0][1] = 300;  // any view rotation
  setup();
  Scratch_FogStart = 100;
  Scratch_MirrorWinding = 1;
  at::M3d_RenderBackground(list);
  ASSERT_EQ(seen.size(), 2u) << "flag 0x8000 or 0x1, or an inactive region: not drawn";
  EXPECT_TRUE(seen[0].rotated);
  EXPECT_FALSE(seen[1].rotated) << "flag 0x40 hides only in the second view";
  for (const Seen& s : seen) {
    EXPECT_EQ(s.model, sky_.model(0));
    EXPECT_EQ(s.fog_start, 0x7fff) << "no fog";
    EXPECT_EQ(s.mirror, 0);
    EXPECT_EQ(s.face_mask, 0xffff0000u) << "faces unchanged";
    EXPECT_EQ(s.colours, 0x80123450u);
  }
  // The unrotated one draws with the view's rotation, the other with the view's times the item's.
  const MATRIX& view = camera().gte_rotation;
  EXPECT_EQ(std::memcmp(seen[1].rotation.m, view.m, sizeof view.m), 0);
  MATRIX item{};
  const SVECTOR angles{0, 256, 0, 0};
  at::M3dAsm_RotMatrix(&angles, &item);
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) {
      double want = 0;
      for (u32 k = 0; k < 3; ++k) want += view.m[i][k] * double(item.m[k][j]) / 4096;
      EXPECT_NEAR(seen[0].rotation.m[i][j], want, 1.0) << i << j;
    }
  EXPECT_EQ(Scratch_FogStart, static_cast<s16>(video_fog_start16(M3d_FogStart, M3d_FogEnd)));

  seen.clear();
  at::M3d_RenderBackground(nullptr);
  EXPECT_TRUE(seen.empty());
}

TEST_F(Backgrounds, ARotatedSkyIsDrawnWhereItsRotationPutsIt) {
  Item* list = sky({{256, 0}});
  setup();
  at::M3d_RenderBackground(list);
  const auto p = points(walk());
  ASSERT_EQ(p.size(), 6u);
  const double a = 256 * 2 * M_PI / 4096, c = std::cos(a), s = std::sin(a);
  // Ry: x' = x cos + z sin, z' = -x sin + z cos.
  auto at_rotated = [&](const s16 (&v)[3]) {
    double sx, sy;
    project(v[0] * c + v[2] * s, v[1], -v[0] * s + v[2] * c, &sx, &sy);
    for (const DrawnPoint& d : p)
      if (std::abs(d.x - sx) <= 1.5 && std::abs(d.y - sy) <= 1.5) return true;
    return false;
  };
  for (const auto& v : kSky) EXPECT_TRUE(at_rotated(v)) << v[0] << " " << v[1];
}

TEST_F(Backgrounds, TheDrawAreaIsTheViewsRectangleAtTheHeadOfTheFarEntry) {
  Item* list = sky({{0, 0}});
  CurDispBuf->draw.clip.y = 256;
  setup();
  at::M3d_RenderBackground(list);
  SViewport& vp = *M3d_CurrentViewport;
  vp.left = 100, vp.top = 20, vp.right = 400, vp.bottom = 200;
  const u32 packet = PrimPtr;
  at::M3d_SetViewportDrawArea();
  EXPECT_EQ(PrimPtr, packet + 12);
  const auto head = packets_at(4095);
  ASSERT_GE(head.size(), 2u);
  EXPECT_EQ(head[0], packet) << "linked after the sky: taken first";
  DR_AREA want{};
  const RECT area{100, 20 + 256, 300, 180};
  SetDrawArea(&want, &area);
  EXPECT_EQ(psx_ref<u32>(packet + 4), want.code[0]);
  EXPECT_EQ(psx_ref<u32>(packet + 8), want.code[1]);

  const auto t = walk();
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t[0].state.clip.left, 100);
  EXPECT_EQ(t[0].state.clip.top, 276);
  EXPECT_EQ(t[0].state.clip.right, 399);
  EXPECT_EQ(t[0].state.clip.bottom, 455);
}

}  // namespace
